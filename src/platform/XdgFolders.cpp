/*
 * Resolves the user's home, the XDG base folders and the named user folders, working them out
 * again at every call. Each base folder takes its variable when that holds an absolute path, and
 * otherwise a fallback built on Home(). Home() in turn falls back to the password database, and
 * from there to "/". UserDir reads user-dirs.dirs line by line and expands each matching value the
 * way the shell would. It then rejects a result that is relative or that equals the home folder.
 */
#include "platform/XdgFolders.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace plat::Xdg {

namespace {

// A relative value comes back empty, so the caller's fallback applies. cleanPath drops doubled
// slashes and "." or ".." parts: "/home/u//x/../y" gives "/home/u/y".
QString envPath(const char* name) {
    const QString value = QFile::decodeName(qgetenv(name));
    return (!value.isEmpty() && QDir::isAbsolutePath(value)) ? QDir::cleanPath(value) : QString();
}

QString envPath(const char* name, const QString& fallback) {
    const QString value = envPath(name);
    return value.isEmpty() ? fallback : value;
}

QString passwordDatabaseHome() {
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // A failed lookup, a missing entry or an entry without a folder all give "/" instead of an
    // empty string, so the result is an absolute path in every case.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir) {
        return QStringLiteral("/");
    }
    const QString home = QFile::decodeName(found->pw_dir);
    return QDir::isAbsolutePath(home) ? QDir::cleanPath(home) : QStringLiteral("/");
}

// The value between the quotes of a user-dirs.dirs line, as the shell that the
// file is written for would read it: "$HOME" at the start, backslash escapes.
QString expandUserDirValue(const QString& quoted) {
    QString value;
    qsizetype i = 0;
    // $HOME counts only as a whole word: in "$HOMEDIR/x" the sixth character is 'D', not '/', so
    // that text is copied as it stands.
    if (quoted.startsWith(QStringLiteral("$HOME")) &&
        (quoted.size() == 5 || quoted.at(5) == QLatin1Char('/'))) {
        value = Home();
        i = 5;
    }
    for (; i < quoted.size(); ++i) {
        // A backslash drops itself and keeps the next character, so a\"b becomes a"b. A lone
        // backslash at the end has nothing after it and is kept.
        if (quoted.at(i) == QLatin1Char('\\') && i + 1 < quoted.size()) ++i;
        value += quoted.at(i);
    }
    return value;
}

}  // namespace

QString Home() {
    const QString home = envPath("HOME");
    return home.isEmpty() ? passwordDatabaseHome() : home;
}
QString DataHome() { return envPath("XDG_DATA_HOME", Home() + QStringLiteral("/.local/share")); }
QString ConfigHome() { return envPath("XDG_CONFIG_HOME", Home() + QStringLiteral("/.config")); }
QString CacheHome() { return envPath("XDG_CACHE_HOME", Home() + QStringLiteral("/.cache")); }
QString RuntimeDir() { return envPath("XDG_RUNTIME_DIR", QString()); }

QString UserDir(const QString& name) {
    QFile file(ConfigHome() + QStringLiteral("/user-dirs.dirs"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    const QString key = QStringLiteral("XDG_%1_DIR").arg(name.toUpper());
    // Only whole lines of the form KEY="value" match, with blanks allowed around '='. An unescaped
    // quote inside the value makes the line fail to match, and it is skipped.
    static const QRegularExpression line(QStringLiteral(R"re(^([A-Za-z0-9_]+)\s*=\s*"((?:[^"\\]|\\.)*)"$)re"));
    QString found;
    // The file is shell syntax, so a later line for the same key wins.
    while (!file.atEnd()) {
        const QString text = QString::fromUtf8(file.readLine()).trimmed();
        if (text.startsWith(QLatin1Char('#'))) continue;
        const auto match = line.match(text);
        if (match.hasMatch() && match.captured(1) == key) found = expandUserDirValue(match.captured(2));
    }
    if (found.isEmpty() || !QDir::isAbsolutePath(found)) return {};
    const QString cleaned = QDir::cleanPath(found);
    // Both sides are cleaned, so "$HOME/" expands to Home() plus "/" and still counts as the home
    // folder.
    return cleaned == QDir::cleanPath(Home()) ? QString() : cleaned;
}

}  // namespace plat::Xdg
