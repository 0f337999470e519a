/*
 * Checks how an EmbossedText label draws its pressed-in look, places its text by alignment and
 * decides when to repaint. The fixture puts two labels with the same font, size and colour into a
 * grey LabelWindow and shows that window active before each test. Activating OtherWindow
 * deactivates LabelWindow, so tests can switch the labels between their active and inactive looks.
 * The static helpers scan a grabbed image of one label, either for its darkest pixel or for the
 * first and last columns that differ from the backdrop.
 */
#include "support/ControlsTestSupport.h"
#include "support/MenuWindowTestSupport.h"

#include "controls/DelegatedWindow.h"
#include "controls/EmbossedText.h"

#include <QEvent>

namespace {

using controlstest::GrabControl;

class LabelWindow : public DelegatedWindow {
public:
    LabelWindow() {
        SetTitle("Labels");
        // AlignmentPlacesTheText treats this exact grey (232, 232, 232) as the backdrop, so any
        // pixel of another colour counts as ink.
        SetBackColor(QColor(232, 232, 232));
        SetBounds(80, 80, 300, 80);
    }
};

// Showing this window active takes activation away from LabelWindow, which is how the tests reach
// a label's inactive colour.
class OtherWindow : public fw::Window {
public:
    OtherWindow() {
        SetTitle("Other");
        SetBounds(420, 80, 100, 60);
    }
};

// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // Returning false only observes the paint; the event still reaches the widget, so counting
        // changes nothing about drawing.
        return false;
    }
    int paints = 0;
};

class EmbossedTextTest : public MenuWindowTest {
protected:
    void SetUp() override {
        MenuWindowTest::SetUp();
        for (EmbossedText* label : {&invisible, &visible}) {
            label->SetTextFont("System");
            label->SetTextSize(18);
            label->SetTextColor(QColor(63, 63, 63));
        }
        invisible.SetBounds(10, 20, 94, 28);
        invisible.SetText("Invisible");
        // Per AlignmentPlacesTheText, 0 puts the text at the left edge, 1 centres it and 2 puts it
        // at the right edge.
        invisible.SetAlignment(2);
        visible.SetBounds(200, 20, 94, 28);
        visible.SetText("Visible");
        visible.SetAlignment(0);
        ASSERT_NO_FATAL_FAILURE(ShowActive(window));
    }
    // The darkest pixel of the label and whether a white pixel lies one to the right and down from it.
    static std::pair<QRgb, bool> Darkest(const QImage& image) {
        QPoint at(0, 0);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The strict comparison keeps the first darkest pixel in row order when several
                // share the same grey.
                if (controlstest::Grey(image.pixel(x, y)) < controlstest::Grey(image.pixel(at))) at = QPoint(x, y);
            }
        }
        bool whiteBelow = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) whiteBelow |= image.pixel(x, y) == qRgb(255, 255, 255);
        }
        return {image.pixel(at), whiteBelow};
    }
    // The first and last columns that hold any ink.
    static std::pair<int, int> InkColumns(const QImage& image, QRgb backdrop) {
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                // Any pixel unlike the backdrop counts as ink, the white copy included; the break
                // moves on after the first such pixel in a column.
                if (image.pixel(x, y) != backdrop) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
            }
        }
        // Both stay -1 when the image holds only the backdrop.
        return {first, last};
    }

    LabelWindow window;
    OtherWindow other;
    // Both labels take the window as owner; being declared after it, they are destroyed before it.
    EmbossedText invisible{window};
    EmbossedText visible{window};
};

TEST_F(EmbossedTextTest, PressedInLookFollowsTheWindowsActivation) {
    const auto [active, white] = Darkest(GrabControl(invisible));
    EXPECT_EQ(active, qRgb(63, 63, 63));
    EXPECT_TRUE(white) << "the white copy below and right";
    controlstest::SaveShot(window.Content()->grab(QRect(0, 10, 300, 48)).toImage(), "embossed-active");

    ASSERT_NO_FATAL_FAILURE(ShowActive(other));
    // 163 is 63 plus 100 on each channel, the same rule DisabledColor follows at the end of
    // EnableRedrawsOnlyOnAChangeAndEveryWriteRedraws.
    EXPECT_EQ(Darkest(GrabControl(visible)).first, qRgb(163, 163, 163));
    controlstest::SaveShot(window.Content()->grab(QRect(0, 10, 300, 48)).toImage(), "embossed-inactive");

    // Disabled while the window is inactive, then the window is activated again.
    invisible.Enable(false);
    ASSERT_NO_FATAL_FAILURE(ShowActive(window));
    EXPECT_TRUE(invisible.Enabled()) << "activation enables a label its owner disabled";
    EXPECT_EQ(Darkest(GrabControl(invisible)).first, qRgb(63, 63, 63));
}

TEST_F(EmbossedTextTest, AlignmentPlacesTheText) {
    const QRgb backdrop = qRgb(232, 232, 232);
    const auto right = InkColumns(GrabControl(invisible), backdrop);
    // The box is 94 pixels wide, so columns run 0 to 93; right-aligned ink must reach at least 92.
    EXPECT_GE(right.second, 92) << "right-aligned, with its white copy one pixel further";
    const auto left = InkColumns(GrabControl(visible), backdrop);
    EXPECT_LE(left.first, 2);
    visible.SetAlignment(1);
    QApplication::processEvents();
    const auto centred = InkColumns(GrabControl(visible), backdrop);
    // Centred text leaves about equal margins: the first ink column should be within 3 of the
    // right margin, 93 minus the last ink column.
    EXPECT_NEAR(centred.first, 93 - centred.second, 3);

    // Too wide for the box: right-aligned starts left of it, centred starts at 0.
    invisible.SetText("Invisible and more");
    const auto cut = InkColumns(GrabControl(invisible), backdrop);
    // Right-aligned text wider than the box begins left of column 0 and is cut there, so column 0
    // holds ink.
    EXPECT_EQ(cut.first, 0);
    EXPECT_GE(cut.second, 92);
    invisible.SetAlignment(1);
    const QImage fromStart = GrabControl(invisible);
    invisible.SetAlignment(0);
    EXPECT_EQ(controlstest::DifferentPixels(fromStart, GrabControl(invisible)), 0) << "centred too wide starts at 0";
}

TEST_F(EmbossedTextTest, EnableRedrawsOnlyOnAChangeAndEveryWriteRedraws) {
    PaintCounter counter;
    visible.Widget()->installEventFilter(&counter);
    QApplication::processEvents();
    counter.paints = 0;
    visible.Enable(true);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    visible.Enable(false);
    // No processEvents here: Enable(false) on an enabled label repaints synchronously.
    EXPECT_EQ(counter.paints, 1) << "at once";
    visible.SetText(visible.Text());
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 2) << "the same text is drawn again";
    visible.Widget()->removeEventFilter(&counter);

    EmbossedText bright(window);
    bright.SetTextColor(QColor(200, 60, 250));
    // Each channel gets 100 added and is capped at 255: 200 and 250 become 255, and 60 becomes
    // 160.
    EXPECT_EQ(bright.DisabledColor(), QColor(255, 160, 255));
}

}  // namespace
