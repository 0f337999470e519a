/*
 * Paints list rows by routing the base list's text, background and focus callbacks through private
 * handlers, which style the row and then pass the event on through public callbacks of the same
 * names. The focus handlers keep Focused current, and the background handler reads it to choose
 * the colour set for a selected row's gradient.
 */
#include "controls/FSGradientListbox.h"

namespace {

struct GradientColours {
    QColor top;
    QColor bottom;
    QColor line;
};

const GradientColours kFocusedSet{QColor(117, 150, 214), QColor(70, 102, 202), QColor(96, 126, 210)};
const GradientColours kUnfocusedSet{QColor(173, 187, 208), QColor(152, 170, 196), QColor(140, 152, 176)};

// Mixes the two values by the row's distance from the top, truncating the result. With top 117,
// bottom 70 and height 20, y 0 gives 117, y 10 gives 93 and y 19 gives 72, so the bottom colour is
// approached but never reached. The loop only calls it with a height above zero.
int Blend(int top, int bottom, int y, int height) {
    return static_cast<int>(static_cast<double>(y) / height * bottom +
                            static_cast<double>(height - y) / height * top);
}

}  // namespace

FSGradientListbox::FSGradientListbox(fw::Window& window, fw::Control* container) : fw::ListBox(window, container) {
    fw::ListBox::OnCellTextPaint = [this](fw::Graphics& g, int row, int column, int x, int y) {
        return CellTextPaint(g, row, column, x, y);
    };
    fw::ListBox::OnCellBackgroundPaint = [this](fw::Graphics& g, int row, int column) {
        return CellBackgroundPaint(g, row, column);
    };
    fw::ListBox::OnGotFocus = [this] { GotFocus(); };
    fw::ListBox::OnLostFocus = [this] { LostFocus(); };
}

bool FSGradientListbox::CellTextPaint(fw::Graphics& g, int row, int column, int x, int y) {
    if (Selected(row)) {
        g.SetBold(true);
        g.SetForeColor(QColor(255, 255, 255));
    } else {
        g.SetForeColor(QColor(0, 0, 0));
    }
    return fw::Raise(OnCellTextPaint, g, row, column, x, y);
}

bool FSGradientListbox::CellBackgroundPaint(fw::Graphics& g, int row, int column) {
    if (!Selected(row)) return fw::Raise(OnCellBackgroundPaint, g, row, column);
    // A selection in a list without focus, in an inactive window or in a
    // disabled list looks the same.
    const GradientColours& set = Focused && Active() && Enabled() ? kFocusedSet : kUnfocusedSet;
    const int height = g.Height();
    const int width = g.Width();
    for (int y = 0; y < height; ++y) {
        g.SetForeColor(QColor(Blend(set.top.red(), set.bottom.red(), y, height),
                              Blend(set.top.green(), set.bottom.green(), y, height),
                              Blend(set.top.blue(), set.bottom.blue(), y, height)));
        g.DrawLine(0, y, width, y);
    }
    g.SetForeColor(set.line);
    // This is drawn after the gradient, so it overwrites the gradient's last row.
    g.DrawLine(0, height - 1, width, height - 1);
    return true;
}

void FSGradientListbox::GotFocus() {
    Focused = true;
    fw::Raise(OnGotFocus);
}

void FSGradientListbox::LostFocus() {
    Focused = false;
    fw::Raise(OnLostFocus);
}
