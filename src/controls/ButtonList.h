#pragma once

#include "controls/BigIconList.h"

#include <functional>

// A list with a small Reveal button at the right end of the last column of
// the rows the owner chooses (DrawButton), with a hover and a pressed look.
// A click on a button raises ButtonAction(row) and neither selects the row
// nor starts anything else; Space presses the selected row's button (see
// BaseListBox). The buttons' column is fixed when the list opens.
// Only the pointer's moves and clicks inside the list change a button's look:
// leaving the list keeps it, and the next move inside settles it. A press
// acts on the button under the pointer when it is pressed, whatever the last
// move found there. Assistive technology sees each button as a push button
// in its row, named ButtonName, that it may press as a click does.
class ButtonList : public BigIconList {
public:
    enum { StateIdle = 0, StateHover = 1, StatePressed = 2 };

    explicit ButtonList(fw::Window& window, fw::Control* container = nullptr);

    // True when the row exists and the owner's DrawButton says it has a button.
    bool RowHasButton(int row);
    // Whether the point (list coordinates) is on a row's button: the
    // button picture's box, edges included. Records the row and column there.
    bool isOverButton(int x, int y);

    int ButtonState() const { return State; }
    int HotButtonRow() const { return ButtonRow; }

    // What the buttons are called for assistive technology (the command
    // they stand for).
    QString ButtonName;

    std::function<bool(int row)> OnDrawButton;
    std::function<void(int row)> OnButtonAction;
    // Raised once the buttons' column is fixed.
    std::function<void()> OnOpen;

protected:
    RowButton AccessibleRowButton(int row) override;
    void PressAccessibleRowButton(int row) override;

    bool OverButton = false;
    int MouseRow = 0;
    int MouseColumn = 0;
    int State = StateIdle;
    int ButtonColumn = 0;
    int ButtonRow = -1;

private:
    using BigIconList::OnCellTextPaint;
    using BigIconList::OnMouseDown;
    using BigIconList::OnMouseDrag;
    using BigIconList::OnMouseMove;
    using BigIconList::OnMouseUp;

    void Open();
    bool CellTextPaint(fw::Graphics& g, int row, int column, int x, int y);
    bool MouseDown(int x, int y);
    void MouseMove(int x, int y);
    void MouseDrag(int x, int y);
    void MouseUp(int x, int y);
    // The box of a row's button picture in list coordinates; empty without the picture.
    QRect ButtonBox(int row) const;
    void RedrawButton(int row);
    void ClearHover();
};
