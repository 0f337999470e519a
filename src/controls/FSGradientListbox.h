#pragma once

#include "framework/ui/ListBox.h"

// The bottom layer of the program's lists: a selected row is painted as a
// vertical gradient closed by a one-pixel line, in a brighter set while the
// list has the focus in the active window and is enabled, and its text is
// bold and white; other rows get black text.
//
// The list layers handle their base's events in overrides and raise the
// event of the same name for the next layer through a virtual ending in
// "Event" (or under the name the layer gives it); an event that no layer
// handles reaches the owner's callback.
class FSGradientListbox : public fw::ListBox {
public:
    explicit FSGradientListbox(fw::Window& window, fw::Control* container = nullptr);

protected:
    bool CellTextPaint(fw::Graphics& g, int row, int column, int x, int y) final;
    bool CellBackgroundPaint(fw::Graphics& g, int row, int column) final;
    void GotFocus() final;
    void LostFocus() final;

    // Raised for unselected rows only.
    virtual bool CellBackgroundPaintEvent(fw::Graphics& g, int row, int column) {
        return OnCellBackgroundPaint ? OnCellBackgroundPaint(g, row, column) : false;
    }
    // Raised for every cell after the text colour was set; true: the text is drawn.
    virtual bool CellTextpaint(fw::Graphics& g, int row, int column, int x, int y) {
        return OnCellTextPaint ? OnCellTextPaint(g, row, column, x, y) : false;
    }
    virtual void GotFocusEvent() {
        if (OnGotFocus) OnGotFocus();
    }
    virtual void LostFocusEvent() {
        if (OnLostFocus) OnLostFocus();
    }

    bool Focused = false;
};
