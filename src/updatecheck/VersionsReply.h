#pragma once

#include <QByteArray>
#include <QString>

// The byte-level rules of the update server's reply: framing by its
// "Content-Length: " header, the tagged versions file, and the order of
// version texts. Everything is bounded, since the reply is outside input.
namespace VersionsReply {

// No versions file comes near this; a reply or an announced body beyond it
// is refused rather than gathered.
constexpr qsizetype kMaxReplyBytes = 256 * 1024;

// First occurrence of needle at or after from, ASCII letters matched without
// regard to case; -1 when there is none.
qsizetype FindNoCase(const QByteArray& haystack, const QByteArray& needle, qsizetype from = 0);

// The decimal number with which text begins (0 when it begins with no digit);
// -1 when it is larger than kMaxReplyBytes.
qint64 LeadingLength(const QByteArray& text);

// Framework text order: byte by byte, ASCII letters without regard to case,
// a text that begins the other is the smaller. Negative, 0 or positive.
int CompareText(const QByteArray& a, const QByteArray& b);

// One language block of one product.
struct Entry {
    QByteArray lastVersion;
    QByteArray downloadURL;
    QByteArray titleText;
    QByteArray infoText;
};

// Finds the product's block, the language's block inside it and the four
// elements inside that (tags lower-cased from productTag and language); each
// value loses its TABs. False, leaving entry alone, when any is missing.
bool Parse(const QByteArray& reply, const QString& productTag, const QString& language, Entry& entry);

// Text for the screen from the reply's bytes: UTF-8, bad bytes replaced.
QString Decode(const QByteArray& bytes);

}  // namespace VersionsReply
