#include "framework/ui/Keyboard.h"

#include "framework/core/Clock.h"
#include "framework/ui/ListBox.h"
#include "framework/ui/Testing.h"
#include "platform/KeysOfClosedWindows.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <optional>
#include <unordered_map>
#include <utility>

namespace fw {

namespace {

// Keys that move (the focus, a cursor, the selection) go on moving while
// they are held, wherever they are.
bool Moves(const QKeyEvent& press) {
    switch (press.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

// A character a field would take as text: Ctrl or Meta make a command of it.
bool Printable(const QKeyEvent& press) {
    if ((press.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) != 0) return false;
    const QString text = press.text();
    return !text.isEmpty() && text.at(0).isPrint();
}

// Whether the widget types the key itself, so that holding it repeats it: a
// field its characters, Backspace and Delete, an editor of several lines
// Return and Enter too; a list that selects rows by a name typed at it (the
// item list, a file dialog's lists of files and places) the characters of
// the name, but Space, which presses the selected row's button or chooses
// the current file.
bool Types(const QWidget* widget, const QKeyEvent& press) {
    const int key = press.key();
    const bool edits = Printable(press) || key == Qt::Key_Backspace || key == Qt::Key_Delete;
    const bool breaksLine = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        return !edit->isReadOnly() && (edits || breaksLine);
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget)) return !edit->isReadOnly() && (edits || breaksLine);
    if (const auto* field = qobject_cast<const QLineEdit*>(widget)) return !field->isReadOnly() && edits;
    if (const auto* box = qobject_cast<const QAbstractSpinBox*>(widget)) return !box->isReadOnly() && edits;
    if (const ListBox* list = ListBox::OfWidget(widget))
        return list->SelectsByTyping() && Printable(press) && key != Qt::Key_Space;
    if (qobject_cast<const QAbstractItemView*>(widget) != nullptr) return Printable(press) && key != Qt::Key_Space;
    return false;
}

// The widget that takes a key given to this one: a widget that hands its
// focus on (a field's completion list, which passes the keys it gets to the
// field) stands for the one it hands it to.
QWidget* Taker(QWidget* widget) {
    while (widget != nullptr && widget->focusProxy() != nullptr) widget = widget->focusProxy();
    return widget;
}

// The widget a delivery hands the key to: a window hands it to its focus
// widget; a widget takes it itself.
QWidget* Receiving(QObject* receiver) {
    if (auto* window = qobject_cast<QWindow*>(receiver)) return Taker(qobject_cast<QWidget*>(window->focusObject()));
    return Taker(qobject_cast<QWidget*>(receiver));
}

// The widget that has the focus where a press is delivered. A press goes to
// its window, then to the focus widget and, while ignored, up its parents:
// every delivery of one press answers the same widget. One sent straight to
// a widget outside the focus (by the program) answers that widget.
QWidget* Focused(QObject* receiver) {
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (widget == nullptr) return Receiving(receiver);
    QWidget* focus = widget->window()->focusWidget();
    return Taker(focus != nullptr && (focus == widget || widget->isAncestorOf(focus)) ? focus : widget);
}

// The key on the keyboard where the platform tells it (keypad Enter apart
// from Return), else the key it gives.
quint64 Identity(const QKeyEvent& event) {
    return event.nativeScanCode() != 0 ? (quint64(1) << 32) | event.nativeScanCode() : quint64(event.key());
}

// A menu, or a list that opens over a window (a field's completion list, a
// combo box's), takes the keyboard while it shows: Qt gives it every key its
// window gets.
bool PopupOpen() { return QApplication::activePopupWidget() != nullptr; }

// A modifier key alone, whose part is played in the keys it comes with.
bool ModifierAlone(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return true;
    default:
        return false;
    }
}

// The desktop's key event as a repeat: everything else as the desktop sent
// it, its time and its being the desktop's among it, so that Qt's bridge to
// a screen reader holds it back in its turn, as it holds the rest.
class MarkedRepeat : public QKeyEvent {
public:
    explicit MarkedRepeat(const QKeyEvent& original) : QKeyEvent(original) { m_autoRepeat = 1; }
};

// A key press or release the desktop sent a window, which Qt's
// accessibility bridge may have taken, to hand a copy on once the reader has
// answered: what only its first sight tells.
struct Taken {
    QEvent::Type type;
    quint64 key;
    quint64 order;              // its place among the desktop's key events
    QPointer<QWidget> typedAt;  // the widget that had the keyboard
    std::int64_t at;            // on the program's clock
};

// The bridge asks the reader with a time limit of 100 ms and hands the key
// on when the limit passes: a copy that has not come well after that never
// will (the reader kept the key for itself, or the window has gone).
constexpr std::int64_t kCopyComesWithinMs = 500;
constexpr std::size_t kMostTaken = 64;

struct FirstSight {
    // The time of each key's last release, as the desktop sent it.
    std::unordered_map<quint64, quint64> releasedAt;
    // The order of the newest of the desktop's key events, and of the one
    // being delivered now, the desktop's or a copy's (its original's).
    quint64 lastOrder = 0;
    std::optional<quint64> inDelivery;
    // The desktop's key events whose copies may still come, oldest first:
    // the bridge hands them on in that order, but those the reader keeps.
    // It takes every one while a reader listens; when none does, the copies
    // never come and the events are soon forgotten.
    std::deque<Taken> taken;
    // The newest of the desktop's key events that came before the menu or
    // list open now appeared.
    quint64 popupOpenedAfter = 0;
};
FirstSight& Sight() {
    static FirstSight sight;
    return sight;
}

void ForgetCopiesThatNoLongerCome(FirstSight& sight) {
    const std::int64_t now = clock::Milliseconds();
    while (!sight.taken.empty() && now - sight.taken.front().at > kCopyComesWithinMs) sight.taken.pop_front();
}

// The desktop's key press or release to a window, numbered in the order the
// desktop sent them and kept in that order.
bool DeliverTheDesktops(QObject* window, QKeyEvent* event, const HeldKeys::Deliverer& deliver) {
    FirstSight& sight = Sight();
    const quint64 order = ++sight.lastOrder;
    ForgetCopiesThatNoLongerCome(sight);
    sight.taken.push_back({event->type(), Identity(*event), order, Receiving(window), clock::Milliseconds()});
    if (sight.taken.size() > kMostTaken) sight.taken.pop_front();
    const auto outerOrder = std::exchange(sight.inDelivery, order);
    const auto restore = qScopeGuard([&] { sight.inDelivery = outerOrder; });
    return deliver(window, event);
}

// A copy the bridge hands on to the window the desktop sent its original to,
// matched with the first of the kind and key it took: those before it the
// reader kept. It goes where the key would have gone without the reader, in
// the order the keys were typed. A window that no longer shows takes no key:
// a menu that a key typed before this one closed (Escape) took the keyboard
// when this one was typed, and this one goes to the window that has it now.
// A menu or a list open over the window takes every key the window gets; a
// key typed before it appeared is none of its business: the Alt of the very
// Alt+letter that opened a menu, whose letter acts at once while the bridge
// holds the Alt back, would close it, and a letter typed in a field just
// before would be taken for a menu's. That goes where it was typed; a
// modifier alone has played its part.
bool DeliverACopy(QObject* window, QKeyEvent* copy, const HeldKeys::Deliverer& deliver) {
    FirstSight& sight = Sight();
    ForgetCopiesThatNoLongerCome(sight);
    const auto original = std::find_if(sight.taken.begin(), sight.taken.end(), [&](const Taken& taken) {
        return taken.type == copy->type() && taken.key == Identity(*copy);
    });
    if (original == sight.taken.end()) return deliver(window, copy);
    const Taken taken = *original;
    sight.taken.erase(sight.taken.begin(), original + 1);
    const auto outerOrder = std::exchange(sight.inDelivery, taken.order);
    const auto restore = qScopeGuard([&] { sight.inDelivery = outerOrder; });
    if (PopupOpen() && taken.order <= sight.popupOpenedAfter) {
        if (ModifierAlone(*copy) || !taken.typedAt) return true;
        return deliver(taken.typedAt, copy);
    }
    if (auto* shown = qobject_cast<QWindow*>(window); shown != nullptr && !shown->isVisible()) {
        QWindow* now = plat::KeyboardWindow();
        return now != nullptr ? deliver(now, copy) : true;
    }
    return deliver(window, copy);
}

class HeldKeyFilter : public QObject {
public:
    using QObject::QObject;

    void Forget() { mPressedOn.clear(); }

protected:
    // Sees every delivery of a key event: to its window, then to the widget
    // with the focus and, while that ignores it, up its parents. Before a
    // press is delivered Qt offers it to the focus widget as a shortcut
    // override, and fires a menu item's shortcut when nobody takes that; a
    // shortcut that fires leaves no press to deliver. So both mark the widget
    // that has the focus at a press, and a repeat goes on to that widget
    // alone, and only where it types the key. A window or a field that took
    // the focus since gets none of them, nor does a parent that a field
    // passes an ignored one on to; a repeat's override is taken here, so that
    // no shortcut fires, and the press that follows it is held back too.
    // Keys that move are no concern of this filter. A repeat is known by its
    // mark, which the first sight (HeldKeys::Deliver) gives every repeat.
    bool eventFilter(QObject* receiver, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
        auto* press = static_cast<QKeyEvent*>(event);
        if (Moves(*press)) return false;
        if (!press->isAutoRepeat()) {
            mPressedOn[Identity(*press)] = Focused(receiver);
            return false;
        }
        const auto pressed = mPressedOn.find(Identity(*press));
        QWidget* target = Receiving(receiver);
        const bool whereItWasPressed = target != nullptr && pressed != mPressedOn.end() && pressed->second == target;
        if (whereItWasPressed && Types(target, *press)) return false;
        if (type == QEvent::ShortcutOverride) press->accept();
        return true;
    }

private:
    // Where each key's last press (not a repeat) went; empty once that widget is gone.
    std::unordered_map<quint64, QPointer<QWidget>> mPressedOn;
};

QPointer<HeldKeyFilter>& Filter() {
    static QPointer<HeldKeyFilter> filter;
    return filter;
}

}  // namespace

void HeldKeys::Install() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || Filter()) return;
    Filter() = new HeldKeyFilter(app);
    app->installEventFilter(Filter());
}

bool HeldKeys::Deliver(QObject* receiver, QEvent* event, const Deliverer& deliver) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return deliver(receiver, event);
    auto* key = static_cast<QKeyEvent*>(event);
    FirstSight& sight = Sight();
    // Nothing but the bridge sends a window a key the desktop didn't.
    const bool toAWindow = type != QEvent::ShortcutOverride && qobject_cast<QWindow*>(receiver) != nullptr;
    if (toAWindow && !event->spontaneous()) return DeliverACopy(receiver, key, deliver);

    // X11 sometimes reports a repeat as a release and a fresh press of the
    // key with one timestamp, which Qt leaves unmarked: marked here, it is a
    // repeat to everyone after, and to the copy the bridge makes of it. An
    // event made without a time (by the program, or a copy the bridge hands
    // on) tells nothing of the key's releases; its mark is all.
    std::optional<MarkedRepeat> marked;
    if (key->timestamp() != 0 && type == QEvent::KeyRelease) {
        // Marked or not: the press X11 makes with a repeat's release carries
        // its time, whatever Qt made of either.
        sight.releasedAt[Identity(*key)] = key->timestamp();
    } else if (key->timestamp() != 0 && !key->isAutoRepeat()) {
        const auto released = sight.releasedAt.find(Identity(*key));
        if (released != sight.releasedAt.end() && released->second == key->timestamp()) marked.emplace(*key);
    }
    QKeyEvent* delivered = marked ? &*marked : key;
    const bool handled = toAWindow ? DeliverTheDesktops(receiver, delivered, deliver) : deliver(receiver, delivered);
    // The answer to a shortcut override goes back to whoever asked.
    if (marked) key->setAccepted(marked->isAccepted());
    return handled;
}

void HeldKeys::Shown(QObject* widget) {
    const auto* shown = qobject_cast<QWidget*>(widget);
    if (shown == nullptr || shown->windowType() != Qt::Popup) return;
    FirstSight& sight = Sight();
    sight.popupOpenedAfter = sight.inDelivery.value_or(sight.lastOrder);
}

namespace testing {

void ForgetKeys() {
    Sight() = FirstSight{};
    if (Filter()) Filter()->Forget();
}

}  // namespace testing

bool IsCancelKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return (event.key() == Qt::Key_Escape && modifiers == Qt::NoModifier) ||
           (event.key() == Qt::Key_Period && modifiers == Qt::ControlModifier);
}

QString KeyText(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Enter:
        return QString(QChar(3));
    case Qt::Key_Backspace:
        return QString(QChar(8));
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QString(QChar(9));
    case Qt::Key_Return:
        return QString(QChar(13));
    case Qt::Key_Escape:
        return QString(QChar(27));
    case Qt::Key_Left:
        return QString(QChar(28));
    case Qt::Key_Right:
        return QString(QChar(29));
    case Qt::Key_Up:
        return QString(QChar(30));
    case Qt::Key_Down:
        return QString(QChar(31));
    case Qt::Key_Delete:
        return QString(QChar(127));
    case Qt::Key_Home:
        return QString(QChar(1));
    case Qt::Key_End:
        return QString(QChar(4));
    case Qt::Key_PageUp:
        return QString(QChar(11));
    case Qt::Key_PageDown:
        return QString(QChar(12));
    default:
        break;
    }
    const QString text = event.text();
    // Control characters other than the ones above come from Ctrl held down.
    if (text.size() == 1 && text.at(0).unicode() < 32) return {};
    return text;
}

Qt::KeyboardModifiers Keyboard::Modifiers() {
    if (const auto overridden = testing::detail::KeyboardOverride()) return *overridden;
    return QGuiApplication::queryKeyboardModifiers();
}

}  // namespace fw
