#pragma once

#include "framework/core/FolderItem.h"
#include "framework/core/Graphics.h"
#include "framework/ui/Control.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QAccessibleInterface;
class QMimeData;
class QScrollBar;

namespace fw {

class ListAccessible;

// A list of rows and columns that draws itself, with an optional heading.
//
// Coordinates: the list's own coordinates start at the top-left corner of the
// heading (inside the frame); rows follow the heading and move with
// ScrollPosition (the index of the top row). Every row is RowHeight() high.
//
// Painting: every cell of every row slot that shows, also the empty slots
// below the last row, gets CellBackgroundPaint with a drawing context whose
// origin is the cell's top-left corner and which is clipped to the cell;
// false leaves the default background (the selection colour on a selected
// row, white otherwise). Cells of real rows then get CellTextPaint with a
// fresh context set for the text (the list's font, black, or the selection's
// text colour on a default-painted selected row) and the x and baseline y at
// which the list would draw the text; false lets the list draw it there,
// cut with an ellipsis where it does not fit. No events are processed while
// the list paints.
//
// Selection: Change follows every selection made by the user or by code,
// also one that selects the rows already selected, and a removal that takes
// a selected row away. ListIndex is the first selected row, -1 for none.
//
// Mouse: MouseDown returns true to claim a press: the list then neither
// selects nor drags, and MouseDrag and MouseUp of that press follow. An
// unclaimed press on the heading raises HeaderPressed; on a row it selects
// (Ctrl toggles and Shift extends in a multiple-selection list) and raises
// CellClick; below the last row it clears the selection. MouseMove comes
// while no button is held. DoubleClick comes for an unclaimed second press
// on a row, after its selection, and for Return, Enter and a reader's Press
// (below). Pulling a row a few pixels asks DragRow for the data to drag;
// true starts the drag.
//
// Keys: KeyDown (Control) sees every key first; unless it returns true, the
// arrows, Home, End, Page Up and Page Down move the selection, and Return
// and Enter raise DoubleClick for the selected row, with the keys they come
// with as EventModifiers: once for a key held down, and not at all without
// a selected row (the key then goes on to the window).
//
// Drops: after AcceptFileDrop("special/any") the list takes drops of local
// files and folders (text/uri-list); other addresses are ignored, and a drop
// with no local file is refused. It takes them as a link or a copy, never as
// a move. The drop is answered at once; OnDropObject comes from the event
// loop, and DropsWaiting counts the drops answered whose items have not come
// yet, so that an owner closing meanwhile can wait for them.
//
// Edit menu: the list serves the items "EditCopy" and "EditClear" while it
// has the focus through EditCopy and EditClear, which hand the command to
// the owner's OnEditCopy and OnEditClear; false lets the command go on to
// the window.
//
// Assistive technology sees a list named by its first heading, whose items
// are the rows: each named by its first column (a line end read as ", ")
// and described by its other shown columns, selectable, and holding the
// button a subclass draws in it (AccessibleRowButton). A row's Press, its
// default action, does what a double-click on it does (the row selected
// first, no modifier keys); its SetFocus selects it and focuses the list as
// the keyboard does.
class ListBox : public Control {
    class View;

public:
    enum class Alignment { Default, Left, Center, Right };
    enum class SelectionKind { Single, Multiple };
    static constexpr int kHeadingHeight = 17;

    explicit ListBox(Window& window, Control* container = nullptr);
    ~ListBox() override;

    // Columns. Widths are a comma-separated list: pixels ("120"), a share of
    // the list's width ("65%") or a share of what is left ("*", "2*");
    // columns without an entry share what is left.
    int ColumnCount() const { return mColumnCount; }
    void SetColumnCount(int count);
    QString ColumnWidths() const { return mColumnWidths; }
    void SetColumnWidths(const QString& widths);
    int WidthActual(int column) const;
    Alignment ColumnAlignment(int column) const;
    void SetColumnAlignment(int column, Alignment alignment);

    bool HasHeading() const { return mHasHeading; }
    void SetHasHeading(bool on);
    QString Heading(int column) const;
    void SetHeading(int column, const QString& text);
    int HeadingHeight() const { return mHasHeading ? kHeadingHeight : 0; }

    // 0 or less gives the automatic height for the list's font.
    int DefaultRowHeight() const;
    void SetDefaultRowHeight(int height);
    int RowHeight() const { return DefaultRowHeight(); }

    // Rows.
    int ListCount() const { return static_cast<int>(mRows.size()); }
    // The row added or inserted last; -1 before the first.
    int LastIndex() const { return mLastIndex; }
    void AddRow(const QString& text);
    void AddRow(const QStringList& cells);
    void InsertRow(int row, const QString& text);
    virtual void RemoveRow(int row);
    virtual void DeleteAllRows();
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    QVariant CellTag(int row, int column) const;
    void SetCellTag(int row, int column, const QVariant& tag);
    QVariant RowTag(int row) const;
    void SetRowTag(int row, const QVariant& tag);

    // Selection.
    SelectionKind SelectionType() const { return mSelectionType; }
    void SetSelectionType(SelectionKind kind);
    int ListIndex() const;
    // Selects that row alone (-1 or a row out of range: none) and shows it.
    void SetListIndex(int row);
    bool Selected(int row) const;
    void SetSelected(int row, bool selected);
    int SelCount() const;
    // When set, a click below the rows keeps the selection instead of clearing it.
    bool RequiresSelection() const { return mRequiresSelection; }
    void SetRequiresSelection(bool on) { mRequiresSelection = on; }
    // Whether the frame shows the keyboard's focus ring (Control::DrawFocusRing)
    // while the list is KeyboardFocused, as the controls that draw themselves do.
    bool FocusRing() const { return mFocusRing; }
    void SetFocusRing(bool on);
    // Whether the list takes the characters typed at it as a name to select
    // a row by: held down, a character then repeats as in a field.
    bool SelectsByTyping() const { return mSelectsByTyping; }
    void SetSelectsByTyping(bool on) { mSelectsByTyping = on; }

    // Scrolling.
    int ScrollPosition() const;
    void SetScrollPosition(int row);
    // Whether the vertical bar shows when the rows do not all fit.
    bool ScrollBarVertical() const { return mScrollBarVertical; }
    void SetScrollBarVertical(bool on);
    bool VerticalBarShowing() const;
    // The rows that fit whole below the heading.
    int VisibleRowCount() const;

    // Geometry in the list's own coordinates.
    int InnerWidth() const;   // without the vertical bar
    int InnerHeight() const;  // heading included
    int RowFromXY(int x, int y) const;     // -1 when on no row
    int ColumnFromXY(int x, int y) const;  // -1 when on no column
    QRect CellBounds(int row, int column) const;
    // Repaints one cell; -1 for the row or the column covers them all.
    void InvalidateCell(int row, int column);

    // Many rows added or removed at once: while a batch lives, the scroll bar
    // learns the row count when something reads it (a paint, a scroll, a hit
    // test) or at the batch's end, not once per row.
    class RowBatch {
    public:
        explicit RowBatch(ListBox& list);
        ~RowBatch();
        RowBatch(const RowBatch&) = delete;
        RowBatch& operator=(const RowBatch&) = delete;

    private:
        QPointer<View> mView;
    };

    void AcceptFileDrop(const QString& fileType);
    int DropsWaiting() const { return mDropsWaiting; }

    // Whether the list's window is the active one.
    bool Active() const;
    // The modifier keys held with the mouse or key event being handled.
    Qt::KeyboardModifiers EventModifiers() const { return mEventModifiers; }

    // The widget the rows are drawn on (the scroll area's viewport).
    QWidget* Viewport() const;

    // The list whose own widget this is, while the list lives; else nullptr.
    static ListBox* OfWidget(const QObject* widget);
    // The list's account for assistive technology, for the framework's
    // factory; nullptr for a widget that is no list's own.
    static QAccessibleInterface* MakeAccessible(QObject* widget);

    std::function<bool(Graphics& g, int row, int column)> OnCellBackgroundPaint;
    std::function<bool(Graphics& g, int row, int column, int x, int y)> OnCellTextPaint;
    std::function<void()> OnChange;
    std::function<void()> OnDoubleClick;
    std::function<bool(int row, int column, int x, int y)> OnCellClick;
    std::function<bool(int column)> OnHeaderPressed;
    std::function<bool(int x, int y)> OnMouseDown;
    std::function<void(int x, int y)> OnMouseDrag;
    std::function<void(int x, int y)> OnMouseUp;
    std::function<void(int x, int y)> OnMouseMove;
    std::function<bool(int row, QMimeData& data)> OnDragRow;
    // Raised from the event loop once the drop has been answered.
    std::function<void(const std::vector<FolderItemPtr>& items, int x, int y)> OnDropObject;
    std::function<bool()> OnEditCopy;
    std::function<bool()> OnEditClear;

protected:
    // A button a subclass draws in a row, for assistive technology (and the
    // keys of a subclass): whether the row has one, its name and its place in
    // the list's coordinates.
    struct RowButton {
        bool present = false;
        QString name;
        QRect bounds;
    };
    virtual RowButton AccessibleRowButton(int row);
    // Presses a row's button for assistive technology (or a subclass's key).
    virtual void PressAccessibleRowButton(int row);

private:
    friend class View;
    friend class ListAccessible;
    friend class ListItemAccessible;

    struct Row {
        QStringList cells;
        // Empty until a cell of the row is given a tag: most rows never are.
        std::vector<QVariant> tags;
        QVariant tag;
        bool selected = false;
    };

    View& TheView() const;
    Row* RowAt(int row);
    const Row* RowAt(int row) const;
    std::vector<int> ColumnLefts() const;
    // The rows' count or height changed: the scroll bar's range follows at
    // once, or, inside a RowBatch, when it is next read.
    void RowsChanged();
    // Rows came or went: what RowsChanged does, and the rows' objects
    // assistive technology holds are let go at once (they stood for the rows
    // at their indexes before the change), and the change is told.
    void RowsCameOrWent();
    void UpdateScrollRange() const;
    QScrollBar& ScrollBar() const;
    void ScrollToRow(int row);
    void SelectOnly(int row);
    void RaiseChange();
    void Paint(QWidget& viewport, const QRect& area);
    void PaintHeading(QPainter& painter);
    void PaintCell(QPainter& painter, int row, int column, const QRect& cell);
    void Press(int x, int y, bool second);
    // What a double-click on the row does: the row selected alone, unless it
    // is already, then DoubleClick with those keys as the event's.
    void ActivateRow(int row, Qt::KeyboardModifiers held);
    void Navigate(int key);
    // Tell assistive technology of rows come or gone (once per turn of the
    // event loop, however many) and of a new selection.
    void AnnounceRows();
    void AnnounceSelection();

    std::vector<Row> mRows;
    int mColumnCount = 1;
    QString mColumnWidths;
    // The column edges for the width they were worked out at.
    mutable std::vector<int> mColumnLefts;
    mutable int mColumnLeftsWidth = -1;
    mutable bool mScrollRangeStale = false;
    int mRowBatches = 0;
    std::vector<Alignment> mAlignments;
    QStringList mHeadings;
    bool mHasHeading = false;
    int mDefaultRowHeight = 0;
    int mLastIndex = -1;
    int mAnchor = -1;
    SelectionKind mSelectionType = SelectionKind::Single;
    bool mScrollBarVertical = true;
    bool mRequiresSelection = false;
    bool mFocusRing = true;
    bool mSelectsByTyping = false;
    bool mAcceptsFiles = false;
    int mDropsWaiting = 0;
    bool mPressClaimed = false;
    int mDragCandidate = -1;
    QPoint mPressAt;
    Qt::KeyboardModifiers mEventModifiers;
    bool mRowsAnnouncePending = false;
    // The row last told as selected, kept at its row as rows come or go.
    int mAnnouncedRow = -1;
    // The list's account for assistive technology, while it lives.
    ListAccessible* mAccessible = nullptr;
};

}  // namespace fw
