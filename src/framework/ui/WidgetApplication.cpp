#include "framework/ui/WidgetApplication.h"

#include "framework/ui/Keyboard.h"

#include <QEvent>

namespace fw {

WidgetApplication::WidgetApplication(int& argc, char** argv) : QApplication(argc, argv) {}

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
    default:
        return QApplication::notify(receiver, event);
    }
}

}  // namespace fw
