#pragma once

#include <QString>

#include <memory>
#include <vector>

class QAccessibleInterface;
class QAction;
class QMenu;
class QObject;

namespace fw {

class MenuItem;
using MenuItemPtr = std::shared_ptr<MenuItem>;

// A menu item; an item with children is a menu. The text "-" makes a
// separator. Items are shared by pointer and compared by identity.
//
// Shortcut texts name modifiers before the key: "Cmd+R", "Control+Command+Z",
// "Option+Command1", "Shift+Cmd+?". Command (Cmd) is Ctrl, Option (Opt) is
// Alt, Control is Meta.
//
// Enabling: before a menu opens and before a shortcut fires, and from the
// event loop when the front window or the focus changes or a window asks
// (MenuBar::UpdateEnablingLater), every item of the bar is disabled, except
// those with AutoEnable; then each item's EnableMenu runs, then the
// EnableMenuItems of the focused control, the front window and the
// application. A chosen item first raises its own Action; when that
// returns false the command goes by the item's name to the handlers of the
// focused control, the front window and the application (MenuDispatch).
class MenuItem : public std::enable_shared_from_this<MenuItem> {
public:
    MenuItem();
    explicit MenuItem(const QString& text, const QString& shortcut = QString());
    MenuItem(const QString& name, const QString& text, const QString& shortcut);
    virtual ~MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    QString Name() const { return mName; }
    void SetName(const QString& name) { mName = name; }
    // The text as shown, without an access key's mark.
    QString Text() const { return mText; }
    // Shown as it stands ("&" included).
    void SetText(const QString& text);
    // A text in Qt's form with an access key: "&File" shows "File" with its F
    // underlined, and Alt+F opens the menu from the bar; "&&" is an ampersand.
    void SetTextWithAccessKey(const QString& text);
    bool IsSeparator() const { return mText == QLatin1String("-"); }

    QString Shortcut() const { return mShortcut; }
    // A key of two or more digits gives no shortcut; throws
    // InvalidArgumentException for a text it cannot read.
    void SetShortcut(const QString& shortcut);
    // The one-key form: "M" is Command-M.
    void SetCommandKey(const QString& key);

    bool AutoEnable() const { return mAutoEnable; }
    void SetAutoEnable(bool on) { mAutoEnable = on; }
    bool Enabled() const;
    void SetEnabled(bool enabled);
    void Enable() { SetEnabled(true); }
    bool Checked() const;
    void SetChecked(bool checked);
    bool Visible() const;
    void SetVisible(bool visible);

    MenuItem* Parent() const { return mParent; }
    int Count() const { return static_cast<int>(mChildren.size()); }
    // nullptr when out of range.
    MenuItem* Item(int index) const;
    MenuItemPtr ItemPtr(int index) const;
    int IndexOf(const MenuItem* item) const;
    // The first direct child of that name (ASCII case ignored), or nullptr.
    MenuItem* Child(const QString& name) const;
    // The first item of that name anywhere below this one, or nullptr.
    MenuItem* Find(const QString& name) const;

    void Append(MenuItemPtr item);
    void Insert(int index, MenuItemPtr item);
    void Remove(int index);
    void Remove(const MenuItem* item);

    QAction* QtAction() const { return mAction; }
    // The submenu, made when the first child is added.
    QMenu* Menu() const { return mMenu; }
    // The item whose QAction that is, or nullptr (an action of Qt's own, in
    // a file dialog say).
    static MenuItem* OfAction(const QObject* action);
    // What assistive technology is told of the item's QAction
    // (MenuItemAccessible.cpp): nullptr for an action that is no item's.
    static QAccessibleInterface* MakeAccessible(QObject* action);

    // Runs the command of this item as choosing it does.
    bool Choose();

    // Whether its shortcut works in every window of the program, also in one
    // that shows no menu bar (a dialog, About): an item whose command acts on
    // whatever window is in front, as Quit and Close do.
    virtual bool InEveryWindow() const { return false; }

protected:
    friend class MenuBar;
    friend bool PerformMenuCommand(MenuItem& item);
    friend void RunEnablingPass(MenuItem& root);

    // The enabling pass reaches this item.
    virtual void EnableMenu() {}
    // The item was chosen; true when handled (the command goes no further).
    virtual bool Action() { return false; }
    // Nobody handled the command (the quit item quits here).
    virtual bool Unhandled() { return false; }

    // The root's children changed (the bar mirrors them).
    virtual void ChildrenChanged() {}

private:
    void EnsureMenu();
    void RebuildMenu();

    QString mName;
    QString mText;
    QString mShortcut;
    bool mAutoEnable = true;
    MenuItem* mParent = nullptr;
    std::vector<MenuItemPtr> mChildren;
    QAction* mAction = nullptr;  // owned
    QMenu* mMenu = nullptr;      // owned
};

// The item that quits: the application's Quit when no handler took the command.
class QuitMenuItem : public MenuItem {
public:
    using MenuItem::MenuItem;
    bool InEveryWindow() const override { return true; }

protected:
    bool Unhandled() override;
};

// The item that closes the window in front. A window with a handler of the
// item's name closes its own way (the main window quits, a window of the
// Window menu closes itself); any other window (a dialog, About) closes as
// the close button of its title bar closes it.
class CloseMenuItem : public MenuItem {
public:
    using MenuItem::MenuItem;
    bool InEveryWindow() const override { return true; }

protected:
    bool Action() override;
};

}  // namespace fw
