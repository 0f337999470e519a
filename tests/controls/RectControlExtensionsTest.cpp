/*
 * Checks that the RectControlExtensions helpers give a control's position in its window and on the
 * screen. Every canvas, nested or not, takes its bounds in window coordinates. Each case compares
 * pLeft/pTop with those bounds and the absolute position with the window's origin plus that
 * offset. It also checks pWindow, and checks the absolute position against Qt's own mapToGlobal.
 */
#include "support/ControlsTestSupport.h"

#include "controls/RectControlExtensions.h"
#include "framework/ui/Canvas.h"

namespace {

using namespace RectControlExtensions;

class PositionsWindow : public fw::Window {
public:
    PositionsWindow() {
        SetTitle("Positions");
        // The origin 300,200 is what the fixed 410,270 expected at the end is built from.
        SetBounds(300, 200, 400, 300);
    }
};

using RectControlExtensionsTest = UiTest;

TEST_F(RectControlExtensionsTest, PositionsInTheWindowAndOnTheScreen) {
    PositionsWindow window;
    fw::Canvas direct(window);
    direct.SetBounds(30, 40, 20, 20);
    fw::Canvas container(window);
    container.SetBounds(100, 50, 150, 100);
    fw::Canvas inner(window, &container);  // placed in window coordinates, as every control is
    inner.SetBounds(110, 70, 20, 10);
    fw::Canvas nested(window, &inner);
    nested.SetBounds(115, 72, 4, 4);
    window.Show();

    struct Case {
        const fw::Control* control;
        int left, top;
    };
    for (const Case& c : {Case{&direct, 30, 40}, Case{&inner, 110, 70}, Case{&nested, 115, 72}}) {
        EXPECT_EQ(pLeft(*c.control), c.left);
        EXPECT_EQ(pTop(*c.control), c.top);
        EXPECT_EQ(AbsoluteLeft(*c.control), window.Left() + c.left);
        EXPECT_EQ(AbsoluteTop(*c.control), window.Top() + c.top);
        EXPECT_EQ(&pWindow(*c.control), &window);
        // What the desktop itself says of the widget's place on the screen.
        const QPoint onScreen = c.control->Widget()->mapToGlobal(QPoint(0, 0));
        EXPECT_EQ(onScreen, QPoint(AbsoluteLeft(*c.control), AbsoluteTop(*c.control)));
    }
    // Inner at 110,70 plus the window's 300,200 gives 410,270, checked against fixed numbers and
    // not only against window.Left() plus the offset.
    EXPECT_EQ(AbsoluteLeft(inner), 410);
    EXPECT_EQ(AbsoluteTop(inner), 270);
}

}  // namespace
