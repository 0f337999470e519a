#include "controls/ButtonList.h"

#include "model/BundlePictures.h"

namespace {

constexpr int kRightInset = 5;

}  // namespace

ButtonList::ButtonList(fw::Window& window, fw::Control* container) : BigIconList(window, container) {
    BaseListBox::OnOpen = [this] { Open(); };
    BigIconList::OnCellTextPaint = [this](fw::Graphics& g, int row, int column, int x, int y) {
        return CellTextPaint(g, row, column, x, y);
    };
    BaseListBox::OnMouseDown = [this](int x, int y) { return MouseDown(x, y); };
    fw::ListBox::OnMouseMove = [this](int x, int y) { MouseMove(x, y); };
    fw::ListBox::OnMouseDrag = [this](int x, int y) { MouseDrag(x, y); };
    fw::ListBox::OnMouseUp = [this](int x, int y) { MouseUp(x, y); };
}

void ButtonList::Open() {
    ButtonColumn = ColumnCount() - 1;
    fw::Raise(OnOpen);
}

bool ButtonList::RowHasButton(int row) {
    return row >= 0 && row < ListCount() && OnDrawButton && OnDrawButton(row);
}

bool ButtonList::isOverButton(int x, int y) {
    MouseRow = RowFromXY(x, y);
    MouseColumn = ColumnFromXY(x, y);
    if (MouseColumn != ButtonColumn || !RowHasButton(MouseRow)) return false;
    const QRect box = ButtonBox(MouseRow);
    if (box.isEmpty()) return false;
    // Both edges count: the box is one pixel wider and taller than the picture.
    return x >= box.left() && x <= box.left() + box.width() && y >= box.top() && y <= box.top() + box.height();
}

// The same place the drawing puts the picture in the cell.
QRect ButtonList::ButtonBox(int row) const {
    const fw::PicturePtr mask = RevealMask();
    if (!mask) return {};
    const QRect cell = CellBounds(row, ButtonColumn);
    const int right = cell.left() + cell.width() - kRightInset;
    return {right - mask->Width(), cell.top() + (cell.height() - mask->Height()) / 2, mask->Width(), mask->Height()};
}

fw::ListBox::RowButton ButtonList::AccessibleRowButton(int row) {
    if (!RowHasButton(row)) return {};
    return {true, ButtonName, ButtonBox(row)};
}

void ButtonList::PressAccessibleRowButton(int row) {
    if (RowHasButton(row)) fw::Raise(OnButtonAction, row);
}

bool ButtonList::CellTextPaint(fw::Graphics& g, int row, int column, int, int) {
    if (column != ColumnCount() - 1 || !RowHasButton(row)) return false;
    fw::PicturePtr picture;
    if (State > StateIdle && row == ButtonRow) {
        picture = State == StateHover ? RevealRollover() : RevealPressed();
    } else {
        picture = Selected(row) ? Reveal_Selected() : Reveal();
    }
    if (picture) {
        g.DrawPicture(picture, g.Width() - picture->Width() - kRightInset, (g.Height() - picture->Height()) / 2);
    }
    // The cell's own text is drawn as usual, beside the button.
    return false;
}

void ButtonList::RedrawButton(int row) {
    if (row >= 0) InvalidateCell(row, ButtonColumn);
}

void ButtonList::ClearHover() {
    OverButton = false;
    State = StateIdle;
    RedrawButton(ButtonRow);
    ButtonRow = -1;
}

void ButtonList::MouseMove(int x, int y) {
    if (isOverButton(x, y)) {
        bool changed = false;
        if (ButtonRow != MouseRow) {
            RedrawButton(ButtonRow);
            ButtonRow = MouseRow;
            changed = true;
        }
        if (State != StateHover) {
            OverButton = true;
            State = StateHover;
            changed = true;
        }
        if (changed) RedrawButton(ButtonRow);
    } else if (State == StateHover) {
        ClearHover();
    }
}

bool ButtonList::MouseDown(int x, int y) {
    // Decided by the point pressed, not by what the last move found there:
    // the rows scroll (wheel, keys), are filled again or lose or gain their
    // button, and the window comes up or to the front, all under a pointer
    // that stays still and sends no move. The last move's answer would then
    // press a button that is no longer there (swallowing the click on a row)
    // or miss one that is.
    if (isOverButton(x, y)) {
        if (ButtonRow != MouseRow) RedrawButton(ButtonRow);
        ButtonRow = MouseRow;
        OverButton = true;
        State = StatePressed;
        RedrawButton(ButtonRow);
        return true;
    }
    if (State != StateIdle) ClearHover();
    return false;
}

void ButtonList::MouseDrag(int x, int y) {
    const bool onPressed = isOverButton(x, y) && MouseRow == ButtonRow;
    if (onPressed && State == StateHover) {
        State = StatePressed;
        RedrawButton(ButtonRow);
    } else if (!onPressed && State == StatePressed) {
        State = StateHover;
        RedrawButton(ButtonRow);
    }
}

void ButtonList::MouseUp(int x, int y) {
    if (ButtonRow >= 0 && isOverButton(x, y) && MouseRow == ButtonRow) {
        const int row = ButtonRow;
        fw::Raise(OnButtonAction, row);
        State = StateHover;
        RedrawButton(ButtonRow);
    } else {
        ClearHover();
    }
}
