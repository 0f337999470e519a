#pragma once

#include "framework/ui/ListBox.h"

// The bottom layer of the program's lists: a selected row is painted as a
// vertical gradient closed by a one-pixel line, in a brighter set while the
// list has the focus in the active window and is enabled, and its text is
// bold and white; other rows get black text.
//
// Each list layer handles events of the layer below and raises them again,
// under the same callback name, for the layer above or the owner.
class FSGradientListbox : public fw::ListBox {
public:
    explicit FSGradientListbox(fw::Window& window, fw::Control* container = nullptr);

    // Raised for unselected rows only.
    std::function<bool(fw::Graphics& g, int row, int column)> OnCellBackgroundPaint;
    // CellTextpaint: raised for every cell after the text colour was set;
    // true: the text is drawn.
    std::function<bool(fw::Graphics& g, int row, int column, int x, int y)> OnCellTextPaint;
    std::function<void()> OnGotFocus;
    std::function<void()> OnLostFocus;

protected:
    bool Focused = false;

private:
    bool CellTextPaint(fw::Graphics& g, int row, int column, int x, int y);
    bool CellBackgroundPaint(fw::Graphics& g, int row, int column);
    void GotFocus();
    void LostFocus();
};
