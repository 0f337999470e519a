/*
 * Tests the text block drawer against a fake Graphics with fixed metrics, so each laid-out line
 * can be checked as text at an exact position. DrawBlock takes a first baseline and a box, and it
 * wraps paragraphs split by carriage returns. It returns the y just below the last line and, when
 * the box fills, cuts the passed text to what fitted. FormatText, Align and FieldTrim are checked
 * on their own. A last test draws with a real font and looks for ink outside the box.
 */
#include "support/ControlsTestSupport.h"

#include "controls/DrawTextUtils.h"
#include "framework/core/Picture.h"

#include <QStringList>

namespace {

// Every character 7 pixels wide, ascent 10, line height 14; records what is drawn.
class FixedMetrics : public fw::Graphics {
public:
    // Fixed width, ascent and height make every position computable by hand: a line with baseline
    // y spans y−10 to y+4.
    FixedMetrics() : fw::Graphics(400, 300) { SetTextSize(7); }
    int StringWidth(const QString& text) const override { return 7 * static_cast<int>(text.size()); }
    int TextAscent() const override { return 10; }
    int TextHeight() const override { return 14; }
    // Records each call as "text@x,y" with the baseline y, instead of drawing.
    void DrawString(const QString& text, int x, int y, int, bool) override {
        drawn << QStringLiteral("%1@%2,%3").arg(text).arg(x).arg(y);
    }
    QStringList drawn;
};

// Carriage return, the paragraph separator.
const QString CR = QString(QChar(13));

TEST(DrawTextUtilsTest, ParagraphsWithAnEmptyOneBetween) {
    FixedMetrics g;
    QString text = "Alpha" + CR + CR + "Gamma";
    const QString original = text;
    const int top = DrawTextUtils::DrawBlock(g, text, 5, 20, 200, 200, "", 0, true);
    // The block starts at 20 − 10 = 10 and holds three lines of 14, including the empty one, so it
    // ends at 52.
    EXPECT_EQ(top, 20 - 10 + 3 * 14);
    EXPECT_EQ(text, original);
    // The empty paragraph draws nothing but takes a line, so Gamma's baseline is 20 + 2 × 14 = 48.
    EXPECT_EQ(g.drawn, QStringList({"Alpha@5,20", "Gamma@5,48"}));
}

TEST(DrawTextUtilsTest, LinesBreakAtSpacesOrInsideLongWords) {
    struct Case {
        QString text;
        int width;
        QStringList lines;
    };
    const Case cases[] = {
        // A word longer than the box breaks inside it.
        {"abcdefghijklmnop", 50, {"abcdefg@0,20", "hijklmn@0,34", "op@0,48"}},
        // The line ends just before a space: its last word stays whole and
        // the next line does not start with the space.
        {"one two three", 50, {"one two@0,20", "three@0,34"}},
        // Broken at the last space inside the line, which is not drawn.
        {"one two three", 45, {"one@0,20", "two@0,34", "three@0,48"}},
    };
    // At 7 pixels per character, a width of 50 holds 7 characters (49 pixels) and 45 holds 6 (42).
    // That splits the long word 7, 7, 2 and lets "one two" fit in 50 but not in 45.
    for (const Case& c : cases) {
        FixedMetrics g;
        QString text = c.text;
        DrawTextUtils::DrawBlock(g, text, 0, 20, c.width, 200, "", 0, true);
        EXPECT_EQ(g.drawn, c.lines) << c.text.toStdString();
        EXPECT_EQ(text, c.text) << "a text that fits is left unchanged";
    }
}

TEST(DrawTextUtilsTest, FullBoxCutsTheTextToTheLinesLaidOut) {
    for (const bool draw : {true, false}) {
        FixedMetrics g;
        QString text = "aaaa bbbb cccc dddd eeee";
        // A width of 45 holds six characters and a height of 30 holds two lines of 14, so the
        // block ends at 10 + 28 = 38.
        const int top = DrawTextUtils::DrawBlock(g, text, 0, 20, 45, 30, "", 0, draw);
        EXPECT_EQ(top, 20 - 10 + 2 * 14);
        EXPECT_EQ(text, "aaaa bbbb ") << "the break characters of the two lines are counted";
        // Without draw, layout and the cut still happen, but nothing is recorded.
        EXPECT_EQ(g.drawn.size(), draw ? 2 : 0);
    }
    // A paragraph used up exactly at the stop leaves its carriage return and the rest behind.
    FixedMetrics g;
    QString text = "first" + CR + "second";
    // A height of 16 holds one line of 14, so the second paragraph is dropped.
    DrawTextUtils::DrawBlock(g, text, 0, 20, 200, 16, "", 0, true);
    EXPECT_EQ(text, "first");
    // The first line is laid out even in a box too low for it.
    FixedMetrics tiny;
    QString one = "word";
    // 24 = 10 + 14: one line is laid out although the box is 1 pixel high.
    EXPECT_EQ(DrawTextUtils::DrawBlock(tiny, one, 0, 20, 200, 1, "", 0, true), 24);
    EXPECT_EQ(tiny.drawn.size(), 1);
}

TEST(DrawTextUtilsTest, FormatAndAlignment) {
    for (const char* format : {"Uppercase", "UPPERCASE", "upperCase"}) {
        FixedMetrics g;
        QString text = "ab cd";
        // Format names match regardless of case. Alignment 2 puts the 35-pixel "AB CD" at 10 + 100
        // − 35 = 75.
        DrawTextUtils::DrawBlock(g, text, 10, 20, 100, 100, format, 2, true);
        EXPECT_EQ(g.drawn, QStringList({"AB CD@75,20"})) << format;
    }
    // An empty text comes back as a single carriage return.
    EXPECT_EQ(DrawTextUtils::FormatText("", "Uppercase"), CR);
    EXPECT_EQ(DrawTextUtils::FormatText("Hello World", "lowercase"), "hello world");
    EXPECT_EQ(DrawTextUtils::FormatText("the quick FOX", "Titlecase"), "The Quick Fox");
    EXPECT_EQ(DrawTextUtils::FormatText("Same", "Sentence"), "Same");

    FixedMetrics g;
    struct Case {
        int align, width, expected;
    };
    // "abcd" is 28 pixels wide.
    for (const Case& c : {Case{1, 100, 36}, Case{2, 100, 72}, Case{0, 100, 0}, Case{3, 100, 0}, Case{1, 28, 0},
                          Case{2, 20, 0}}) {
        // Alignment 1 gives (100 − 28) / 2 = 36 and 2 gives 100 − 28 = 72. Alignments 0 and 3 give
        // 0, and a text at least as wide as the box also gets 0 rather than a negative offset.
        EXPECT_EQ(DrawTextUtils::Align(g, "abcd", c.align, c.width), c.expected) << c.align << " " << c.width;
    }
}

TEST(DrawTextUtilsTest, FieldTrimSearchesOnlyWhenTheTextIsTooWide) {
    FixedMetrics g;
    // A 70-pixel text stays whole in a width of 72, two pixels spare.
    EXPECT_EQ(DrawTextUtils::FieldTrim(g, "abcdefghij", 72), "abcdefghij");  // 70 = width - 2
    // One pixel less spare starts the search; the result is a prefix no more than one character
    // past the width.
    const QString trimmed = DrawTextUtils::FieldTrim(g, "abcdefghij", 71);   // 70 = width - 1
    EXPECT_TRUE(QString("abcdefghij").startsWith(trimmed));
    EXPECT_LE(g.StringWidth(trimmed), 71 + 7);
}

TEST(DrawTextUtilsTest, RealFontBlockStaysInsideItsBox) {
    fw::PicturePtr picture = fw::Picture::Create(220, 90);
    fw::Graphics g = picture->Graphics();
    g.SetForeColor(QColor(0, 0, 0));
    QString text = "Thanks to everyone who sent in ideas, reports and translations over the years." + CR +
                   CR + "And to you.";
    // A height of 0 still lets several lines be laid out, since the result must exceed three line
    // heights.
    const int top = DrawTextUtils::DrawBlock(g, text, 10, 10 + g.TextAscent(), 200, 0, "", 1, true);
    EXPECT_GT(top, 3 * g.TextHeight());
    controlstest::SaveShot(picture->ToImage(), "text-block");
    for (int y = 0; y < picture->Height(); ++y) {
        // Columns 0–8 lie left of x = 10, and 216–219 lie right of 210. The mask drops alpha, so
        // only the colour is compared with white.
        for (int x : {0, 1, 2, 3, 4, 5, 6, 7, 8, 216, 217, 218, 219}) {
            ASSERT_EQ(picture->Pixel(x, y) & 0xFFFFFF, 0xFFFFFFu) << "ink outside the box at " << x << "," << y;
        }
    }
}

}  // namespace
