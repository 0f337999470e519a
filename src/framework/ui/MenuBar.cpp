#include "framework/ui/MenuBar.h"

#include "framework/core/Application.h"
#include "framework/ui/MenuDispatch.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWindow>

#include <algorithm>

namespace fw {

namespace {

std::shared_ptr<MenuBar>& CurrentBar() {
    static std::shared_ptr<MenuBar> bar;
    return bar;
}

// Visits every item below root, depth first, until visit answers true.
template <typename Visit>
bool AnyDescendant(const MenuItem& root, const Visit& visit) {
    for (int i = 0; i < root.Count(); ++i) {
        const MenuItem& item = *root.Item(i);
        if (visit(item) || AnyDescendant(item, visit)) return true;
    }
    return false;
}

bool IsShortcutOf(const MenuItem& root, const QKeySequence& pressed) {
    return AnyDescendant(root, [&](const MenuItem& item) {
        const QKeySequence shortcut = item.QtAction()->shortcut();
        return !shortcut.isEmpty() && shortcut.matches(pressed) == QKeySequence::ExactMatch;
    });
}

// The bar that last took the keyboard and the widget it took it from. Qt's
// bar takes the focus from that widget with the menu bar's focus reason as it
// takes the keyboard, and gives it back to it with the same reason.
struct KeyboardTaking {
    QPointer<QMenuBar> bar;
    QPointer<QWidget> from;
};
KeyboardTaking& LastTaking() {
    static KeyboardTaking taking;
    return taking;
}

// Keeps the items' enabled states as a click would find them. Qt looks at an
// action's enabled state before it fires its shortcut, so the enabling pass
// has to run before Qt asks: at the shortcut override, which comes before the
// shortcut map is consulted. A reader is told an item's state without opening
// its menu, so the pass also runs whenever the front window or its focused
// control changes, and when a window asks (UpdateEnablingLater): from the
// event loop, once per turn, as a reader's question never waits on what the
// handlers ask of the disk. The control the pass asks while a bar holds the
// keyboard is the one the bar took it from, which it notes too.
class Enabler : public QObject {
public:
    explicit Enabler(QApplication* app) : QObject(app) {
        QObject::connect(app, &QApplication::focusChanged, this, [this] { Later(); });
        QObject::connect(app, &QGuiApplication::focusWindowChanged, this, [this] { Later(); });
        app->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() == Qt::MenuBarFocusReason) {
            // The focus has gone on already: to a bar taking the keyboard, or
            // from one giving it back. Qt tells the style of it too, and the
            // bar takes it again from the menu it opened, but gives it back
            // to neither.
            auto* from = qobject_cast<QWidget*>(watched);
            auto* bar = qobject_cast<QMenuBar*>(QApplication::focusWidget());
            if (bar != nullptr && from != nullptr && from != bar && from->window()->windowType() != Qt::Popup)
                LastTaking() = {bar, from};
            return false;
        }
        if (event->type() != QEvent::ShortcutOverride) return QObject::eventFilter(watched, event);
        MenuBar* bar = MenuBar::Current();
        if (bar == nullptr) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const bool commandLike = (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
        if (commandLike || IsShortcutOf(*bar, QKeySequence(QKeyCombination(modifiers, Qt::Key(key->key())))))
            bar->UpdateEnabling();
        return false;
    }

    void Later() {
        if (mPending) return;
        mPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                mPending = false;
                if (MenuBar* bar = MenuBar::Current()) bar->UpdateEnabling();
            },
            Qt::QueuedConnection);
    }

private:
    bool mPending = false;
};

QPointer<Enabler>& InstalledEnabler() {
    static QPointer<Enabler> enabler;
    return enabler;
}

void InstallEnabler() {
    QPointer<Enabler>& enabler = InstalledEnabler();
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (enabler || app == nullptr) return;
    enabler = new Enabler(app);
}

}  // namespace

MenuBar::MenuBar() = default;

MenuBar::~MenuBar() {
    for (const QPointer<QMenuBar>& bar : mBars) {
        if (bar) bar->clear();
    }
}

MenuBar* MenuBar::Current() { return CurrentBar().get(); }

void MenuBar::SetCurrent(std::shared_ptr<MenuBar> bar) {
    CurrentBar() = std::move(bar);
    InstallEnabler();
}

void MenuBar::UpdateEnablingLater() {
    if (const QPointer<Enabler>& enabler = InstalledEnabler()) enabler->Later();
}

QMenuBar* MenuBar::CreateQMenuBar(QWidget* parent) {
    auto* bar = new QMenuBar(parent);
    bar->setNativeMenuBar(false);
    mBars.emplace_back(bar);
    Fill(bar);
    return bar;
}

void MenuBar::AddEveryWindowShortcuts(QWidget* window) const {
    AnyDescendant(*this, [window](const MenuItem& item) {
        if (item.InEveryWindow() && !item.QtAction()->shortcut().isEmpty()) window->addAction(item.QtAction());
        return false;
    });
}

void MenuBar::UpdateEnabling() {
    try {
        RunEnablingPass(*this);
    } catch (...) {
        Application::ReportUnhandledException(std::current_exception());
    }
}

QWidget* MenuBar::KeyboardTakenFrom(const QMenuBar* bar) {
    const KeyboardTaking& taking = LastTaking();
    return bar != nullptr && taking.bar == bar ? taking.from.data() : nullptr;
}

std::vector<QMenuBar*> MenuBar::QMenuBars() const {
    std::vector<QMenuBar*> bars;
    for (const QPointer<QMenuBar>& bar : mBars) {
        if (bar) bars.push_back(bar);
    }
    return bars;
}

void MenuBar::ChildrenChanged() {
    mBars.erase(std::remove_if(mBars.begin(), mBars.end(), [](const auto& bar) { return bar.isNull(); }),
                mBars.end());
    for (const QPointer<QMenuBar>& bar : mBars) Fill(bar);
}

void MenuBar::Fill(QMenuBar* bar) {
    bar->clear();
    for (int i = 0; i < Count(); ++i) {
        MenuItem* menu = Item(i);
        // A menu shows in the bar even before it has items.
        if (menu->Menu() == nullptr) {
            menu->EnsureMenu();
        }
        bar->addAction(menu->QtAction());
    }
}

}  // namespace fw
