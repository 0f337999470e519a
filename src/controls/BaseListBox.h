#pragma once

#include "controls/BaseListboxInterface.h"
#include "controls/FSGradientListbox.h"
#include "controls/ListBoxTimer.h"

#include <functional>
#include <memory>

// The common behaviour of the program's lists on the gradient list:
// type-to-select (printable keys gathered until typing pauses for a whole
// 500 ms period), a Change that comes only when the selection really changed
// and never while rows are removed, Backspace, Delete and Edit > Clear
// raising Delete, Edit > Copy raising Copy with a copy of its own when the
// owner does not take it, Space pressing the button a subclass draws in the
// selected row (but not inside a name being typed), a DoubleClick that tells
// the Option and Control keys (also for Return and Enter, which open the
// selected row, or inside a name being typed the row the name leads to),
// striped rows and a heading strip that can be made inert.
class BaseListBox : public FSGradientListbox, public BaseListboxInterface {
public:
    explicit BaseListBox(fw::Window& window, fw::Control* container = nullptr);
    ~BaseListBox() override;

    // BaseListboxInterface
    void FindInitials() override;
    QString GetListText(bool selectedOnly, const QString& separator, bool allColumns) override;

    // Removes one row and selects the row recorded at the last Change again
    // (or the last row), through the Change filter.
    void Remove(int row);
    // Raises Change whatever changed, without touching the records.
    void ForceChange();
    void DeleteAllRows() override;
    void SetSelTimer() {}
    // The first row whose cell in that column equals the text (A-Z case ignored), or -1.
    int FindString(const QString& text, int column) const;
    QString GetRowText(int row, const QString& separator, bool allColumns) const;
    static bool isaCommand(const QString& key);

    // Enables Edit > Copy and Clear while a row is selected, then raises
    // EnableMenuItems.
    void EnableMenuItems();

    // Between GotFocus and LostFocus.
    bool HasFocus() const { return mHasFocus; }

    std::unique_ptr<ListBoxTimer> mTimer;  // made at Open, dropped at Close
    QString KeyTyped;
    int LastPosition = 0;  // ListIndex after the last Change raised; -1 after Open
    int LastSelCount = 0;  // SelCount after the last Change raised
    bool DisableHeader = false;  // presses in the top 17 pixels do nothing
    bool Striped = false;        // unselected even rows get a light blue ground

    // Events for the owner. DoubleClick's code: 2 Option and Control held,
    // 1 Option held, 0 otherwise.
    std::function<void(int modifier)> OnDoubleClick;
    std::function<void()> OnDelete;
    std::function<bool()> OnCopy;
    // The events of the layers below, raised after the list's own handling.
    // Open comes once the list has set itself up, MouseDown for a press
    // outside an inert heading strip.
    std::function<void()> OnOpen;
    std::function<void()> OnClosing;
    std::function<void()> OnChange;
    std::function<bool(int x, int y)> OnMouseDown;
    std::function<bool(const QString& key)> OnKeyDown;
    std::function<void()> OnGotFocus;
    std::function<void()> OnLostFocus;
    std::function<bool(fw::Graphics& g, int row, int column)> OnCellBackgroundPaint;
    std::function<void()> OnEnableMenuItems;

protected:
    bool Removing = false;

private:
    using FSGradientListbox::OnEditClear;
    using FSGradientListbox::OnEditCopy;

    bool CellBackgroundPaint(fw::Graphics& g, int row, int column);
    void GotFocus();
    void LostFocus();
    bool MouseDown(int x, int y);
    void Change();
    void Closing();
    void Open();
    void DoubleClick();
    bool KeyDown(const QString& key);
    bool EditCopy();
    bool EditClear();

    bool mHasFocus = false;
};
