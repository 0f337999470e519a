#pragma once

#include <QHash>
#include <QString>

namespace fw {

// Localised-string lookup. The program's code holds only the English texts;
// other languages come from outside the code as tables keyed by the same keys.
namespace Locale {

// The text stored for `key` in the table in use, or `englishDefault` unchanged.
QString Lookup(const QString& key, const QString& englishDefault);

// Replaces the table in use (an empty table means English).
void InstallTable(QHash<QString, QString> table);

// Reads a table file: UTF-8 lines of the form "key<TAB>text"; "\n" and "\t" in
// the text stand for a line break and a tab; lines starting with '#' are
// comments. Returns false (and leaves the table unchanged) when it can't be read.
bool LoadTableFile(const QString& path);

// The user's language as a POSIX locale name ("de_DE", "it"), from LC_ALL,
// LC_MESSAGES or LANG; "C" when none is set.
QString UserLanguage();

}  // namespace Locale
}  // namespace fw

// Body of a localised constant: looks up "<Owner>.<name>" with the English text
// as the fallback, at every call, so a table installed later takes effect.
#define VEILNEST_LOCALISED(Owner, name, english) \
    QString name() { return fw::Locale::Lookup(QStringLiteral(#Owner "." #name), QStringLiteral(english)); }

// The same for a constant a class shares (declared `static QString name();` in
// its header), defined in the class's source.
#define VEILNEST_LOCALISED_MEMBER(Owner, name, english) \
    QString Owner::name() { return fw::Locale::Lookup(QStringLiteral(#Owner "." #name), QStringLiteral(english)); }

// Body of a fixed text: shown in English whatever the user's language, so it
// is never looked up; it is written where a localised text of its owner
// would be, once.
#define VEILNEST_FIXED_TEXT(name, english) \
    QString name() { return QStringLiteral(english); }
