/*
 * Compares and lowercases text by folding only the ASCII letters A-Z, strips Qt access-key
 * markers, and converts between UTF-16 and Mac OS Roman. The conversion uses two tables:
 * kMacRomanHigh gives the UTF-16 unit for each byte from 0x80 to 0xFF, and kMacRomanOfLow, built
 * at compile time, reverses it for every unit below 0x100. Units from 0x100 upwards are found by a
 * linear search of the high table. Texts that are pure ASCII skip both tables, because both
 * encodings agree there.
 */
#include "framework/core/Text.h"

#include <QStringView>

#include <algorithm>
#include <array>

namespace fw {

namespace {

// Only A-Z change, by adding 32; for example, 'G' (0x47) becomes 'g' (0x67).
char16_t foldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
// A byte of 0x80 or more is never in the A-Z range, so it is left unchanged whether char is signed
// or not.
char foldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

// Unicode code points of the Mac OS Roman bytes 0x80-0xFF.
constexpr std::array<char16_t, 128> kMacRomanHigh = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // A0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // A8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // B0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // B8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // C0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // C8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // D0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // D8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // E0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // E8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // F0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // F8
};

// Mac OS Roman byte of every character below U+0100 ('?' where it has none),
// so the common characters convert without a search.
constexpr std::array<char, 256> makeLowTable() {
    std::array<char, 256> table{};
    // The table starts as identity for ASCII and '?' everywhere else.
    for (int c = 0; c < 256; ++c) table[size_t(c)] = c < 0x80 ? char(c) : '?';
    for (int i = 0; i < 128; ++i) {
        // Each high entry below 0x100 then writes its byte into the slot for that code point.
        if (kMacRomanHigh[size_t(i)] < 0x100) table[kMacRomanHigh[size_t(i)]] = char(0x80 + i);
    }
    return table;
}
constexpr std::array<char, 256> kMacRomanOfLow = makeLowTable();

char toMacRoman(char16_t c) {
    if (c < 0x100) return kMacRomanOfLow[c];
    // At most 128 comparisons; a unit with no match becomes '?'.
    for (int i = 0; i < 128; ++i) {
        if (kMacRomanHigh[size_t(i)] == c) return char(0x80 + i);
    }
    return '?';
}

}  // namespace

bool TextEquals(const QString& a, const QString& b) {
    // Folding never changes the length, so texts of different sizes cannot be equal.
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (foldAscii(char16_t(a[i].unicode())) != foldAscii(char16_t(b[i].unicode()))) return false;
    }
    return true;
}

bool TextEquals(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (foldAscii(a[i]) != foldAscii(b[i])) return false;
    }
    return true;
}

QString AsciiLower(const QString& text) {
    QString out = text;
    for (auto& ch : out) ch = QChar(foldAscii(char16_t(ch.unicode())));
    return out;
}

QString WithoutAccessKey(const QString& text) {
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An "&" that has a character after it is dropped and that character is kept, so "&&"
        // yields one "&" and "Tom && Jerry" becomes "Tom & Jerry". A trailing "&" is kept as it
        // is.
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()) ++i;
        plain += text.at(i);
    }
    return plain;
}

namespace Encoding {

bool IsAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool IsAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; });
}

QByteArray ToMacRoman(const QString& text) {
    // ASCII is the same in both, and most texts are nothing else.
    if (IsAscii(text)) return text.toLatin1();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // A valid surrogate pair becomes a single '?'. A lone surrogate goes through the table
        // search like any other unit.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;  // one character outside the BMP, one replacement
            out.append('?');
            continue;
        }
        out.append(toMacRoman(char16_t(ch.unicode())));
    }
    return out;
}

QString FromMacRoman(const QByteArray& bytes) {
    if (IsAscii(bytes)) return QString::fromLatin1(bytes);
    // Each byte becomes exactly one UTF-16 unit, so the length is known in advance. Every slot is
    // written below, so the buffer can start uninitialized.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* to = out.data();
    for (char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        *to++ = QChar(u < 0x80 ? char16_t(u) : kMacRomanHigh[u - 0x80]);
    }
    return out;
}

}  // namespace Encoding
}  // namespace fw
