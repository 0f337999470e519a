/*
 * Routes every key press, key release and shortcut override through HeldKeys::Deliver, which calls
 * back into QApplication::notify for the actual delivery. It tells HeldKeys of each Show event. It
 * records Qt's WindowBlocked and WindowUnblocked notices as a dynamic property on the QWindow, and
 * BlockedByModal reads that property back.
 */
#include "framework/ui/WidgetApplication.h"

#include "framework/ui/Keyboard.h"
#include "platform/KeysOfClosedWindows.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace fw {

namespace {
constexpr const char* kBlockedByModal = "fwBlockedByModal";
}  // namespace

WidgetApplication::WidgetApplication(int& argc, char** argv) : QApplication(argc, argv) {
    plat::HandKeysOfClosedWindowsOn();
}

bool WidgetApplication::notify(QObject* receiver, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return HeldKeys::Deliver(receiver, event,
                                 [this](QObject* to, QEvent* what) { return QApplication::notify(to, what); });
    case QEvent::Show:
        HeldKeys::Shown(receiver);
        return QApplication::notify(receiver, event);
    case QEvent::WindowBlocked:
    case QEvent::WindowUnblocked:
        if (auto* window = qobject_cast<QWindow*>(receiver))
            window->setProperty(kBlockedByModal, event->type() == QEvent::WindowBlocked);
        return QApplication::notify(receiver, event);
    default:
        return QApplication::notify(receiver, event);
    }
}

bool WidgetApplication::BlockedByModal(const QWidget* widget) {
    // A widget's window has no native handle until one is created; then, or for a null widget, the
    // answer is false, as it is for a window Qt never reported as blocked.
    const QWindow* window = widget != nullptr ? widget->window()->windowHandle() : nullptr;
    return window != nullptr && window->property(kBlockedByModal).toBool();
}

}  // namespace fw
