/*
 * Keeps one process-wide key-to-text table that Lookup reads and that InstallTable or
 * LoadTableFile replace whole. LoadTableFile parses the file into a new table and installs it only
 * after the whole file is read, so a missing file leaves the old table in place.
 */
#include "framework/core/Locale.h"

#include <QFile>

namespace fw::Locale {

namespace {

QHash<QString, QString>& table() {
    static QHash<QString, QString> instance;
    return instance;
}

QString unescape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash before any other character, or at the very end, is kept as it is: "a\q"
        // stays "a\q".
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text[i + 1];
            if (next == QLatin1Char('n')) { out += QLatin1Char('\n'); ++i; continue; }
            if (next == QLatin1Char('t')) { out += QLatin1Char('\t'); ++i; continue; }
            if (next == QLatin1Char('\\')) { out += QLatin1Char('\\'); ++i; continue; }
        }
        out += text[i];
    }
    return out;
}

}  // namespace

QString Lookup(const QString& key, const QString& englishDefault) {
    const auto it = table().constFind(key);
    return it == table().constEnd() ? englishDefault : it.value();
}

void InstallTable(QHash<QString, QString> newTable) { table() = std::move(newTable); }

bool LoadTableFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QHash<QString, QString> loaded;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& raw : lines) {
        QString line = QString::fromUtf8(raw);
        // Splitting on '\n' leaves the '\r' of CRLF files at the end of each line.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // Skips lines with no tab (-1) and lines with an empty key (0).
        if (tab <= 0) continue;
        // For a duplicate key, the later line wins.
        loaded.insert(line.left(tab), unescape(line.mid(tab + 1)));
    }
    InstallTable(std::move(loaded));
    return true;
}

QString UserLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        QString value = QString::fromLocal8Bit(qgetenv(name));
        if (value.isEmpty()) continue;
        // "de_DE.UTF-8@euro" becomes "de_DE". A variable that is set but holds only ".UTF-8" gives
        // "C" without trying the next variable.
        value = value.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
        return value.isEmpty() ? QStringLiteral("C") : value;
    }
    return QStringLiteral("C");
}

}  // namespace fw::Locale
