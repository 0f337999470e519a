#include "platform/KeysOfClosedWindows.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <xcb/xproto.h>

#include <algorithm>

namespace plat {

namespace {

bool OneOfOurs(xcb_window_t id) {
    const QWindowList windows = QGuiApplication::allWindows();
    return std::any_of(windows.begin(), windows.end(), [id](const QWindow* window) {
        // Asked only of windows that have one: winId() would make it.
        return window->handle() != nullptr && window->winId() == id;
    });
}

// The last window that had the keyboard: as a menu closes, there is none
// until the X server gives it back to the window the menu was opened over.
QPointer<QWindow>& LastFocusWindow() {
    static QPointer<QWindow> window;
    return window;
}

class Redirect : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType == "xcb_generic_event_t") RedirectKeyOfAClosedWindow(message);
        return false;
    }
};

}  // namespace

QWindow* KeyboardWindow() {
    QWindow* window = QGuiApplication::focusWindow();
    if (window == nullptr) window = LastFocusWindow();
    while (window != nullptr && (window->handle() == nullptr || !window->isVisible())) window = window->transientParent();
    return window;
}

bool RedirectKeyOfAClosedWindow(void* xcbEvent) {
    const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
    const int kind = event->response_type & 0x7f;
    if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
    // A release has the press's layout.
    auto* key = static_cast<xcb_key_press_event_t*>(xcbEvent);
    if (OneOfOurs(key->event)) return false;
    const QWindow* now = KeyboardWindow();
    if (now == nullptr) return false;
    key->event = static_cast<xcb_window_t>(now->winId());
    return true;
}

void HandKeysOfClosedWindowsOn() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr) return;
    QObject::connect(app, &QGuiApplication::focusWindowChanged, app, [](QWindow* window) {
        if (window != nullptr) LastFocusWindow() = window;
    });
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    static Redirect redirect;
    app->installNativeEventFilter(&redirect);
}

}  // namespace plat
