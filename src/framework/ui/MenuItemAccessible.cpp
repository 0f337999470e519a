// A menu item of the program as assistive technology sees it. Qt's own
// account of a menu item triggers its action inside the reader's request,
// behind a modal window as well, and keeps the menu bar it was first found in
// for good, while a menu's action sits in the bar of every document window,
// windows that come and go. This one finds where the item shows at every
// question, and acts from the event loop only where a click could.
#include "framework/core/Application.h"
#include "framework/ui/AccessibleParts.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/MenuDispatch.h"
#include "framework/ui/MenuItem.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWindow>

#include <utility>
#include <vector>

namespace fw {

namespace {

// The menu of the bar the item is in or under (the item itself for a menu of
// the bar), and the bar; nullptr for both when the item is in no bar.
std::pair<const MenuItem*, const MenuBar*> MenuOfBar(const MenuItem& item) {
    const MenuItem* menu = &item;
    while (menu->Parent() != nullptr && menu->Parent()->Parent() != nullptr) menu = menu->Parent();
    const auto* bar = dynamic_cast<const MenuBar*>(menu->Parent());
    if (bar == nullptr) return {nullptr, nullptr};
    return {menu, bar};
}

// The QMenuBars that show the item's menu now: those of the document windows
// that are there and shown.
std::vector<QMenuBar*> BarsShowing(const MenuItem& item) {
    std::vector<QMenuBar*> showing;
    const auto [menu, bar] = MenuOfBar(item);
    if (bar == nullptr) return showing;
    for (QMenuBar* shown : bar->QMenuBars()) {
        if (shown->isVisible() && shown->actions().contains(menu->QtAction())) showing.push_back(shown);
    }
    return showing;
}

// Whether a click could reach the item now: its menu is open on the screen
// in a window no modal window blocks, or the bar of some such window shows
// the menu it is in. A window-modal dialog blocks its own window only, so a
// second document window (the preferences) still opens the menus.
bool ClickCouldReachItem(const MenuItem& item) {
    if (item.Parent() == nullptr) return false;
    if (QMenu* open = item.Parent()->Menu(); open != nullptr && open->isVisible() && ClickCouldReach(open)) return true;
    for (QMenuBar* bar : BarsShowing(item)) {
        if (ClickCouldReach(bar)) return true;
    }
    return false;
}

// What a mouse that opens the menu finds: the enabling pass has run, and the
// item and every menu above it are there and enabled.
bool EnabledOnceOpened(MenuItem& item) {
    MenuItem* root = &item;
    while (root->Parent() != nullptr) root = root->Parent();
    Application::Guard([root] { RunEnablingPass(*root); });
    for (const MenuItem* step = &item; step != root; step = step->Parent()) {
        if (!step->Enabled() || !step->Visible()) return false;
    }
    return true;
}

// The widget the item shows in, asked afresh each time: the menu that holds
// it, or for a menu of the bar the QMenuBar of the active window, else of a
// shown window, else any that holds it.
QWidget* OwnerOf(const MenuItem& item) {
    if (item.Parent() == nullptr) return nullptr;
    const auto* bar = dynamic_cast<const MenuBar*>(item.Parent());
    if (bar == nullptr) return item.Parent()->Menu();
    const std::vector<QMenuBar*> shown = BarsShowing(item);
    for (QMenuBar* qtBar : shown) {
        if (qtBar->window() == QApplication::activeWindow()) return qtBar;
    }
    if (!shown.empty()) return shown.front();
    for (QMenuBar* qtBar : bar->QMenuBars()) {
        if (qtBar->actions().contains(item.QtAction())) return qtBar;
    }
    return nullptr;
}

// As a click on the menu's title: opens it, or closes it when open. A menu of
// the bar opens in the bar of a window the click could reach, the active
// one's when it can.
void ShowMenu(const MenuItem& item) {
    QMenu* menu = item.Menu();
    if (menu == nullptr) return;
    if (menu->isVisible()) {
        menu->hide();
        return;
    }
    if (auto* holder = qobject_cast<QMenu*>(OwnerOf(item)); holder != nullptr && holder->isVisible()) {
        holder->setActiveAction(item.QtAction());
        return;
    }
    if (dynamic_cast<const MenuBar*>(item.Parent()) == nullptr) return;
    QMenuBar* chosen = nullptr;
    for (QMenuBar* bar : BarsShowing(item)) {
        if (!ClickCouldReach(bar)) continue;
        if (chosen == nullptr || bar->window() == QApplication::activeWindow()) chosen = bar;
    }
    if (chosen != nullptr) chosen->setActiveAction(item.QtAction());
}

class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit MenuItemAccessible(QAction* action) : mAction(action) {}

    MenuItem* Item() const { return MenuItem::OfAction(mAction); }

    QWidget* Owner() const {
        const MenuItem* item = Item();
        return item != nullptr ? OwnerOf(*item) : nullptr;
    }

    bool isValid() const override { return Item() != nullptr; }
    QObject* object() const override { return mAction; }
    QWindow* window() const override {
        QWidget* owner = Owner();
        return owner != nullptr ? owner->window()->windowHandle() : nullptr;
    }

    QAccessibleInterface* parent() const override {
        QWidget* owner = Owner();
        return QAccessible::queryAccessibleInterface(owner != nullptr ? static_cast<QObject*>(owner) : qApp);
    }
    // A menu holds its menu.
    int childCount() const override { return Item() != nullptr && Item()->Menu() != nullptr ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && childCount() > 0 ? QAccessible::queryAccessibleInterface(Item()->Menu()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && childCount() > 0 && child->object() == Item()->Menu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        QAccessibleInterface* menu = child(0);
        return menu != nullptr && menu->rect().contains(x, y) ? menu : nullptr;
    }

    QString text(QAccessible::Text t) const override {
        const MenuItem* item = Item();
        if (item == nullptr || item->IsSeparator()) return {};
        if (t == QAccessible::Name) return item->Text();
        if (t != QAccessible::Accelerator) return {};
        const QKeySequence key =
            mAction->shortcut().isEmpty() ? QKeySequence::mnemonic(mAction->text()) : mAction->shortcut();
        return key.toString(QKeySequence::NativeText);
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        QWidget* owner = Owner();
        QRect bounds;
        if (auto* bar = qobject_cast<QMenuBar*>(owner)) bounds = bar->actionGeometry(mAction);
        if (auto* menu = qobject_cast<QMenu*>(owner)) bounds = menu->actionGeometry(mAction);
        return bounds.isNull() ? bounds : bounds.translated(owner->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override {
        const MenuItem* item = Item();
        return item != nullptr && item->IsSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        const MenuItem* item = Item();
        if (item == nullptr) {
            state.invalid = true;
            return state;
        }
        QWidget* owner = Owner();
        state.invisible = owner == nullptr || !owner->isVisible() || !item->Visible();
        state.disabled = item->IsSeparator() || !item->Enabled();
        state.checkable = mAction->isCheckable();
        state.checked = item->Checked();
        if (auto* bar = qobject_cast<QMenuBar*>(owner)) state.focused = bar->activeAction() == mAction;
        if (auto* menu = qobject_cast<QMenu*>(owner)) state.focused = menu->activeAction() == mAction;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    // A menu opens (ShowMenu), an item is chosen (Press).
    QStringList actionNames() const override {
        const MenuItem* item = Item();
        if (item == nullptr || item->IsSeparator()) return {};
        return {item->Menu() != nullptr ? showMenuAction() : pressAction()};
    }
    QStringList keyBindingsForAction(const QString& actionName) const override {
        if (actionName != pressAction() || mAction->shortcut().isEmpty()) return {};
        return {mAction->shortcut().toString(QKeySequence::NativeText)};
    }

    void doAction(const QString& actionName) override {
        if (!actionNames().contains(actionName)) return;
        QPointer<QAction> action = mAction;
        const auto reachable = [action] {
            const MenuItem* item = MenuItem::OfAction(action);
            return item != nullptr && ClickCouldReachItem(*item);
        };
        if (actionName == pressAction()) {
            AccessibleLater(mAction, reachable, [action] {
                MenuItem* item = MenuItem::OfAction(action);
                if (item != nullptr && EnabledOnceOpened(*item)) action->trigger();
            });
        } else {
            AccessibleLater(mAction, reachable, [action] {
                if (const MenuItem* item = MenuItem::OfAction(action)) ShowMenu(*item);
            });
        }
    }

private:
    QPointer<QAction> mAction;
};

}  // namespace

QAccessibleInterface* MenuItem::MakeAccessible(QObject* action) {
    auto* qtAction = qobject_cast<QAction*>(action);
    return qtAction != nullptr && OfAction(qtAction) != nullptr ? new MenuItemAccessible(qtAction) : nullptr;
}

}  // namespace fw
