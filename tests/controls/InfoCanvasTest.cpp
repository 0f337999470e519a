/*
 * Tests the info table, which lays out label and value rows, separators and wrapped values into a
 * cached picture and scrolls it with a companion scroll bar. The fixture opens both in one window
 * and, through OnOpen, attaches the bar and zeroes the scroll offsets. It then measures the text
 * height so that expected heights can be worked out as a starting offset, one gap per row and one
 * line per line of text. Tests compare layouts with that arithmetic, inspect grabbed pixels for
 * ink and greys, and cover showing or hiding the bar, scrolling, and refreshes from several
 * threads at once.
 */
#include "support/ControlsTestSupport.h"

#include "controls/CanvasScrollBar.h"
#include "controls/InfoCanvas.h"
#include "framework/core/Testing.h"
#include "framework/core/Thread.h"

#include <QWheelEvent>

namespace {

using controlstest::Grey;

class InfoWindow : public fw::Window {
public:
    InfoWindow() {
        SetTitle("Info");
        // This grey is what DarkestIn returns for a table that draws no ink.
        SetBackColor(QColor(232, 232, 232));
        SetBounds(80, 80, 320, 160);
    }
};

class InfoCanvasTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The table is 250 wide; the later tests expect it to grow by 14 pixels whenever the bar
        // is hidden.
        table.SetBounds(10, 10, 250, 90);
        table.TextFont = "SmallSystem";
        table.LabelFont = "SmallSystem";
        table.AlignLabels = true;
        table.LabelBold = true;
        bar.SetBounds(0, 0, 15, 50);
        bar.SetLineStep(1);
        // The hook zeroes the scroll offsets, links the vertical bar and lets the table hide the
        // bar when the rows fit.
        table.OnOpen = [this] {
            table.scTop = 0;
            table.scLeft = 0;
            table.vScrollBar = &bar;
            table.HideScrollBars = true;
        };
        window.Show();
        metrics = fw::Picture::Create(1, 1)->Graphics();
        metrics.SetTextFont("SmallSystem");
        // Every expected row height below is built from this SmallSystem text height.
        th = metrics.TextHeight();
    }
    // Keys whose value is "-" are separators; the Where: value is the one the tests lengthen to
    // force wrapping.
    void FillFolderRows(const QString& where) {
        table.Data.SetValue("Sep1", "-");
        table.Data.SetValue("Created:", "Tuesday, 4 March 2025 at 09:12");
        table.Data.SetValue("Modified:", "Today at 16:40");
        table.Data.SetValue("Sep2", "-");
        table.Data.SetValue("Enclosed folders:", "12");
        table.Data.SetValue("Enclosed files:", "348");
        table.Data.SetValue("Sep3", "-");
        table.Data.SetValue("Size:", "18.4 MB on disk (17,912,331 bytes)");
        table.Data.SetValue("Where:", where);
    }
    // Both values truncate: with a text height of 13, Gap is 4 and Start is 13 - 4.33 = 8.67,
    // truncated to 8.
    int Gap() const { return static_cast<int>(th / 3.0); }
    int Start() const { return static_cast<int>(th - th / 3.0); }
    // Darkest grey in rows [top, bottom) of the table as shown.
    int DarkestIn(const QImage& image, int top, int bottom) {
        int darkest = 255;
        // The range is clamped to the image, so one that runs past the bottom scans fewer rows; an
        // empty range returns 255.
        for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y) {
            for (int x = 0; x < image.width(); ++x) darkest = std::min(darkest, Grey(image.pixel(x, y)));
        }
        return darkest;
    }

    InfoWindow window;
    InfoCanvas table{window};
    CanvasScrollBar bar{window};
    fw::Graphics metrics;
    int th = 0;
};

TEST_F(InfoCanvasTest, EmptyOrSeparatorsOnlyShowNothing) {
    table.RefreshImage();
    EXPECT_EQ(table.scHeight, 0);
    EXPECT_FALSE(bar.Visible());
    EXPECT_EQ(DarkestIn(Grab(table.Widget()), 0, 90), 232);

    // Separators alone take up height but draw nothing.
    for (const char* key : {"Sep1", "Sep2", "Sep3"}) table.Data.SetValue(key, "-");
    table.RefreshImage();
    // Each separator adds one gap and no line; with a text height of 13 that gives 8 + 3 * 4 = 20.
    EXPECT_EQ(table.scHeight, Start() + 3 * Gap());
    EXPECT_EQ(DarkestIn(Grab(table.Widget()), 0, 90), 232);
}

TEST_F(InfoCanvasTest, RowsSeparatorsAndWrappedValues) {
    table.Data.SetValue("Size:", "1 KB");
    table.Data.SetValue("Sep", "-");
    table.Data.SetValue("Kind:", "Folder");
    table.RefreshImage();
    const int oneLineRows = table.scHeight;
    // Two one-line rows and a separator: three gaps and two lines.
    EXPECT_EQ(oneLineRows, Start() + 3 * Gap() + 2 * th);

    const QString longValue = "/home/someone/Documents/Projects/an/unusually/deep/folder/that/wraps";
    table.Data.SetValue("Size:", longValue);
    table.RefreshImage();
    metrics.SetBold(true);
    // Labels are bold, so the value column starts after the bold label and a space.
    const int valueX = metrics.StringWidth("Size: ");
    metrics.SetBold(false);
    // Values wrap at the table width minus the value column minus an 8-pixel margin; the wrapped
    // height divided by the line height gives the line count.
    const int lines = metrics.StringHeight(longValue, table.Width() - valueX - 8) / th;
    EXPECT_GE(lines, 2);
    EXPECT_EQ(table.scHeight, oneLineRows + (lines - 1) * th) << "the next row starts below the last line";
    const QImage shown = Grab(table.Widget());
    controlstest::SaveShot(shown, "info-wrapped");
    // Finds the rightmost column that holds dark ink in any row.
    int rightmostInk = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (Grey(shown.pixel(x, y)) < 150) rightmostInk = std::max(rightmostInk, x);
        }
    }
    EXPECT_LT(rightmostInk, table.Width() - 8 + 1) << "values wrap 8 pixels short of the edge";
}

TEST_F(InfoCanvasTest, SeparatorKeyWidensTheLabelColumn) {
    table.Data.SetValue("A:", "value");
    table.RefreshImage();
    const QImage narrow = Grab(table.Widget());
    // A separator shows no text, but its key's width still sets the label column, and the aligned
    // labels move right to end at it.
    table.Data.SetValue("A very wide separator key", "-");
    table.RefreshImage();
    const QImage wide = Grab(table.Widget());
    // Scanning column by column returns the leftmost column with dark ink, or -1 when there is
    // none.
    auto firstInk = [](const QImage& image) {
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (Grey(image.pixel(x, y)) < 150) return x;
            }
        }
        return -1;
    };
    EXPECT_GT(firstInk(wide), firstInk(narrow) + 40) << "the label ends at the wider column";
}

TEST_F(InfoCanvasTest, DisabledTableIsGrey) {
    FillFolderRows("/home/someone");
    table.RefreshImage();
    EXPECT_EQ(DarkestIn(Grab(table.Widget()), 0, 90), 0);
    controlstest::SaveShot(window.Content()->grab(QRect(5, 5, 280, 100)).toImage(), "info-enabled");
    table.Enable(false);
    // A disabled table draws its darkest ink at grey 110 instead of black; no RefreshImage call
    // sits between Enable and the grab.
    EXPECT_EQ(DarkestIn(Grab(table.Widget()), 0, 90), 110);
    controlstest::SaveShot(window.Content()->grab(QRect(5, 5, 280, 100)).toImage(), "info-disabled");
    table.Enable(true);
    EXPECT_EQ(DarkestIn(Grab(table.Widget()), 0, 90), 0);
}

TEST_F(InfoCanvasTest, ScrollsThroughTheCachedPicture) {
    FillFolderRows("/home/someone/Documents/Projects/an/unusually/deep/folder/that/wraps/onto/lines");
    table.RefreshImage();
    // Right after the refresh the bar is still hidden, so the picture also spans the bar's room.
    ASSERT_EQ(table.CachedPicture()->Width(), 250 + 14) << "the hidden bar's room is the table's";
    // Only now does the bar appear and the table narrow to 250; the picture keeps its old width
    // until the next refresh.
    table.ResetScrollBars();
    ASSERT_GT(table.scHeight, table.Height());
    EXPECT_TRUE(bar.Visible());
    EXPECT_EQ(table.Width(), 250);
    EXPECT_EQ(table.CachedPicture()->Width(), 250 + 14) << "a new width alone renders nothing";
    // The owner's next refresh wraps the table at the width the bar left.
    table.RefreshImage();
    table.ResetScrollBars();
    EXPECT_EQ(table.CachedPicture()->Width(), table.Width());
    // The bar's range is how far the content overflows the visible height.
    EXPECT_EQ(bar.Maximum(), table.scHeight - table.Height());
    const QImage beside = Grab(table.Widget());
    // The rightmost 8 columns must be plain background, so the re-wrapped values keep their margin
    // from the bar.
    EXPECT_EQ(DarkestIn(beside.copy(table.Width() - 8, 0, 8, table.Height()), 0, table.Height()), 232)
        << "no value runs under the bar";
    controlstest::SaveShot(window.Content()->grab(QRect(5, 5, 280, 100)).toImage(), "info-scrollable");

    // A snapshot of the rendered content, compared with the control after it scrolls.
    const QImage picture = table.CachedPicture()->ToImage();
    bar.SetValue(20);
    // The bar drives the table's offset, which is stored as a negative top.
    EXPECT_EQ(table.scTop, -20);
    const QImage shown = Grab(table.Widget());
    // The row at height 20 of the table is at the top of the control.
    int differing = 0, inkedPixels = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < table.Width(); ++x) {
            // Ink is judged by alpha in the picture and by grey below 116 on screen, with 20 rows
            // of offset between the two.
            const bool inked = qAlpha(picture.pixel(x, y + 20)) > 128;
            inkedPixels += inked;
            if (inked != (Grey(shown.pixel(x, y)) < 116)) ++differing;
        }
    }
    // Guards against a pass that means nothing because the compared band is nearly empty.
    EXPECT_GT(inkedPixels, 100);
    EXPECT_LT(differing, inkedPixels / 20) << "only edge pixels may round the other way";

    // An angle delta of 120 is one wheel notch up; starting from 20 the scroll must stop at 0
    // rather than go negative.
    QWheelEvent turn(QPointF(20, 20), table.Widget()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, 120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(table.Widget(), &turn);  // up: back to the top, not below it
    EXPECT_EQ(bar.Value(), 0);
    EXPECT_EQ(table.scTop, 0);

    // With the rows emptied the content fits, so the reset hides the bar and the table widens back
    // by 14.
    table.Data = InfoCanvas::Rows();
    table.RefreshImage();
    table.ResetScrollBars();
    EXPECT_FALSE(bar.Visible()) << "content that fits gives the bar's room back";
    EXPECT_EQ(table.Width(), 250 + 14);
}

// However the table stood before (beside its bar or without it), the same
// rows come out the same way: without the bar when they fit there, even when
// beside the bar they would not; beside it, wrapped at the narrower width,
// when they overflow. The scroll position stays while the bar does.
TEST_F(InfoCanvasTest, RefreshFittedLaysTheRowsOutAloneWhenTheyFitThere) {
    // The two widths the table can have: alone, over the bar's room, or beside the bar.
    constexpr int kAlone = 250 + 14;
    constexpr int kBeside = 250;
    // A place whose wrapping beside the bar takes a line more than without it.
    const auto heightAt = [&](int width) {
        table.SetWidth(width);
        const fw::PicturePtr scratch = fw::Picture::Create(1, 1, 32);
        fw::Graphics g = scratch->Graphics();
        return table.Draw(g);
    };
    QString where = QStringLiteral("/home/someone");
    int alone = 0;
    // Appends path parts, at most 40, until wrapping beside the bar costs more height than
    // wrapping alone; alone then holds the height without the bar.
    for (int n = 0; n < 40; ++n) {
        where += QStringLiteral(" /part%1").arg(n);
        FillFolderRows(where);
        alone = heightAt(kAlone);
        if (heightAt(kBeside) > alone) break;
    }
    ASSERT_GT(heightAt(kBeside), alone);

    // A table exactly as tall as the rows laid out alone fits without the bar; one pixel shorter
    // overflows even alone and must go beside the bar.
    const struct {
        const char* name;
        int tableHeight;
        bool barBefore;
        bool barAfter;
    } cases[] = {
        {"fits alone, bar shown before", alone, true, false},
        {"fits alone, no bar before", alone, false, false},
        {"overflows, bar shown before", alone - 1, true, true},
        {"overflows, no bar before", alone - 1, false, true},
    };
    // One reference grab per outcome, index 0 without the bar and 1 beside it, so the two starting
    // states of each outcome must match.
    QImage shown[2];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bar.SetVisible(c.barBefore);
        // The starting width matches the starting bar state, as a table would stand after an
        // earlier fit.
        table.SetBounds(10, 10, c.barBefore ? kBeside : kAlone, c.tableHeight);
        table.RefreshFitted();
        EXPECT_EQ(bar.Visible(), c.barAfter);
        EXPECT_EQ(table.Width(), c.barAfter ? kBeside : kAlone);
        EXPECT_EQ(table.CachedPicture()->Width(), table.Width());
        // In every case the bar's left edge meets the table's right edge.
        EXPECT_EQ(bar.Left(), table.Left() + table.Width());
        EXPECT_EQ(table.scHeight > table.Height(), c.barAfter);
        QImage& first = shown[c.barAfter ? 1 : 0];
        const QImage now = Grab(table.Widget());
        if (first.isNull()) {
            first = now;
        } else {
            EXPECT_TRUE(now == first) << "the same rows look the same";
        }
    }

    // Scrolled down, the table is fitted again without a jump to the top.
    bar.SetValue(5);
    table.RefreshFitted();
    EXPECT_EQ(bar.Value(), 5);
    EXPECT_EQ(table.scTop, -5);
}

// The info computation redraws the table from a thread while the window may
// redraw it too; a refresh that yields half-way must not find the picture it
// draws into replaced and freed by the other.
TEST_F(InfoCanvasTest, RefreshesInterleavingAtYieldsEachFinishAWholeTable) {
    FillFolderRows("/home/someone");
    table.RefreshImage();
    const int wholeHeight = table.scHeight;
    const QImage whole = Grab(table.Widget());

    // With a zero time slice each yield point inside a refresh hands over to another thread, so
    // the three refreshes interleave as much as they can.
    const fw::testing::TimeSliceScope everyYieldSwitches(std::chrono::nanoseconds(0));
    std::vector<std::shared_ptr<fw::Thread>> refreshes;
    for (int i = 0; i < 3; ++i) {
        // Each thread runs a full refresh of the same table.
        refreshes.push_back(std::make_shared<fw::Thread>([this] { table.RefreshImage(); }));
        refreshes.back()->Start();
    }
    ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
    // After all three finish, the layout height and the grabbed pixels match a single undisturbed
    // refresh.
    EXPECT_EQ(table.scHeight, wholeHeight);
    EXPECT_EQ(Grab(table.Widget()), whole);
}

}  // namespace
