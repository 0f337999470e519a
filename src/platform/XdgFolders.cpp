#include "platform/XdgFolders.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace plat::Xdg {

namespace {

QString envPath(const char* name, const QString& fallback) {
    const QString value = QFile::decodeName(qgetenv(name));
    return (!value.isEmpty() && QDir::isAbsolutePath(value)) ? QDir::cleanPath(value) : fallback;
}

}  // namespace

QString Home() { return envPath("HOME", QDir::homePath()); }
QString DataHome() { return envPath("XDG_DATA_HOME", Home() + QStringLiteral("/.local/share")); }
QString ConfigHome() { return envPath("XDG_CONFIG_HOME", Home() + QStringLiteral("/.config")); }
QString CacheHome() { return envPath("XDG_CACHE_HOME", Home() + QStringLiteral("/.cache")); }
QString RuntimeDir() { return envPath("XDG_RUNTIME_DIR", QString()); }

QString UserDir(const QString& name) {
    QFile file(ConfigHome() + QStringLiteral("/user-dirs.dirs"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    const QString key = QStringLiteral("XDG_%1_DIR").arg(name.toUpper());
    static const QRegularExpression line(QStringLiteral(R"re(^\s*([A-Z_]+)\s*=\s*"(.*)"\s*$)re"));
    while (!file.atEnd()) {
        const auto match = line.match(QString::fromUtf8(file.readLine()).trimmed());
        if (!match.hasMatch() || match.captured(1) != key) continue;
        QString value = match.captured(2);
        if (value.startsWith(QStringLiteral("$HOME"))) value = Home() + value.mid(5);
        if (!QDir::isAbsolutePath(value)) return {};
        const QString cleaned = QDir::cleanPath(value);
        // A user folder set to HOME itself means "not configured".
        return cleaned == QDir::cleanPath(Home()) ? QString() : cleaned;
    }
    return {};
}

}  // namespace plat::Xdg
