#pragma once

#include <QByteArray>
#include <QString>

namespace fw {

// The framework's `=` on texts: equal when they differ at most in the case of
// the ASCII letters A-Z. Other letters (é/É, ß) must match exactly.
bool TextEquals(const QString& a, const QString& b);
bool TextEquals(const QByteArray& a, const QByteArray& b);

// Folds A-Z to a-z and leaves every other character as it is.
QString AsciiLower(const QString& text);

// A text in Qt's form with an access key ("&File", "Tom && Jerry") as it
// shows: each "&" marks the character after it, "&&" is one "&".
QString WithoutAccessKey(const QString& text);

namespace Encoding {

// Whether every character is ASCII (below 128).
bool IsAscii(QStringView text);
bool IsAscii(QByteArrayView bytes);

// Mac OS Roman, from our own table (Qt has no codec for it). Characters that
// Mac OS Roman cannot hold become '?'.
QByteArray ToMacRoman(const QString& text);
QString FromMacRoman(const QByteArray& bytes);

}  // namespace Encoding
}  // namespace fw
