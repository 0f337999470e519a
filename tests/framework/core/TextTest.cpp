/*
 * Tests case-insensitive text comparison for both QString and QByteArray, MacRoman conversion in
 * both directions, and the seconds count behind fw::Date. Each test feeds fixed inputs and checks
 * exact results.
 */
#include "framework/core/Date.h"
#include "framework/core/Text.h"

#include <gtest/gtest.h>

using fw::TextEquals;
namespace Encoding = fw::Encoding;

TEST(TextEquals, IgnoresTheCaseOfAsciiLettersOnly) {
    // Only ASCII A-Z and a-z fold, so é against É and ß against SS stay unequal, while é against é
    // with only T folded is equal.
    struct Case { const char16_t* a; const char16_t* b; bool equal; };
    const Case cases[] = {
        {u"Password", u"pASSWORD", true},
        {u"", u"", true},
        {u"abc", u"abcd", false},
        {u"\u00e9t\u00e9", u"\u00c9T\u00c9", false},  // é/É differ outside A-Z
        {u"\u00e9t\u00e9", u"\u00e9T\u00e9", true},
        {u"stra\u00dfe", u"STRASSE", false},
        {u"[", u"{", false},  // 0x5B vs 0x7B: not letters
    };
    for (const auto& c : cases) {
        // The streamed pair names the failing case in the report.
        EXPECT_EQ(TextEquals(QString::fromUtf16(c.a), QString::fromUtf16(c.b)), c.equal)
            << QString::fromUtf16(c.a).toStdString() << " / " << QString::fromUtf16(c.b).toStdString();
    }
    // The byte overload follows the same rule, so two distinct bytes at or above 0x80 stay
    // unequal.
    EXPECT_TRUE(TextEquals(QByteArray("520"), QByteArray("520")));
    EXPECT_TRUE(TextEquals(QByteArray("FolderInfosCatalog"), QByteArray("folderinfoscatalog")));
    EXPECT_FALSE(TextEquals(QByteArray("\x80"), QByteArray("\xa0")));
}

// Decoding all 256 byte values must give one character each, and encoding them back must return
// the same bytes, so the table is one-to-one.
TEST(MacRoman, RoundTripsEveryByte) {
    QByteArray all;
    for (int i = 0; i < 256; ++i) all.append(char(i));
    const QString text = Encoding::FromMacRoman(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(Encoding::ToMacRoman(text), all);
}

TEST(MacRoman, KnownCharacters) {
    EXPECT_EQ(Encoding::FromMacRoman("\x80\x8e\xa5\xc9\xdb\xf0"), QString::fromUtf16(u"\u00c4\u00e9\u2022\u2026\u20ac\uf8ff"));
    EXPECT_EQ(Encoding::ToMacRoman(QString::fromUtf16(u"Caf\u00e9 \u2014 \u03c0")), QByteArray("Caf\x8e \xd1 \xb9"));
}

TEST(MacRoman, CharactersOutsideTheTableBecomeQuestionMarks) {
    // One replacement per character, also for a character outside the BMP.
    EXPECT_EQ(Encoding::ToMacRoman(QString::fromUtf16(u"a\u4e2db\U0001F600c")), QByteArray("a?b?c"));
}

TEST(Date, CountsSecondsFrom1904Utc) {
    const fw::Date unixEpoch = fw::Date::FromDateTime(QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    // 2082844800 is 24107 days (66 years, 17 of them leap) times 86400, the span from 1904 to
    // 1970.
    EXPECT_DOUBLE_EQ(unixEpoch.TotalSeconds(), 2082844800.0);
    EXPECT_EQ(fw::Date(0).ToDateTime(), QDateTime(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC));
    const double now = fw::Date().TotalSeconds();
    EXPECT_GT(now, 3.7e9);  // after 2021
}
