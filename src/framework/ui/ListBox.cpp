/*
 * Implements the self-drawn list control: a private scroll area turns Qt's mouse, key, drag, paint
 * and resize events into calls on the owning ListBox, and raises the list's handlers inside Guard.
 * The list keeps its rows in mRows, each with its cells, tags and a selection flag. Column edges
 * are worked out from a width string and cached for the inner width they were computed at. The
 * vertical bar counts whole rows, and its range is deferred while a RowBatch lives. The view and
 * the list point at each other through mOwner, set by the list's constructor and cleared by its
 * destructor, so every handler, queued drop and batch end checks it first.
 */
#include "framework/ui/ListBox.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Yield.h"
#include "framework/ui/Window.h"
#include "platform/OneLook.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace fw {

namespace {

// Line width, in pixels, that the view's frame reserves around the viewport.
constexpr int kFrameWidth = 2;
// Corner radius handed to DrawFocusRing when the ring replaces the frame.
constexpr int kFocusRingRadius = 6;

// Only the outermost pixel of the frame shows in this colour; PaintFrame fills everything inside
// it with white.
const QColor kFrameColour(0xA6, 0xAA, 0xB0);

// The local files of a drag, as absolute paths; other addresses are left out.
QStringList LocalPaths(const QMimeData* data) {
    // Stays empty for a null or address-less drag, so callers treat an empty result as "no files".
    QStringList paths;
    if (data == nullptr || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        // A file address naming another host is a network share, not a local file.
        if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == QLatin1String("localhost"))) continue;
        const QString path = url.toLocalFile();
        // Relative paths are dropped; cleanPath folds "." and ".." segments, so "/a/./b/../c" is
        // kept as "/a/c".
        if (QDir::isAbsolutePath(path)) paths << QDir::cleanPath(path);
    }
    return paths;
}

// How the list answers a drag of files: it keeps a reference to each, so it
// takes them as a link, or as a copy where the source offers no link; never
// as a move, whatever the source proposes, since a source that deletes what
// it moved would lose the user's original. Nothing when only a move is offered.
std::optional<Qt::DropAction> KeepingAction(const QDropEvent& event) {
    // A source offering Copy and Move gets Copy; one offering only Move gets nothing, and Answer
    // then refuses the drag.
    const Qt::DropActions offered = event.possibleActions();
    if (offered.testFlag(Qt::LinkAction)) return Qt::LinkAction;
    if (offered.testFlag(Qt::CopyAction)) return Qt::CopyAction;
    return std::nullopt;
}

}  // namespace

// The scroll area: rows and heading are painted on its viewport, the frame
// and focus ring on the area itself; the vertical bar counts whole rows.
class ListBox::View : public QAbstractScrollArea {
public:
    // The bar steps by one because its value is a row index. Mouse tracking lets MouseMove arrive
    // with no button held.
    View() {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(kFrameWidth);
        setFocusPolicy(Qt::StrongFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        verticalScrollBar()->setSingleStep(1);
        viewport()->setMouseTracking(true);
        viewport()->setAutoFillBackground(false);
    }

    // Back-pointer to the list, which may be cleared while the view still exists, so each use
    // checks it for nullptr.
    ListBox* mOwner = nullptr;

protected:
    // A paint of the area itself draws the frame here and stops, so the base frame painting never
    // runs. The viewport's paints reach paintEvent through the scroll area's viewport handling.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            PaintFrame();
            return true;
        }
        return QAbstractScrollArea::event(event);
    }
    void paintEvent(QPaintEvent* event) override {
        if (mOwner != nullptr) mOwner->Paint(*viewport(), event->rect());
    }
    // A new height changes VisibleRowCount, so the bar's range must be recomputed.
    void resizeEvent(QResizeEvent* event) override {
        QAbstractScrollArea::resizeEvent(event);
        if (mOwner != nullptr) mOwner->RowsChanged();
    }
    // Rows are drawn from ScrollPosition on every paint, so a scroll repaints the whole viewport
    // instead of letting the base class shift pixels.
    void scrollContentsBy(int, int) override { viewport()->update(); }
    // Repaints the area, not the viewport, so the frame switches between the focus ring and the
    // plain frame.
    void focusInEvent(QFocusEvent* event) override {
        QAbstractScrollArea::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QAbstractScrollArea::focusOutEvent(event);
        update();
    }
    // PaintFrame depends on isEnabled and on the list's keyboard focus, so these changes repaint
    // the frame.
    void changeEvent(QEvent* event) override {
        QAbstractScrollArea::changeEvent(event);
        if (event->type() == QEvent::ActivationChange || event->type() == QEvent::EnabledChange) update();
    }

    void mousePressEvent(QMouseEvent* event) override { Press(event, false); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { Press(event, true); }
    void mouseMoveEvent(QMouseEvent* event) override {
        ListBox* list = mOwner;
        if (list == nullptr) return;
        // Recorded before any handler runs, so handlers read these keys through EventModifiers.
        list->mEventModifiers = event->modifiers();
        const QPoint at = event->position().toPoint();
        // With no button held this is a plain move. A claimed press gets MouseDrag instead. An
        // unclaimed press on a row starts a drag only after the pointer travels the platform's
        // drag distance, e.g. press at (20,30) and move to (24,33) counts 7.
        if (event->buttons() == Qt::NoButton) {
            Guard([&] { Raise(list->OnMouseMove, at.x(), at.y()); });
        } else if (list->mPressClaimed) {
            Guard([&] { Raise(list->OnMouseDrag, at.x(), at.y()); });
        } else if (list->mDragCandidate >= 0 &&
                   (at - list->mPressAt).manhattanLength() >= QApplication::startDragDistance()) {
            StartDrag(*list);
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        ListBox* list = mOwner;
        if (list == nullptr) return;
        // Any release ends the chance of a row drag, claimed press or not.
        list->mDragCandidate = -1;
        // MouseUp comes once, for a claimed press, when the last button is up; the flag is reset
        // so the next press is judged anew.
        if (!list->mPressClaimed || event->buttons() != Qt::NoButton) return;
        list->mPressClaimed = false;
        list->mEventModifiers = event->modifiers();
        const QPoint at = event->position().toPoint();
        Guard([&] { Raise(list->OnMouseUp, at.x(), at.y()); });
    }
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (mOwner != nullptr) {
                mOwner->mEventModifiers = event->modifiers();
                Guard([&] { mOwner->Navigate(event->key()); });
            }
            // Navigation keys are accepted even without an owner, so they never pass on to the
            // window.
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // Without a selected row there is nothing to open: the window may
            // have a use for the key.
            ListBox* list = mOwner;
            if (list == nullptr || list->ListIndex() < 0) {
                event->ignore();
                return;
            }
            // The row is read before the handlers run, since they may change the selection.
            const int row = list->ListIndex();
            const Qt::KeyboardModifiers held = event->modifiers();
            Guard([&] { list->ActivateRow(row, held); });
            event->accept();
            return;
        }
        default:
            event->ignore();
        }
    }

    void dragEnterEvent(QDragEnterEvent* event) override { TakeDrag(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { TakeDrag(event); }
    void dropEvent(QDropEvent* event) override {
        const QStringList paths = LocalPaths(event->mimeData());
        // A refused drop queues nothing and leaves DropsWaiting alone.
        if (!Answer(event, !paths.isEmpty())) return;
        std::vector<FolderItemPtr> items;
        // Items are built from the paths now, while the event's data is still at hand.
        for (const QString& path : paths) items.push_back(FolderItem::FromPath(path));
        const QPoint at = event->position().toPoint();
        // The drop is answered at once and its items go to the list from the
        // event loop: what taking them shows (a refusal's alert, the turns
        // of a long batch) must not keep the program that dragged them
        // waiting for the answer, nor run inside a drag of our own.
        ++mOwner->mDropsWaiting;
        // The view is the call's context, so Qt drops the queued call if the view is destroyed
        // first. If only the list has gone, mOwner is null and the call returns without touching a
        // counter.
        QMetaObject::invokeMethod(
            this,
            [this, items = std::move(items), at] {
                ListBox* owner = mOwner;
                if (owner == nullptr) return;
                --owner->mDropsWaiting;
                Guard([&] { Raise(owner->OnDropObject, items, at.x(), at.y()); });
            },
            Qt::QueuedConnection);
    }

private:
    // Qt asks again on each enter and move, and each answer sets the action afresh.
    void TakeDrag(QDropEvent* event) { Answer(event, !LocalPaths(event->mimeData()).isEmpty()); }

    // Accepts a drag that brings local files, with the action the list takes them by.
    bool Answer(QDropEvent* event, bool bringsFiles) {
        const std::optional<Qt::DropAction> action = KeepingAction(*event);
        // The drop is refused when the list is gone, takes no files, brought no local file, or
        // only a move is offered.
        if (mOwner == nullptr || !mOwner->mAcceptsFiles || !bringsFiles || !action) {
            event->ignore();
            return false;
        }
        // Overrides the proposed action, so the source learns the files were linked or copied, not
        // moved.
        event->setDropAction(*action);
        event->accept();
        return true;
    }

    void Press(QMouseEvent* event, bool second) {
        ListBox* list = mOwner;
        // Only the left button presses; other buttons do nothing here.
        if (list == nullptr || event->button() != Qt::LeftButton) return;
        // Focus is taken before the list's Press, so keys that follow reach this view.
        setFocus(Qt::MouseFocusReason);
        list->mEventModifiers = event->modifiers();
        const QPoint at = event->position().toPoint();
        Guard([&] { list->Press(at.x(), at.y(), second); });
    }

    // The candidate is cleared first so moves during the drag cannot start another. The data stays
    // owned here until the drag starts, so it is freed if OnDragRow declines or throws.
    void StartDrag(ListBox& list) {
        const int row = list.mDragCandidate;
        list.mDragCandidate = -1;
        auto data = std::make_unique<QMimeData>();
        bool start = false;
        Guard([&] { start = Raise(list.OnDragRow, row, *data); });
        if (!start) return;
        // Parented to the view, so Qt deletes the drag with it; setMimeData hands ownership of the
        // data to the drag.
        auto* drag = new QDrag(this);
        drag->setMimeData(data.release());
        // The drag runs an event loop of its own until the drop.
        const plat::OneLook::Paused paused;
        drag->exec(Qt::CopyAction | Qt::MoveAction);
    }

    void PaintFrame() {
        QPainter painter(this);
        const QRect all = rect();
        // The ring shows only while the list wants one, has keyboard focus and is enabled;
        // otherwise the plain frame is drawn.
        if (mOwner != nullptr && mOwner->mFocusRing && mOwner->KeyboardFocused() && isEnabled()) {
            // The ring takes the frame's place; past its rounded corners the
            // window shows.
            painter.fillRect(all, palette().color(QPalette::Window));
            Graphics g(painter, all.width(), all.height());
            DrawFocusRing(g, 0, 0, all.width(), all.height(), kFocusRingRadius);
        } else {
            painter.fillRect(all, kFrameColour);
            painter.fillRect(all.adjusted(1, 1, -1, -1), Qt::white);
        }
    }
};

// The view is made here and handed to Control, which TheView's static_cast relies on.
ListBox::ListBox(Window& window, Control* container) : Control(window, new View(), container) {
    TheView().mOwner = this;
    // One alignment and one heading match the initial single column; later code keeps at least
    // mColumnCount of each.
    mAlignments.assign(1, Alignment::Default);
    mHeadings << QString();
    // Each handler's return value decides whether the menu command stops at the list.
    AddMenuHandler(QStringLiteral("EditCopy"), [this] { return Raise(OnEditCopy); });
    AddMenuHandler(QStringLiteral("EditClear"), [this] { return Raise(OnEditClear); });
    SetBounds(0, 0, 200, 120);
}

ListBox::~ListBox() {
    // Clears the back-pointer so later view events, queued drops and batch ends skip this list.
    // Widget() may already be gone.
    if (Widget() != nullptr) TheView().mOwner = nullptr;
}

ListBox::View& ListBox::TheView() const { return *static_cast<View*>(Widget()); }

QWidget* ListBox::Viewport() const { return TheView().viewport(); }

ListBox* ListBox::OfWidget(const QObject* widget) {
    // dynamic_cast lets any QObject be asked; the viewport is not a View, so it yields nullptr.
    const auto* view = dynamic_cast<const View*>(widget);
    return view != nullptr ? view->mOwner : nullptr;
}

// --- columns and heading -------------------------------------------------

void ListBox::SetColumnCount(int count) {
    // At least one column: 0 or a negative count gives 1.
    mColumnCount = std::max(count, 1);
    mAlignments.resize(static_cast<size_t>(mColumnCount), Alignment::Default);
    while (mHeadings.size() < mColumnCount) mHeadings << QString();
    for (Row& row : mRows) {
        while (row.cells.size() < mColumnCount) row.cells << QString();
        // Rows without tags stay without them; tagged rows track the column count.
        if (!row.tags.empty()) row.tags.resize(static_cast<size_t>(mColumnCount));
    }
    // -1 never equals an inner width, so the next ColumnLefts recomputes.
    mColumnLeftsWidth = -1;
    Viewport()->update();
}

void ListBox::SetColumnWidths(const QString& widths) {
    mColumnWidths = widths;
    mColumnLeftsWidth = -1;
    Viewport()->update();
}

// Example at width 400 with "100,25%,*,2*": 100 fixed, 25% gives 100, and the 200 left splits by
// shares 1 and 2 into 66 and 133. The last share takes the lost 1, giving 134, so the edges are
// 0,100,200,266,400.
std::vector<int> ListBox::ColumnLefts() const {
    const int total = InnerWidth();
    if (total == mColumnLeftsWidth) return mColumnLefts;
    const QStringList entries = mColumnWidths.split(QLatin1Char(','));
    std::vector<int> widths(static_cast<size_t>(mColumnCount), 0);
    std::vector<int> shares(static_cast<size_t>(mColumnCount), 0);
    int fixed = 0;
    int shareSum = 0;
    for (int c = 0; c < mColumnCount; ++c) {
        QString entry = c < entries.size() ? entries[c].trimmed() : QString();
        const auto i = static_cast<size_t>(c);
        bool ok = false;
        if (entry.endsWith(QLatin1Char('%'))) {
            const double percent = entry.chopped(1).trimmed().toDouble(&ok);
            // The percentage is truncated toward zero; an unparseable one gives width 0.
            widths[i] = ok ? static_cast<int>(percent * total / 100.0) : 0;
        } else if (entry.isEmpty() || entry.endsWith(QLatin1Char('*'))) {
            const QString weight = entry.isEmpty() ? QString() : entry.chopped(1).trimmed();
            const int share = weight.isEmpty() ? 1 : weight.toInt(&ok);
            // An empty entry weighs 1, an unparseable weight such as "x*" counts as 1, and a
            // negative weight becomes 0, leaving that column no width.
            shares[i] = std::max(weight.isEmpty() || ok ? share : 1, 0);
            shareSum += shares[i];
            continue;
        } else {
            // A bare number is pixels; an unparseable or negative entry gives 0.
            widths[i] = std::max(entry.toInt(&ok), 0);
        }
        fixed += widths[i];
    }
    // Shares split what the other columns left; the last one takes the rounding.
    if (shareSum > 0) {
        int used = 0;
        int lastShare = -1;
        for (int c = 0; c < mColumnCount; ++c) {
            const auto i = static_cast<size_t>(c);
            if (shares[i] == 0) continue;
            // When fixed widths exceed the total, the remainder is clamped to 0, so shared columns
            // get nothing.
            widths[i] = std::max(total - fixed, 0) * shares[i] / shareSum;
            used += widths[i];
            lastShare = c;
        }
        // shareSum > 0 guarantees some column had a share, so lastShare is a valid index.
        widths[static_cast<size_t>(lastShare)] += std::max(total - fixed, 0) - used;
    }
    // One more edge than columns: lefts[c+1] is column c's right edge, and the last edge is the
    // columns' total width.
    std::vector<int> lefts(static_cast<size_t>(mColumnCount) + 1, 0);
    for (int c = 0; c < mColumnCount; ++c) {
        lefts[static_cast<size_t>(c) + 1] = lefts[static_cast<size_t>(c)] + widths[static_cast<size_t>(c)];
    }
    mColumnLefts = std::move(lefts);
    mColumnLeftsWidth = total;
    return mColumnLefts;
}

int ListBox::WidthActual(int column) const {
    // Out-of-range columns report 0 rather than throwing, unlike the setters.
    if (column < 0 || column >= mColumnCount) return 0;
    const std::vector<int> lefts = ColumnLefts();
    return lefts[static_cast<size_t>(column) + 1] - lefts[static_cast<size_t>(column)];
}

ListBox::Alignment ListBox::ColumnAlignment(int column) const {
    if (column < 0 || column >= mColumnCount) return Alignment::Default;
    return mAlignments[static_cast<size_t>(column)];
}

void ListBox::SetColumnAlignment(int column, Alignment alignment) {
    if (column < 0 || column >= mColumnCount) throw OutOfBoundsException(QStringLiteral("no such column"));
    mAlignments[static_cast<size_t>(column)] = alignment;
    Viewport()->update();
}

void ListBox::SetHasHeading(bool on) {
    mHasHeading = on;
    RowsChanged();
    Viewport()->update();
}

// QStringList::value gives an empty string for a column out of range.
QString ListBox::Heading(int column) const { return mHeadings.value(column); }

void ListBox::SetHeading(int column, const QString& text) {
    if (column < 0 || column >= mColumnCount) throw OutOfBoundsException(QStringLiteral("no such column"));
    mHeadings[column] = text;
    Viewport()->update();
}

int ListBox::DefaultRowHeight() const {
    if (mDefaultRowHeight > 0) return mDefaultRowHeight;
    const QFontMetrics metrics(ResolveFont(TextFont(), TextSize(), Bold(), Italic(), Underline()));
    // Example: a line spacing of 15 gives 19; a small font with spacing 10 still gets 16.
    return std::max(metrics.lineSpacing() + 4, 16);
}

void ListBox::SetDefaultRowHeight(int height) {
    // Negative heights are stored as 0, which selects the automatic height.
    mDefaultRowHeight = std::max(height, 0);
    RowsChanged();
    Viewport()->update();
}

// --- rows ------------------------------------------------------------------

ListBox::Row* ListBox::RowAt(int row) {
    return row >= 0 && row < ListCount() ? &mRows[static_cast<size_t>(row)] : nullptr;
}

const ListBox::Row* ListBox::RowAt(int row) const {
    return row >= 0 && row < ListCount() ? &mRows[static_cast<size_t>(row)] : nullptr;
}

void ListBox::AddRow(const QString& text) { AddRow(QStringList{text}); }

void ListBox::AddRow(const QStringList& cells) {
    Row row;
    // Extra cells are cut and missing ones padded, so a row always has exactly mColumnCount cells:
    // {"a"} in three columns becomes {"a","",""}.
    row.cells = cells.mid(0, mColumnCount);
    while (row.cells.size() < mColumnCount) row.cells << QString();
    mRows.push_back(std::move(row));
    mLastIndex = ListCount() - 1;
    RowsCameOrWent();
    Viewport()->update();
}

void ListBox::InsertRow(int row, const QString& text) {
    // Out-of-range positions clamp: -5 inserts first, and a position past the end appends.
    const int at = std::clamp(row, 0, ListCount());
    Row fresh;
    fresh.cells << text;
    while (fresh.cells.size() < mColumnCount) fresh.cells << QString();
    mRows.insert(mRows.begin() + at, std::move(fresh));
    mLastIndex = at;
    // Rows at or after the insertion shift down by one, so the anchor and announced row follow
    // their rows.
    if (mAnchor >= at) ++mAnchor;
    if (mAnnouncedRow >= at) ++mAnnouncedRow;
    RowsCameOrWent();
    Viewport()->update();
}

void ListBox::RemoveRow(int row) {
    if (RowAt(row) == nullptr) throw OutOfBoundsException(QStringLiteral("no such row"));
    const bool wasSelected = mRows[static_cast<size_t>(row)].selected;
    mRows.erase(mRows.begin() + row);
    // Keeps the last index within the rows that remain; -1 when none are left.
    mLastIndex = std::min(mLastIndex, ListCount() - 1);
    if (mAnchor == row) {
        mAnchor = -1;
    } else if (mAnchor > row) {
        --mAnchor;
    }
    // A reader learns of a selected row gone from the rows' change, not as a
    // selection taken from the row that moved into its place.
    if (mAnnouncedRow == row) {
        mAnnouncedRow = -1;
    } else if (mAnnouncedRow > row) {
        --mAnnouncedRow;
    }
    RowsCameOrWent();
    Viewport()->update();
    // Change comes after the rows and repaint are settled, and only when the removed row was
    // selected.
    if (wasSelected) RaiseChange();
}

void ListBox::DeleteAllRows() {
    // Read before clearing, since afterwards no row is selected.
    const bool hadSelection = SelCount() > 0;
    mRows.clear();
    mLastIndex = -1;
    mAnchor = -1;
    mAnnouncedRow = -1;
    RowsCameOrWent();
    Viewport()->update();
    if (hadSelection) RaiseChange();
}

QString ListBox::Cell(int row, int column) const {
    const Row* r = RowAt(row);
    if (r == nullptr || column < 0 || column >= mColumnCount) {
        throw OutOfBoundsException(QStringLiteral("no such cell"));
    }
    return r->cells[column];
}

void ListBox::SetCell(int row, int column, const QString& text) {
    Row* r = RowAt(row);
    if (r == nullptr || column < 0 || column >= mColumnCount) {
        throw OutOfBoundsException(QStringLiteral("no such cell"));
    }
    r->cells[column] = text;
    InvalidateCell(row, column);
}

QVariant ListBox::CellTag(int row, int column) const {
    const Row* r = RowAt(row);
    if (r == nullptr || column < 0 || column >= mColumnCount) {
        throw OutOfBoundsException(QStringLiteral("no such cell"));
    }
    // Rows never tagged give an invalid QVariant for every cell.
    return r->tags.empty() ? QVariant() : r->tags[static_cast<size_t>(column)];
}

void ListBox::SetCellTag(int row, int column, const QVariant& tag) {
    Row* r = RowAt(row);
    if (r == nullptr || column < 0 || column >= mColumnCount) {
        throw OutOfBoundsException(QStringLiteral("no such cell"));
    }
    // Tags are allocated on first use, one slot per column.
    if (r->tags.empty()) r->tags.resize(static_cast<size_t>(mColumnCount));
    r->tags[static_cast<size_t>(column)] = tag;
}

QVariant ListBox::RowTag(int row) const {
    const Row* r = RowAt(row);
    if (r == nullptr) throw OutOfBoundsException(QStringLiteral("no such row"));
    return r->tag;
}

void ListBox::SetRowTag(int row, const QVariant& tag) {
    Row* r = RowAt(row);
    if (r == nullptr) throw OutOfBoundsException(QStringLiteral("no such row"));
    r->tag = tag;
}

// --- selection ---------------------------------------------------------------

void ListBox::SetSelectionType(SelectionKind kind) {
    mSelectionType = kind;
    // Narrowing to single selection keeps only the first selected row and raises no Change.
    if (kind == SelectionKind::Single && SelCount() > 1) SelectOnly(ListIndex());
}

int ListBox::ListIndex() const {
    // Linear scan: the first selected row, not the most recently selected.
    for (int i = 0; i < ListCount(); ++i) {
        if (mRows[static_cast<size_t>(i)].selected) return i;
    }
    return -1;
}

void ListBox::SetListIndex(int row) {
    // An invalid row clears the selection, and Change is raised even when nothing changed.
    SelectOnly(RowAt(row) != nullptr ? row : -1);
    ScrollToRow(row);
    RaiseChange();
}

bool ListBox::Selected(int row) const {
    const Row* r = RowAt(row);
    return r != nullptr && r->selected;
}

void ListBox::SetSelected(int row, bool selected) {
    Row* r = RowAt(row);
    // Setting a row to the state it already has raises nothing.
    if (r == nullptr || r->selected == selected) return;
    if (selected && mSelectionType == SelectionKind::Single) {
        // In single selection, selecting a row deselects every other.
        SelectOnly(row);
    } else {
        r->selected = selected;
        Viewport()->update();
    }
    RaiseChange();
}

void ListBox::SetFocusRing(bool on) {
    mFocusRing = on;
    Widget()->update();
}

int ListBox::SelCount() const {
    return static_cast<int>(std::count_if(mRows.begin(), mRows.end(), [](const Row& r) { return r.selected; }));
}

void ListBox::SelectOnly(int row) {
    // With -1 every row is deselected and the anchor is left where it was.
    for (int i = 0; i < ListCount(); ++i) mRows[static_cast<size_t>(i)].selected = i == row;
    if (row >= 0) mAnchor = row;
    Viewport()->update();
}

void ListBox::RaiseChange() {
    // Assistive technology hears of the selection before the list's handlers run.
    AnnounceSelection();
    Raise(OnChange);
}

// --- scrolling and geometry -------------------------------------------------

QScrollBar& ListBox::ScrollBar() const {
    // Brings a stale range up to date before any read, so a pending batch's count shows to whoever
    // asks.
    UpdateScrollRange();
    return *TheView().verticalScrollBar();
}

int ListBox::ScrollPosition() const { return ScrollBar().value(); }

void ListBox::SetScrollPosition(int row) { ScrollBar().setValue(row); }

void ListBox::SetScrollBarVertical(bool on) {
    mScrollBarVertical = on;
    TheView().setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

bool ListBox::VerticalBarShowing() const { return ScrollBar().isVisible(); }

// Example: inner height 120, heading 17 and rows 19 high gives 103/19 = 5 rows. RowHeight is at
// least 1, so the division is defined.
int ListBox::VisibleRowCount() const { return std::max((InnerHeight() - HeadingHeight()) / RowHeight(), 0); }

int ListBox::InnerWidth() const { return Viewport()->width(); }

int ListBox::InnerHeight() const { return Viewport()->height(); }

void ListBox::RowsChanged() {
    mScrollRangeStale = true;
    // Inside a batch only the stale flag is set; the bar catches up on its next read or at the
    // batch's end.
    if (mRowBatches == 0) UpdateScrollRange();
}

// Holds the view through a QPointer, not the list, so the destructor can tell whether the view or
// the list is gone. Batches nest by counting.
ListBox::RowBatch::RowBatch(ListBox& list) : mView(&list.TheView()) { ++list.mRowBatches; }

ListBox::RowBatch::~RowBatch() {
    // The list may have gone while the batch gave way to the event loop.
    if (mView.isNull() || mView->mOwner == nullptr) return;
    ListBox& list = *mView->mOwner;
    // Only the outermost batch's end updates the range.
    if (--list.mRowBatches == 0) list.UpdateScrollRange();
}

void ListBox::UpdateScrollRange() const {
    // A fresh range is left alone, so repeated reads cost nothing.
    if (!mScrollRangeStale) return;
    mScrollRangeStale = false;
    QScrollBar* bar = TheView().verticalScrollBar();
    const int visible = VisibleRowCount();
    // Example: 50 rows with 5 visible gives range 0..45 and a page of 5.
    bar->setRange(0, std::max(ListCount() - visible, 0));
    bar->setPageStep(std::max(visible, 1));
}

void ListBox::ScrollToRow(int row) {
    if (RowAt(row) == nullptr) return;
    const int first = ScrollPosition();
    // Example: top row 10 and 5 visible; row 17 sets the top to 13 so it shows last, row 8 sets it
    // to 8, and rows 10 to 14 need no scroll.
    const int visible = std::max(VisibleRowCount(), 1);
    if (row < first) {
        SetScrollPosition(row);
    } else if (row >= first + visible) {
        SetScrollPosition(row - visible + 1);
    }
}

int ListBox::ColumnFromXY(int x, int y) const {
    if (x < 0 || y < 0 || x >= InnerWidth() || y >= InnerHeight()) return -1;
    const std::vector<int> lefts = ColumnLefts();
    for (int c = 0; c < mColumnCount; ++c) {
        // x past the last edge, where fixed widths do not fill the width, lies on no column.
        if (x >= lefts[static_cast<size_t>(c)] && x < lefts[static_cast<size_t>(c) + 1]) return c;
    }
    return -1;
}

int ListBox::RowFromXY(int x, int y) const {
    const int head = HeadingHeight();
    if (x < 0 || x >= InnerWidth() || y < head || y >= InnerHeight()) return -1;
    // Example: heading 17, rows 19 high, top row 10, y 60 gives 10 + 43/19 = row 12.
    const int row = ScrollPosition() + (y - head) / RowHeight();
    return row < ListCount() ? row : -1;
}

QRect ListBox::CellBounds(int row, int column) const {
    if (column < 0 || column >= mColumnCount) return {};
    const std::vector<int> lefts = ColumnLefts();
    const int left = lefts[static_cast<size_t>(column)];
    // Rows above the top row get a negative top; nothing is clipped here.
    const int top = HeadingHeight() + (row - ScrollPosition()) * RowHeight();
    return {left, top, lefts[static_cast<size_t>(column) + 1] - left, RowHeight()};
}

void ListBox::InvalidateCell(int row, int column) {
    // A list that isn't on screen is drawn whole when it comes.
    if (!Viewport()->isVisible()) return;
    if (row < 0 && column < 0) {
        Viewport()->update();
        return;
    }
    QRect area;
    if (row < 0) {
        // A whole column: its x span from the top visible row, stretched from below the heading to
        // the bottom.
        area = CellBounds(ScrollPosition(), column);
        area.setTop(HeadingHeight());
        area.setBottom(InnerHeight());
    } else if (column < 0) {
        // A whole row: the union of its first and last cells spans every column.
        area = CellBounds(row, 0).united(CellBounds(row, mColumnCount - 1));
    } else {
        area = CellBounds(row, column);
    }
    Viewport()->update(area);
}

void ListBox::AcceptFileDrop(const QString& fileType) {
    // Only "any file or folder" is offered; the list filters nothing by type.
    if (fileType.compare(QLatin1String("special/any"), Qt::CaseInsensitive) != 0) return;
    mAcceptsFiles = true;
    Viewport()->setAcceptDrops(true);
}

bool ListBox::Active() const { return Widget() != nullptr && Widget()->isActiveWindow(); }

// --- input -----------------------------------------------------------------------

void ListBox::Press(int x, int y, bool second) {
    mDragCandidate = -1;
    // MouseDown goes first; a claimed press does nothing else, not even drag arming.
    mPressClaimed = Raise(OnMouseDown, x, y);
    if (mPressClaimed) return;
    if (y < HeadingHeight()) {
        const int column = ColumnFromXY(x, y);
        if (column >= 0) Raise(OnHeaderPressed, column);
        return;
    }
    const int row = RowFromXY(x, y);
    if (row < 0) {
        // A press below the rows clears the selection unless one is required, and raises Change
        // only if something was selected.
        if (!mRequiresSelection && SelCount() > 0) {
            SelectOnly(-1);
            RaiseChange();
        }
        return;
    }
    const bool multiple = mSelectionType == SelectionKind::Multiple;
    if (multiple && mEventModifiers.testFlag(Qt::ControlModifier)) {
        // Ctrl toggles the row and moves the anchor to it.
        mRows[static_cast<size_t>(row)].selected = !mRows[static_cast<size_t>(row)].selected;
        mAnchor = row;
        Viewport()->update();
    } else if (multiple && mEventModifiers.testFlag(Qt::ShiftModifier) && mAnchor >= 0) {
        // Shift selects the anchor-to-row range and clears the rest, keeping the anchor: anchor 3
        // and a click on 7 selects rows 3 to 7.
        const int from = std::min(mAnchor, row);
        const int to = std::max(mAnchor, row);
        for (int i = 0; i < ListCount(); ++i) mRows[static_cast<size_t>(i)].selected = i >= from && i <= to;
        Viewport()->update();
    } else {
        SelectOnly(row);
    }
    // Change is raised even when the press reselected the same row.
    RaiseChange();
    const int column = ColumnFromXY(x, y);
    if (column >= 0) {
        const QRect cell = CellBounds(row, column);
        // CellClick gets coordinates relative to the cell's top-left corner.
        Raise(OnCellClick, row, column, x - cell.left(), y - cell.top());
    }
    // The drag is armed only after the handlers ran, from the press point mouseMoveEvent measures
    // against.
    mDragCandidate = row;
    mPressAt = QPoint(x, y);
    // The row is checked again because the handlers may have removed rows.
    if (second && RowAt(row) != nullptr) Raise(OnDoubleClick);
}

void ListBox::ActivateRow(int row, Qt::KeyboardModifiers held) {
    if (RowAt(row) == nullptr) return;
    // An activation on a row that is already the sole selection raises no Change.
    if (ListIndex() != row || SelCount() != 1) {
        SetListIndex(row);
        // The selection's handler may have moved the rows on.
        if (!Selected(row)) return;
    }
    // Set right before DoubleClick, so its handlers read the keys that came with the activation.
    mEventModifiers = held;
    Raise(OnDoubleClick);
}

void ListBox::Navigate(int key) {
    const int count = ListCount();
    if (count == 0) return;
    const int current = ListIndex();
    // One row of overlap between pages: 5 visible rows give a page of 4, and never less than 1.
    const int page = std::max(VisibleRowCount() - 1, 1);
    int target = current;
    switch (key) {
    // With no selection, Up goes to the last row and Down to the first; Page Up goes to 0 and Page
    // Down to row 4 when the page is 4.
    case Qt::Key_Up: target = current < 0 ? count - 1 : std::max(current - 1, 0); break;
    case Qt::Key_Down: target = current < 0 ? 0 : std::min(current + 1, count - 1); break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = count - 1; break;
    case Qt::Key_PageUp: target = std::max(current - page, 0); break;
    case Qt::Key_PageDown: target = std::min(std::max(current, 0) + page, count - 1); break;
    default: return;
    }
    ScrollToRow(target);
    // A move that stays on the sole selected row, such as Down on the last row, only scrolls and
    // raises no Change.
    if (target == current && SelCount() == 1) return;
    SelectOnly(target);
    RaiseChange();
}

}  // namespace fw
