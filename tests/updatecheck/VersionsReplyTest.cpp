/*
 * Checks the helpers that turn a versions file into update details, each test calling
 * VersionsReply's static functions directly on literal bytes, with no server or shared state.
 * Parse picks one product's language block out of a reply and fills an Entry. CompareText orders
 * version strings as text. LeadingLength reads a length from leading digits and bounds it by
 * kMaxReplyBytes. FindNoCase searches with ASCII letter case ignored, the way header names are
 * matched.
 */
#include "updatecheck/VersionsReply.h"

#include <gtest/gtest.h>

namespace {

using VersionsReply::Entry;

// A minimal block with all four elements Parse requires, for product veilnest and language
// English.
const QByteArray kBlock =
    "<veilnest><english><lastversion>821</lastversion><downloadurl>http://x/</downloadurl>"
    "<titletext>T</titletext><infotext>I</infotext></english></veilnest>";

TEST(VersionsReplyTest, ParsesTheProductsLanguageBlockAndRefusesWhatIsMissingOrMisplaced) {
    struct Case {
        const char* name;
        QByteArray reply;
        bool ok;
        QByteArray version;
    };
    // The refused cases show the rules together: all four elements must sit in one language block,
    // that block must lie inside the product's block, and an element's opening tag must come
    // before its closing tag.
    const std::vector<Case> cases = {
        {"plain block", kBlock, true, "821"},
        {"tags in capitals", "<VeilNest><ENGLISH><LastVersion>9</LastVersion><DownloadURL>u</DownloadURL>"
                             "<TitleText>t</TitleText><InfoText>i</InfoText></English></VEILNEST>", true, "9"},
        {"any order", "<veilnest><english><infotext>i</infotext><titletext>t</titletext><downloadurl>u</downloadurl>"
                      "<lastversion>7</lastversion></english></veilnest>", true, "7"},
        {"first occurrence counts", "<veilnest><english><lastversion>1</lastversion><lastversion>2</lastversion>"
                                    "<downloadurl>u</downloadurl><titletext>t</titletext><infotext>i</infotext>"
                                    "</english></veilnest>", true, "1"},
        {"no product block", "<other><english></english></other>", false, ""},
        {"only another language", "<veilnest><deutsch><lastversion>9</lastversion><downloadurl>u</downloadurl>"
                                  "<titletext>t</titletext><infotext>i</infotext></deutsch></veilnest>", false, ""},
        {"element missing, found in a later block",
         "<veilnest><english><lastversion>9</lastversion><downloadurl>u</downloadurl><titletext>t</titletext>"
         "</english><english><infotext>i</infotext></english></veilnest>", false, ""},
        {"language block after the product's end",
         "<veilnest></veilnest><english><lastversion>9</lastversion><downloadurl>u</downloadurl>"
         "<titletext>t</titletext><infotext>i</infotext></english>", false, ""},
        {"closing tag before opening tag", "<veilnest><english></lastversion>9<lastversion><downloadurl>u</downloadurl>"
                                           "<titletext>t</titletext><infotext>i</infotext></english></veilnest>",
         false, ""},
        {"empty reply", "", false, ""},
    };
    for (const Case& c : cases) {
        Entry entry;
        // Preset so each refused case can show that a failed Parse leaves lastVersion as it was
        // rather than half-filled.
        entry.lastVersion = "untouched";
        // Product and language are given in a different case from the tags, so a match depends on
        // case being ignored.
        const bool ok = VersionsReply::Parse(c.reply, "veilnest", "English", entry);
        EXPECT_EQ(ok, c.ok) << c.name;
        EXPECT_EQ(entry.lastVersion, c.ok ? c.version : QByteArray("untouched")) << c.name;
    }
}

TEST(VersionsReplyTest, ValuesLoseTheirTabsAndKeepLineBreaksAndSpaces) {
    Entry entry;
    // The product is asked for in capitals against lower-case tags, which still matches.
    ASSERT_TRUE(VersionsReply::Parse("<veilnest><english><lastversion>\n\t821\n</lastversion><downloadurl>\thttp://a/b"
                                     "</downloadurl><titletext>A \ttitle</titletext><infotext>One\r\n\tTwo</infotext>"
                                     "</english></veilnest>",
                                     "VEILNEST", "English", entry));
    // Only tabs are dropped; the newlines around the version stay and later make it compare below
    // "820".
    EXPECT_EQ(entry.lastVersion, "\n821\n");
    EXPECT_EQ(entry.downloadURL, "http://a/b");
    EXPECT_EQ(entry.titleText, "A title");
    EXPECT_EQ(entry.infoText, "One\r\nTwo");
}

TEST(VersionsReplyTest, VersionsCompareAsTextIgnoringTheCaseOfLetters) {
    struct Case {
        QByteArray candidate;
        int sign;
    };
    // Compared byte by byte, not as numbers: "9" beats "820" since '9' > '8', "1000" loses since
    // '1' < '8', "82" is a prefix and so sorts first, "820a" sorts after, and a leading newline
    // sorts below '8'.
    const std::vector<Case> cases = {{"821", 1}, {"9", 1},  {"820", 0},   {"82", -1},
                                     {"1000", -1}, {"", -1}, {"\n821\n", -1}, {"820a", 1}};
    for (const Case& c : cases) {
        const int result = VersionsReply::CompareText(c.candidate, "820");
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.candidate.constData();
    }
    EXPECT_EQ(VersionsReply::CompareText("8.2B", "8.2b"), 0);
}

TEST(VersionsReplyTest, LengthsAreReadFromLeadingDigitsAndBounded) {
    EXPECT_EQ(VersionsReply::LeadingLength("123"), 123);
    EXPECT_EQ(VersionsReply::LeadingLength("42 bytes"), 42);
    // Only leading digits count: a leading space or minus sign yields 0, not a parse error.
    EXPECT_EQ(VersionsReply::LeadingLength(" 42"), 0);
    EXPECT_EQ(VersionsReply::LeadingLength("-5"), 0);
    EXPECT_EQ(VersionsReply::LeadingLength(""), 0);
    EXPECT_EQ(VersionsReply::LeadingLength(QByteArray::number(VersionsReply::kMaxReplyBytes)),
              VersionsReply::kMaxReplyBytes);
    // One past the bound, or a number too long for any integer, gives -1.
    EXPECT_EQ(VersionsReply::LeadingLength(QByteArray::number(VersionsReply::kMaxReplyBytes + 1)), -1);
    EXPECT_EQ(VersionsReply::LeadingLength("99999999999999999999999999999"), -1);
}

TEST(VersionsReplyTest, SearchIgnoresTheCaseOfAsciiLettersOnly) {
    EXPECT_EQ(VersionsReply::FindNoCase("xx content-LENGTH: 5", "Content-Length: "), 3);
    // The trailing space in the needle is part of the match, so a header without it is not found.
    EXPECT_EQ(VersionsReply::FindNoCase("Content-Length:5", "Content-Length: "), -1);
    // The third argument is where the search starts, so the match at 0 is skipped and 3 is found.
    EXPECT_EQ(VersionsReply::FindNoCase("abcabc", "ABC", 1), 3);
    EXPECT_EQ(VersionsReply::FindNoCase("ab", "abc"), -1);
}

}  // namespace
