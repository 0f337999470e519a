#include "framework/ui/Keyboard.h"

#include "framework/ui/ListBox.h"
#include "framework/ui/Testing.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTextEdit>
#include <QWindow>
#include <QtCore/private/qcoreapplication_p.h>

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

// The time of each key's last release, as the desktop sent it.
std::unordered_map<quint64, quint64>& ReleasedAt() {
    static std::unordered_map<quint64, quint64> released;
    return released;
}

bool MenuOpen() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }

// A key press or release sent to a window rather than to one of its widgets:
// spontaneous, the desktop's; else a copy of one that Qt's accessibility
// bridge held back while a screen reader listens and hands on now, posted to
// the window the desktop sent the key to. Nothing else sends a window a key.
bool KeyToAWindow(const QObject* receiver, const QEvent& event) {
    return (event.type() == QEvent::KeyPress || event.type() == QEvent::KeyRelease) &&
           qobject_cast<const QWindow*>(receiver) != nullptr;
}

// The desktop's key event being delivered now, and whether it got past the
// application's filters (to a widget, or taken as a repeat by ours): one
// that did not was taken by the bridge, which hands a copy on later.
struct Delivery {
    const QEvent* event = nullptr;
    bool passed = false;
};
Delivery& CurrentDelivery() {
    static Delivery delivery;
    return delivery;
}

// The desktop's key events the bridge took, in the order they came, each with
// whether a menu was open then. A copy it hands on is matched with the first
// of its kind and key; those before it were kept by the reader, or never
// taken. Bounded, for events whose copy never comes.
struct HeldBack {
    QEvent::Type type;
    quint64 key;
    bool menuOpen;
};
std::deque<HeldBack>& HeldBackEvents() {
    static std::deque<HeldBack> events;
    return events;
}
constexpr std::size_t kMostHeldBack = 64;

// Whether a copy the bridge hands on is of a key pressed (or released) before
// the menu now open was there. Qt gives an open menu every key its window
// gets, and a copy handed on late too; one pressed before the menu belongs
// to the window, and in the menu it would do what it was never meant to: the
// Alt of the very Alt+letter that opened the menu, whose shortcut acts at
// once while the bridge holds the Alt back, closes it.
bool PressedBeforeTheMenuOpened(const QKeyEvent& copy) {
    std::deque<HeldBack>& held = HeldBackEvents();
    const auto original = std::find_if(held.begin(), held.end(), [&](const HeldBack& event) {
        return event.type == copy.type() && event.key == Identity(copy);
    });
    if (original == held.end()) return false;
    const bool before = !original->menuOpen;
    held.erase(held.begin(), original + 1);
    return before && MenuOpen();
}

class HeldKeyFilter : public QObject {
public:
    using QObject::QObject;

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
        if (CurrentDelivery().event == event) CurrentDelivery().passed = true;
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

bool HeldKeys::Deliver(QObject* receiver, QEvent* event, const std::function<bool(QObject*, QEvent*)>& deliver) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return deliver(receiver, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The desktop's event, handed on by its window to a widget.
    if (CurrentDelivery().event == event && receiver->isWidgetType()) CurrentDelivery().passed = true;
    const bool toAWindow = KeyToAWindow(receiver, *event);
    if (toAWindow && !event->spontaneous() && PressedBeforeTheMenuOpened(*key)) return true;

    // X11 sometimes reports a repeat as a release and a fresh press of the
    // key with one timestamp, which Qt leaves unmarked: marked here, it is a
    // repeat to everyone after, and to the copy the bridge makes of it. An
    // event made without a time (by the program, or a copy the bridge hands
    // on) tells nothing of the key's releases; its mark is all.
    std::optional<QKeyEvent> marked;
    if (key->timestamp() != 0 && type == QEvent::KeyRelease) {
        // Marked or not: the press X11 makes with a repeat's release carries
        // its time, whatever Qt made of either.
        ReleasedAt()[Identity(*key)] = key->timestamp();
    } else if (key->timestamp() != 0 && !key->isAutoRepeat()) {
        const auto released = ReleasedAt().find(Identity(*key));
        if (released != ReleasedAt().end() && released->second == key->timestamp()) {
            marked.emplace(type, key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                           key->nativeModifiers(), key->text(), true, key->count(), key->device());
            marked->setTimestamp(key->timestamp());
            marked->setAccepted(key->isAccepted());
            QCoreApplicationPrivate::setEventSpontaneous(&*marked, key->spontaneous());
        }
    }
    QKeyEvent* delivered = marked ? &*marked : key;

    bool handled = false;
    if (toAWindow && event->spontaneous()) {
        const bool menuOpen = MenuOpen();
        const Delivery outer = std::exchange(CurrentDelivery(), Delivery{delivered, false});
        const auto restore = qScopeGuard([&] { CurrentDelivery() = outer; });
        handled = deliver(receiver, delivered);
        if (!CurrentDelivery().passed) {
            std::deque<HeldBack>& held = HeldBackEvents();
            held.push_back({type, Identity(*key), menuOpen});
            if (held.size() > kMostHeldBack) held.pop_front();
        }
    } else {
        handled = deliver(receiver, delivered);
    }
    if (marked) key->setAccepted(marked->isAccepted());
    return handled;
}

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
