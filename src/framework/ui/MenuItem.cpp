/*
 * Builds the menu tree on Qt: each item owns a QAction, and gets an owned QMenu with its first
 * child, which RebuildMenu refills after each insert or removal. Each action carries a pointer
 * back to its item for OfAction. Triggering an action runs PerformMenuCommand, and opening a menu
 * runs the enabling pass from the tree's root. Shortcut texts are read as modifier words followed
 * by one key.
 */
#include "framework/ui/MenuItem.h"

#include "framework/core/Application.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Text.h"
#include "framework/ui/MenuDispatch.h"
#include "framework/ui/Window.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QVariant>

#include <algorithm>

namespace fw {

namespace {

struct ModifierWord {
    const char* word;
    Qt::KeyboardModifier modifier;
};

// Longer words first, so "Command" is not read as "Cmd" plus "mand".
const ModifierWord kModifierWords[] = {
    {"Command", Qt::ControlModifier}, {"Cmd", Qt::ControlModifier},   {"Option", Qt::AltModifier},
    {"Opt", Qt::AltModifier},         {"Alt", Qt::AltModifier},       {"Control", Qt::MetaModifier},
    {"Ctrl", Qt::MetaModifier},       {"Shift", Qt::ShiftModifier},
};

QKeySequence ParseShortcut(const QString& text) {
    QString rest = text.trimmed();
    if (rest.isEmpty()) return {};
    Qt::KeyboardModifiers modifiers;
    bool found = true;
    // Words are read until none matches: "Option+Command1" takes Option, then Command, and leaves
    // "1" as the key.
    while (found && !rest.isEmpty()) {
        found = false;
        for (const ModifierWord& entry : kModifierWords) {
            const QLatin1String word(entry.word);
            // The size test never takes a word that is all that is left, so "Shift+" reads as
            // Shift with the key "+".
            if (rest.size() > word.size() && rest.startsWith(word, Qt::CaseInsensitive)) {
                modifiers |= entry.modifier;
                rest = rest.mid(word.size());
                // A lone '+' is kept as the key: "Cmd++" is Command with "+".
                if (rest.startsWith(QLatin1Char('+')) && rest.size() > 1) rest = rest.mid(1);
                found = true;
                break;
            }
        }
    }
    // A number of two or more digits (the tenth window of a window list)
    // has no key of its own: the item keeps its text and gets no shortcut.
    bool allDigits = !rest.isEmpty();
    for (const QChar c : rest) allDigits = allDigits && c.isDigit();
    if (allDigits && rest.size() > 1) return {};
    int key = 0;
    // A one-character key is upper-cased, so "Cmd+r" and "Cmd+R" are the same; a longer rest goes
    // to Qt's portable key names, as "F5".
    if (rest.size() == 1) {
        const QChar c = rest.at(0).toUpper();
        key = c.unicode();  // Qt's keys for printable ASCII are their upper-case codes
    } else {
        const QKeySequence named = QKeySequence::fromString(rest, QKeySequence::PortableText);
        // Only a name that reads as exactly one key is taken; otherwise key stays 0 and the text
        // is rejected below.
        if (named.count() == 1) key = named[0].key();
    }
    if (key == 0 || key == Qt::Key_unknown)
        throw InvalidArgumentException(QStringLiteral("Unreadable keyboard shortcut \"%1\"").arg(text));
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

const char* const kMenuItemProperty = "fwMenuItem";

// Doubles each '&', so "Save & Quit" becomes "Save && Quit", which Qt shows with one ampersand and
// no access key.
QString Escaped(const QString& text) {
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
}

}  // namespace

// The connection's context is the action, so it ends when the destructor deletes the action; a
// command's exception is reported rather than left to Qt's signal dispatch.
MenuItem::MenuItem() : mAction(new QAction()) {
    mAction->setProperty(kMenuItemProperty, QVariant::fromValue(static_cast<void*>(this)));
    QObject::connect(mAction, &QAction::triggered, mAction, [this] {
        try {
            PerformMenuCommand(*this);
        } catch (...) {
            Application::ReportUnhandledException(std::current_exception());
        }
    });
}

MenuItem::MenuItem(const QString& text, const QString& shortcut) : MenuItem() {
    SetText(text);
    if (!shortcut.isEmpty()) SetShortcut(shortcut);
}

MenuItem::MenuItem(const QString& name, const QString& text, const QString& shortcut) : MenuItem(text, shortcut) {
    mName = name;
}

MenuItem::~MenuItem() {
    // A reader asking while the menu and the action go finds no item.
    mAction->setProperty(kMenuItemProperty, QVariant());
    // Children may live on through other shared pointers; clearing their parent lets them be
    // inserted elsewhere, since Insert refuses an item that has one.
    for (const MenuItemPtr& child : mChildren) child->mParent = nullptr;
    delete mMenu;
    delete mAction;
}

MenuItem* MenuItem::OfAction(const QObject* action) {
    if (action == nullptr) return nullptr;
    const QVariant value = action->property(kMenuItemProperty);
    // A missing or cleared property gives nullptr.
    return value.isValid() ? static_cast<MenuItem*>(value.value<void*>()) : nullptr;
}

void MenuItem::SetText(const QString& text) { SetTextWithAccessKey(Escaped(text)); }

void MenuItem::SetTextWithAccessKey(const QString& text) {
    // mText, without the marks, serves Text and IsSeparator; a "-" turns the action into a
    // separator with no text.
    mText = WithoutAccessKey(text);
    mAction->setSeparator(IsSeparator());
    mAction->setText(IsSeparator() ? QString() : text);
}

void MenuItem::SetShortcut(const QString& shortcut) {
    // Parsing first means a text that throws leaves both the action's shortcut and mShortcut
    // unchanged.
    mAction->setShortcut(ParseShortcut(shortcut));
    mShortcut = shortcut;
}

void MenuItem::SetCommandKey(const QString& key) {
    // An empty key clears the shortcut; parsed, "Cmd+" would read as Command with the key "+".
    if (key.isEmpty()) {
        mAction->setShortcut(QKeySequence());
        mShortcut.clear();
        return;
    }
    SetShortcut(QStringLiteral("Cmd+") + key);
}

bool MenuItem::Enabled() const { return mAction->isEnabled(); }

void MenuItem::SetEnabled(bool enabled) { mAction->setEnabled(enabled); }

bool MenuItem::Checked() const { return mAction->isChecked(); }

void MenuItem::SetChecked(bool checked) {
    // Checking makes the action checkable, as Qt ignores setChecked on one that isn't; unchecking
    // leaves it checkable.
    if (checked) mAction->setCheckable(true);
    mAction->setChecked(checked);
}

bool MenuItem::Visible() const { return mAction->isVisible(); }

void MenuItem::SetVisible(bool visible) { mAction->setVisible(visible); }

MenuItem* MenuItem::Item(int index) const { return ItemPtr(index).get(); }

MenuItemPtr MenuItem::ItemPtr(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return mChildren[static_cast<std::size_t>(index)];
}

int MenuItem::IndexOf(const MenuItem* item) const {
    for (int i = 0; i < Count(); ++i) {
        if (mChildren[static_cast<std::size_t>(i)].get() == item) return i;
    }
    return -1;
}

MenuItem* MenuItem::Child(const QString& name) const {
    for (const MenuItemPtr& child : mChildren) {
        if (TextEquals(child->mName, name)) return child.get();
    }
    return nullptr;
}

MenuItem* MenuItem::Find(const QString& name) const {
    for (const MenuItemPtr& child : mChildren) {
        // Depth first: a child is tested before its own children, and the whole subtree of one
        // child before the next.
        if (TextEquals(child->mName, name)) return child.get();
        if (MenuItem* found = child->Find(name)) return found;
    }
    return nullptr;
}

void MenuItem::Append(MenuItemPtr item) { Insert(Count(), std::move(item)); }

void MenuItem::Insert(int index, MenuItemPtr item) {
    if (!item) throw NilObjectException(QStringLiteral("A nil menu item cannot be added"));
    // An item has at most one parent; it must be removed from its menu before it is added to
    // another.
    if (item.get() == this || item->mParent != nullptr)
        throw InvalidArgumentException(QStringLiteral("The menu item belongs to a menu already"));
    // An out-of-range index is clamped: -1 inserts first, anything past Count appends.
    index = std::clamp(index, 0, Count());
    item->mParent = this;
    mChildren.insert(mChildren.begin() + index, std::move(item));
    EnsureMenu();
    RebuildMenu();
}

void MenuItem::Remove(int index) {
    if (index < 0 || index >= Count()) throw OutOfBoundsException(QStringLiteral("No menu item at that index"));
    // Held in a local, so the child outlives the erase even when the vector held its last
    // reference.
    MenuItemPtr removed = mChildren[static_cast<std::size_t>(index)];
    mChildren.erase(mChildren.begin() + index);
    removed->mParent = nullptr;
    RebuildMenu();
}

void MenuItem::Remove(const MenuItem* item) {
    const int index = IndexOf(item);
    if (index >= 0) Remove(index);
}

void MenuItem::EnsureMenu() {
    if (mMenu != nullptr) return;
    mMenu = new QMenu();
    mAction->setMenu(mMenu);
    // Walks to the root, so opening any submenu re-enables the whole tree.
    QObject::connect(mMenu, &QMenu::aboutToShow, mMenu, [this] {
        MenuItem* root = this;
        while (root->mParent != nullptr) root = root->mParent;
        try {
            RunEnablingPass(*root);
        } catch (...) {
            Application::ReportUnhandledException(std::current_exception());
        }
    });
}

void MenuItem::RebuildMenu() {
    if (mMenu != nullptr) {
        mMenu->clear();
        // Re-adding every child's action keeps the menu in the order of mChildren; the submenu
        // stays after its last child goes.
        for (const MenuItemPtr& child : mChildren) mMenu->addAction(child->mAction);
    }
    ChildrenChanged();
}

bool MenuItem::Choose() { return PerformMenuCommand(*this); }

// Reached only after Action and every named handler declined; with no application instance nothing
// quits and the command stays unhandled.
bool QuitMenuItem::Unhandled() {
    Application* app = Application::Instance();
    if (app == nullptr) return false;
    app->Quit();
    return true;
}

bool CloseMenuItem::Action() {
    Window* window = CommandWindow();
    // Returning false for a window with a handler of this item's name passes the command on to
    // that handler; with no window it goes on to the application.
    if (window == nullptr || window->HasMenuHandler(Name())) return false;
    window->Close();
    return true;
}

}  // namespace fw
