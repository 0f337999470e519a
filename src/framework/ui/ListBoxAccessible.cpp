// A list box as assistive technology sees it: a list whose items are its
// rows, each holding the button a subclass draws in it.
#include "framework/ui/Accessible.h"
#include "framework/ui/AccessibleParts.h"
#include "framework/ui/ListBox.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <map>
#include <utility>

namespace fw {

namespace {

constexpr int kRowItself = -1;
constexpr int kRowButton = 0;

}  // namespace

// A row (part kRowItself) or a row's button (kRowButton), at its index. The
// list lets go of its items the moment rows come or go, before anything is
// told of that change, so an item a reader holds never comes to stand for
// another row: the reader asks again.
class ListItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ListItemAccessible(QWidget* view, int row, int part) : mView(view), mRow(row), mPart(part) {}

    ListBox* List() const { return ListBox::OfWidget(mView); }

    bool isValid() const override {
        ListBox* list = List();
        if (list == nullptr || mRow >= list->ListCount()) return false;
        return mPart == kRowItself || list->AccessibleRowButton(mRow).present;
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return mView ? mView->window()->windowHandle() : nullptr;
    }

    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override {
        ListBox* list = List();
        if (list == nullptr || mPart != kRowItself) return 0;
        return list->AccessibleRowButton(mRow).present ? 1 : 0;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && childCount() > 0 && child == this->child(0) ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        QAccessibleInterface* button = childCount() > 0 ? child(0) : nullptr;
        return button != nullptr && button->rect().contains(x, y) ? button : nullptr;
    }

    QString text(QAccessible::Text t) const override {
        ListBox* list = List();
        if (list == nullptr || mRow >= list->ListCount()) return {};
        if (mPart == kRowButton) return t == QAccessible::Name ? list->AccessibleRowButton(mRow).name : QString();
        if (t == QAccessible::Name) return list->Cell(mRow, 0).split(QLatin1Char('\n')).join(QStringLiteral(", "));
        if (t != QAccessible::Description) return {};
        QStringList others;
        for (int column = 1; column < list->ColumnCount(); ++column) {
            const QString cell = list->Cell(mRow, column);
            if (!cell.isEmpty() && list->WidthActual(column) > 0) others << cell;
        }
        return others.join(QStringLiteral(", "));
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        ListBox* list = List();
        if (list == nullptr || mRow >= list->ListCount()) return {};
        const QRect bounds = Bounds(*list);
        return QRect(list->Viewport()->mapToGlobal(bounds.topLeft()), bounds.size());
    }
    QAccessible::Role role() const override {
        return mPart == kRowItself ? QAccessible::ListItem : QAccessible::PushButton;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        ListBox* list = List();
        if (list == nullptr || mRow >= list->ListCount()) {
            state.invalid = true;
            return state;
        }
        state.disabled = !list->Enabled();
        state.invisible = !list->Widget()->isVisible();
        state.offscreen = !list->Viewport()->rect().intersects(Bounds(*list));
        if (mPart == kRowItself) {
            state.selectable = true;
            state.selected = list->Selected(mRow);
            state.focusable = list->Widget()->focusPolicy() != Qt::NoFocus;
            state.focused = list->HasFocus() && list->ListIndex() == mRow;
        }
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    // A row's Press, its default action, opens it as a double-click does
    // (with no keys held), and its SetFocus makes it the selected row of the
    // list, which the focus reaches as by Tab, its ring showing; a button's
    // Press is its click. None acts while a modal window blocks the list's
    // window (AccessibleLater).
    QStringList actionNames() const override {
        if (mPart == kRowButton) return {pressAction()};
        return {pressAction(), setFocusAction()};
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& actionName) override {
        if (!actionNames().contains(actionName)) return;
        QPointer<QWidget> view = mView;
        const int row = mRow;
        const int part = mPart;
        const bool press = actionName == pressAction();
        AccessibleLater(mView, [view, row, part, press] {
            ListBox* list = ListBox::OfWidget(view);
            if (list == nullptr || row >= list->ListCount() || !list->Enabled()) return;
            if (part == kRowButton) {
                list->PressAccessibleRowButton(row);
            } else if (press) {
                list->ActivateRow(row, Qt::NoModifier);
            } else {
                list->SetKeyboardFocus();
                list->SetListIndex(row);
            }
        });
    }

private:
    QRect Bounds(ListBox& list) const {
        if (mPart == kRowButton) return list.AccessibleRowButton(mRow).bounds;
        return list.CellBounds(mRow, 0).united(list.CellBounds(mRow, list.ColumnCount() - 1));
    }

    QPointer<QWidget> mView;
    int mRow;
    int mPart;
};

// The list itself: where it is, shown, enabled and focus are its widget's;
// its children are its rows, made as a reader asks for them.
class ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(QWidget* view) : QAccessibleWidget(view, QAccessible::List) {
        if (ListBox* list = List()) list->mAccessible = this;
    }
    ~ListAccessible() override {
        if (ListBox* list = List(); list != nullptr && list->mAccessible == this) list->mAccessible = nullptr;
        Forget();
    }

    ListBox* List() const { return ListBox::OfWidget(object()); }

    // The account of a row or of a row's button, made once and kept until
    // the rows change.
    QAccessibleInterface* Item(int row, int part) const {
        const auto key = std::make_pair(row, part);
        if (auto found = mItems.find(key); found != mItems.end()) {
            return QAccessible::accessibleInterface(found->second);
        }
        auto* item = new ListItemAccessible(widget(), row, part);
        mItems[key] = QAccessible::registerAccessibleInterface(item);
        return item;
    }
    void Forget() {
        for (const auto& [key, id] : mItems) QAccessible::deleteAccessibleInterface(id);
        mItems.clear();
    }

    int childCount() const override {
        const ListBox* list = List();
        return list != nullptr ? list->ListCount() : 0;
    }
    QAccessibleInterface* child(int index) const override {
        return index >= 0 && index < childCount() ? Item(index, kRowItself) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (const auto& [key, id] : mItems) {
            if (key.second == kRowItself && QAccessible::accessibleInterface(id) == child) {
                return key.first < childCount() ? key.first : -1;
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const ListBox* list = List();
        if (list == nullptr) return nullptr;
        const QPoint at = list->Viewport()->mapFromGlobal(QPoint(x, y));
        const int row = list->RowFromXY(at.x(), at.y());
        if (row < 0) return nullptr;
        QAccessibleInterface* item = Item(row, kRowItself);
        QAccessibleInterface* inside = item->childAt(x, y);
        return inside != nullptr ? inside : item;
    }
    QAccessibleInterface* focusChild() const override {
        const ListBox* list = List();
        if (list == nullptr || !list->HasFocus() || list->ListIndex() < 0) return nullptr;
        return Item(list->ListIndex(), kRowItself);
    }

    QString text(QAccessible::Text t) const override {
        const ListBox* list = List();
        if (list == nullptr || t != QAccessible::Name) return QAccessibleWidget::text(t);
        return AccessibleNameOf(*list, list->HasHeading() ? list->Heading(0) : QString());
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const ListBox* list = List();
        if (list != nullptr) state.multiSelectable = list->SelectionType() == ListBox::SelectionKind::Multiple;
        return state;
    }

    // A reader's SetFocus on the list brings the focus as the keyboard does,
    // the ring round its frame, as on one of its rows.
    void doAction(const QString& actionName) override {
        if (actionName == setFocusAction() && actionNames().contains(actionName)) {
            FocusForTheKeyboardLater(widget());
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }

private:
    mutable std::map<std::pair<int, int>, QAccessible::Id> mItems;
};

QAccessibleInterface* ListItemAccessible::parent() const {
    auto* list = dynamic_cast<ListAccessible*>(QAccessible::queryAccessibleInterface(mView.data()));
    if (list == nullptr || mPart == kRowItself) return list;
    return list->Item(mRow, kRowItself);
}

QAccessibleInterface* ListItemAccessible::child(int index) const {
    if (index != 0 || childCount() == 0) return nullptr;
    auto* list = dynamic_cast<ListAccessible*>(QAccessible::queryAccessibleInterface(mView.data()));
    return list != nullptr ? list->Item(mRow, kRowButton) : nullptr;
}

QAccessibleInterface* ListBox::MakeAccessible(QObject* widget) {
    return OfWidget(widget) != nullptr ? new ListAccessible(static_cast<QWidget*>(widget)) : nullptr;
}

ListBox::RowButton ListBox::AccessibleRowButton(int) { return {}; }

void ListBox::PressAccessibleRowButton(int) {}

// The items go at once: a change of the selection told in the same turn (a
// removal's) must not be told of an item the reader knew as another row.
void ListBox::RowsCameOrWent() {
    RowsChanged();
    if (mAccessible != nullptr) mAccessible->Forget();
    AnnounceRows();
}

// Told once per turn of the event loop, however many rows came or went (a
// fill of thousands), and also when as many came as went.
void ListBox::AnnounceRows() {
    if (!AccessibilityListening() || mRowsAnnouncePending || Widget() == nullptr) return;
    mRowsAnnouncePending = true;
    QMetaObject::invokeMethod(
        Widget(),
        [this] {
            mRowsAnnouncePending = false;
            QAccessibleEvent event(Widget(), QAccessible::ObjectReorder);
            TellAccessibility(event);
        },
        Qt::QueuedConnection);
}

// The row selected before is kept also while no reader listens, so the
// first change a reader hears of says which row lost the selection.
void ListBox::AnnounceSelection() {
    const int before = std::exchange(mAnnouncedRow, ListIndex());
    const int now = mAnnouncedRow;
    if (!AccessibilityListening() || Widget() == nullptr) return;
    auto* list = dynamic_cast<ListAccessible*>(QAccessible::queryAccessibleInterface(Widget()));
    if (list == nullptr) return;
    if (before != now && RowAt(before) != nullptr) {
        QAccessibleEvent left(list->Item(before, kRowItself), QAccessible::SelectionRemove);
        TellAccessibility(left);
    }
    if (now < 0) return;
    QAccessibleInterface* row = list->Item(now, kRowItself);
    QAccessibleEvent chosen(row, QAccessible::Selection);
    TellAccessibility(chosen);
    if (HasFocus()) {
        QAccessibleEvent focus(row, QAccessible::Focus);
        TellAccessibility(focus);
    }
}

}  // namespace fw
