/*
 * Tests ScrollableCanvas with its CanvasScrollBar. Opening resets the scroll state and then lets
 * the owner hand over bars. ResetScrollBars sets each bar's range and, with HideScrollBars, hides
 * a bar that has nothing to scroll and gives its room to the canvas. Moving a bar by code, by hand
 * or by wheel sets the offsets scTop and scLeft to minus the bar's value. BandCanvas logs open and
 * scroll events and paints bands relative to scTop, so grabbed pixels show which content row is at
 * the top. OpenWith installs the owner's hook before EnsureOpen, because the bars are handed over
 * from inside the canvas's open handler.
 */
#include "support/ControlsTestSupport.h"

#include "controls/CanvasScrollBar.h"
#include "controls/ScrollableCanvas.h"

#include <QScrollBar>
#include <QStringList>
#include <QWheelEvent>

#include <memory>

namespace {

class ScrollWindow : public fw::Window {
public:
    ScrollWindow() {
        SetTitle("Scrolling");
        SetBackColor(Qt::white);
        SetBounds(60, 60, 300, 240);
    }
};

// Content of 10-pixel bands, dark and light by turns, drawn at the offsets.
class BandCanvas : public ScrollableCanvas {
public:
    explicit BandCanvas(fw::Window& window) : ScrollableCanvas(window) {
        // Replaces the base's open hook with a wrapper that logs the values the base has just
        // reset, then raises this class's own OnOpen, where tests attach the bars.
        ScrollableCanvas::OnOpen = [this] {
            log << QStringLiteral("Open scTop=%1 scHeight=%2").arg(scTop).arg(scHeight);
            fw::Raise(OnOpen);
        };
        OnScroll = [this] { log << QStringLiteral("Scroll %1").arg(scTop); };
        OnPaint = [this](fw::Graphics& g) {
            // Bands cover only the content height and are shifted by the negative scTop: with
            // scTop -25, band 2 (rows 20-29) is drawn from y -5, so widget row 0 shows content row
            // 25.
            for (int band = 0; band * 10 < scHeight; ++band) {
                g.SetForeColor(band % 2 == 0 ? QColor(40, 40, 40) : QColor(220, 220, 220));
                g.FillRect(0, scTop + band * 10, Width(), 10);
            }
        };
    }
    using ScrollableCanvas::ScrollByWheel;
    QStringList log;
    // Shadows the base's OnOpen, so tests assign their hook here while the base slot keeps the
    // logging wrapper.
    std::function<void()> OnOpen;

private:
    using ScrollableCanvas::OnPaint;
    using ScrollableCanvas::OnScroll;
};

class ScrollableCanvasTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas.SetBounds(20, 20, 150, 100);
        // Only the bars' thickness matters; opening moves the vertical bar beside the canvas, to x
        // 170 = 20 + 150.
        bar.SetBounds(0, 0, 15, 50);
        hbar.SetBounds(0, 0, 50, 15);
    }
    void OpenWith(bool vertical, bool horizontal, bool hide) {
        // The flags are captured by value because the hook runs later, during EnsureOpen, after
        // OpenWith's own call has returned.
        canvas.OnOpen = [=, this] {
            if (vertical) canvas.vScrollBar = &bar;
            if (horizontal) canvas.hScrollBar = &hbar;
            canvas.HideScrollBars = hide;
        };
        window.EnsureOpen();
    }
    ScrollWindow window;
    BandCanvas canvas{window};
    CanvasScrollBar bar{window};
    CanvasScrollBar hbar{window};
};

TEST_F(ScrollableCanvasTest, OpenResetsThenLetsTheOwnerHandOverTheBars) {
    // Stale values that opening must replace: scTop goes back to 0 and scHeight to the canvas's
    // height of 100.
    canvas.scTop = -30;
    canvas.scHeight = 999;
    bar.SetMaximum(100);
    bar.SetValue(25);
    OpenWith(true, false, false);
    ASSERT_FALSE(canvas.log.isEmpty());
    EXPECT_EQ(canvas.log.front(), "Open scTop=0 scHeight=100");
    EXPECT_EQ(bar.mCanvas, &canvas);
    EXPECT_TRUE(bar.mIsVertical);
    EXPECT_EQ(bar.LockTop(), canvas.LockTop());
    EXPECT_EQ(bar.LockRight(), canvas.LockRight());
    // Content the size of the view: nothing to scroll, the bar's value follows.
    EXPECT_EQ(bar.Maximum(), 0);
    EXPECT_EQ(canvas.scTop, 0);
    EXPECT_EQ(bar.Widget()->geometry(), QRect(170, 19, 15, 102)) << "right of the canvas, one pixel past each end";
}

TEST_F(ScrollableCanvasTest, RangeAndVisibilityFollowTheContentHeight) {
    OpenWith(true, false, true);
    struct Case {
        int content;
        int maximum, pageStep;
        bool barShown;
        int canvasWidth;
    };
    // 100 pixels high; the bar is 15 wide, so hiding it widens the canvas by 14.
    const Case cases[] = {
        {100, 0, -1, false, 164},
        {101, 1, 1, true, 150},
        {300, 200, 100, true, 150},
        {50, 0, -1, false, 164},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        canvas.scHeight = c.content;
        for (int pass = 0; pass < 2; ++pass) {  // a second call changes nothing
            canvas.ResetScrollBars();
            EXPECT_EQ(bar.Maximum(), c.maximum);
            // A pageStep of -1 marks the hidden-bar cases, whose step is not checked.
            if (c.pageStep > 0) {
                EXPECT_EQ(bar.PageStep(), c.pageStep);
            }
            EXPECT_EQ(bar.Visible(), c.barShown);
            EXPECT_EQ(canvas.Width(), c.canvasWidth);
            // The bar follows the canvas's right edge whether the canvas widened or not.
            EXPECT_EQ(bar.Left(), canvas.Left() + canvas.Width());
        }
    }
}

TEST_F(ScrollableCanvasTest, HorizontalBarChangesTheHeightTheVerticalOneUses) {
    OpenWith(true, true, true);
    canvas.scWidth = 150;
    canvas.scHeight = 110;
    canvas.ResetScrollBars();
    EXPECT_FALSE(hbar.Visible()) << "nothing to scroll across";
    EXPECT_EQ(canvas.Height(), 100 + 14);
    EXPECT_FALSE(bar.Visible()) << "110 fits the 114 the hidden horizontal bar left";
    canvas.ResetScrollBars();
    EXPECT_FALSE(bar.Visible());
    EXPECT_EQ(canvas.Width(), 150 + 14);

    canvas.scWidth = 400;
    canvas.ResetScrollBars();
    EXPECT_TRUE(hbar.Visible());
    EXPECT_EQ(canvas.Height(), 100);
    // Like the vertical bar, the horizontal one sits one pixel past each end: x 19 is the canvas
    // left minus 1, y 120 is 20 + 100 just below it, and it is two pixels wider than the canvas.
    EXPECT_EQ(hbar.Widget()->geometry(), QRect(19, 120, canvas.Width() + 2, 15));
    canvas.ResetScrollBars();  // now the vertical bar sees the 100 pixels
    EXPECT_TRUE(bar.Visible());
}

TEST_F(ScrollableCanvasTest, ScrollingMovesTheOffsetsAndRedrawsTheContent) {
    OpenWith(true, false, false);
    canvas.scHeight = 300;
    canvas.ResetScrollBars();
    window.Show();
    canvas.log.clear();
    // The offset is minus the scroll position, so scrolling to 40 gives scTop -40.
    canvas.ScrollVerticalTo(40);
    EXPECT_EQ(canvas.scTop, -40);
    canvas.ScrollVerticalTo(40);
    EXPECT_EQ(canvas.log, QStringList({"Scroll -40", "Scroll -40"})) << "no change still scrolls and redraws";

    bar.SetValue(25);  // the user moves the bar
    EXPECT_EQ(canvas.scTop, -25);
    const QImage shown = Grab(canvas.Widget());
    EXPECT_EQ(shown.pixel(5, 0), qRgb(40, 40, 40)) << "content row 25 lies in the dark band 20-29";
    EXPECT_EQ(shown.pixel(5, 5), qRgb(220, 220, 220)) << "content row 30 starts a light band";
    // Stores a picture of the window region for inspection; it checks nothing.
    controlstest::SaveShot(window.Content()->grab(QRect(10, 10, 190, 120)).toImage(), "scrollable-canvas");
}

TEST_F(ScrollableCanvasTest, WheelMovesAVerticalBarFirstAndNeverBelowZero) {
    OpenWith(true, true, false);
    canvas.scHeight = 300;
    canvas.scWidth = 500;
    canvas.ResetScrollBars();
    // From value 1 a wheel step of -3 stops at 0.
    bar.SetValue(1);
    canvas.ScrollByWheel(0, -3);
    EXPECT_EQ(bar.Value(), 0);
    // With both bars scrollable, the vertical delta of 12 goes to the vertical bar and the
    // horizontal 7 is not applied anywhere.
    canvas.ScrollByWheel(7, 12);
    EXPECT_EQ(bar.Value(), 12);
    EXPECT_EQ(hbar.Value(), 0);

    canvas.scHeight = 100;  // the vertical bar has nothing to scroll: the horizontal one takes it
    canvas.ResetScrollBars();
    canvas.ScrollByWheel(7, 12);
    EXPECT_EQ(hbar.Value(), 7);
    // The horizontal offset mirrors the bar's value with the sign flipped, as the vertical one
    // does.
    EXPECT_EQ(canvas.scLeft, -7);
}

TEST_F(ScrollableCanvasTest, RealWheelNotchScrollsLinesAndIsAlwaysTaken) {
    OpenWith(true, false, true);
    window.Show();
    auto turn = [&](int angle) {
        // A single notch of 120 angle units, negative meaning a turn towards the user; sent
        // straight to the canvas widget so isAccepted reports the canvas's own answer.
        QWheelEvent event(QPointF(20, 20), canvas.Widget()->mapToGlobal(QPointF(20, 20)), QPoint(),
                          QPoint(0, angle), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas.Widget(), &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(turn(-120)) << "taken even with nothing to scroll";
    EXPECT_EQ(canvas.scTop, 0);
    canvas.scHeight = 1000;
    canvas.ResetScrollBars();
    EXPECT_TRUE(turn(-120));
    // One notch moves the bar by WheelStepPixels, more than one pixel, so notches scroll by lines
    // and not by single pixels.
    EXPECT_EQ(bar.Value(), canvas.WheelStepPixels());
    EXPECT_GT(canvas.WheelStepPixels(), 1);
    EXPECT_EQ(canvas.scTop, -canvas.WheelStepPixels());
}

TEST_F(ScrollableCanvasTest, ClosedOrUnlinkedBarOnlyRaisesItsOwnEvent) {
    // A bar that no canvas owns still raises its own OnValueChanged.
    CanvasScrollBar loose(window);
    loose.SetBounds(0, 200, 100, 15);
    loose.SetMaximum(50);
    int raised = 0;
    loose.OnValueChanged = [&] { ++raised; };
    loose.SetValue(10);
    EXPECT_EQ(raised, 1);

    OpenWith(true, false, false);
    canvas.scHeight = 300;
    canvas.ResetScrollBars();
    bar.OnValueChanged = [&] { ++raised; };
    // Closing the window unlinks the bar, after which a value change raises only the bar's event
    // and leaves scTop at 0.
    window.Close();
    EXPECT_EQ(bar.mCanvas, nullptr);
    bar.SetValue(30);
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(canvas.scTop, 0);
}

// A bar may go as soon as it has closed, before the canvas does: the canvas
// then scrolls and lays out without it.
TEST_F(ScrollableCanvasTest, ACanvasOutlivingItsClosedBarLeavesItAlone) {
    // Held by pointer so the bar can be destroyed after the window closes while the canvas lives
    // on.
    auto gone = std::make_unique<CanvasScrollBar>(window);
    gone->SetBounds(0, 0, 15, 50);
    canvas.OnOpen = [&] {
        canvas.vScrollBar = gone.get();
        canvas.HideScrollBars = true;
    };
    window.EnsureOpen();
    canvas.scHeight = 300;
    canvas.ResetScrollBars();
    ASSERT_EQ(gone->Maximum(), 200);
    window.Close();
    EXPECT_EQ(canvas.vScrollBar, nullptr) << "the closed bar is forgotten";
    // The wheel and reset calls that follow run with vScrollBar already null, as checked just
    // above.
    gone.reset();
    canvas.ScrollByWheel(0, 12);
    canvas.ResetScrollBars();
    EXPECT_EQ(canvas.scTop, 0);
    EXPECT_EQ(canvas.Width(), 150) << "no bar's room to give or take";
}

TEST_F(ScrollableCanvasTest, ResizeAsksTheSubclassFirst) {
    OpenWith(true, false, true);
    canvas.scHeight = 300;
    bool dealtWith = true;
    // OnResized returns whether the subclass handled the resize. True makes Resize leave the bars
    // alone, so the bar stays hidden from open despite scHeight 300. False lets Resize lay the
    // bars out, and the bar shows.
    canvas.OnResized = [&] { return dealtWith; };
    canvas.Resize();
    EXPECT_FALSE(bar.Visible()) << "the handler dealt with it";
    dealtWith = false;
    canvas.Resize();
    EXPECT_TRUE(bar.Visible());
}

}  // namespace
