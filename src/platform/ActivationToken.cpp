#include "platform/ActivationToken.h"

#include "xdg-activation-v1-client-protocol.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include <unistd.h>

namespace plat {

namespace {

// The globals a request needs, learnt and bound on an event queue of the
// request's own, so the connection's other users see nothing of it.
struct Compositor {
    wl_event_queue* queue = nullptr;
    wl_display* wrapper = nullptr;
    wl_registry* registry = nullptr;
    std::uint32_t activationName = 0;
    std::uint32_t seatName = 0;
    std::uint32_t seatVersion = 0;
    xdg_activation_v1* activation = nullptr;
    wl_seat* seat = nullptr;

    ~Compositor();
};

// wl_seat's release (version 5) lets the compositor drop its side of it too.
constexpr std::uint32_t kSeatReleaseVersion = 5;

void ReleaseSeat(Compositor& c) {
    if (c.seat == nullptr) return;
    if (wl_seat_get_version(c.seat) >= kSeatReleaseVersion) {
        wl_seat_release(c.seat);
    } else {
        wl_seat_destroy(c.seat);
    }
    c.seat = nullptr;
}

void OnGlobal(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version) {
    auto& c = *static_cast<Compositor*>(data);
    if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0 && c.activationName == 0) {
        c.activationName = name;
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && c.seatName == 0) {
        c.seatName = name;
        c.seatVersion = version;
    }
}

void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

struct Reply {
    bool done = false;
    QString token;
};

void OnTokenDone(void* data, xdg_activation_token_v1*, const char* token) {
    auto& reply = *static_cast<Reply*>(data);
    reply.done = true;
    reply.token = QString::fromUtf8(token);
}

const xdg_activation_token_v1_listener kTokenListener{OnTokenDone};

// A compositor answers a token request as it takes the commit; one that has
// not after this many round trips is not waited for any longer.
constexpr int kRoundTrips = 3;

Compositor::~Compositor() {
    // Every proxy on the queue goes before the queue.
    if (activation != nullptr) xdg_activation_v1_destroy(activation);
    ReleaseSeat(*this);
    if (registry != nullptr) wl_registry_destroy(registry);
    if (wrapper != nullptr) wl_proxy_wrapper_destroy(wrapper);
    if (queue != nullptr) wl_event_queue_destroy(queue);
}

QString StartupIdHost() {
    QString host = QSysInfo::machineHostName();
    for (QChar& ch : host) {
        if (!ch.isLetterOrNumber() && ch != u'.' && ch != u'-') ch = u'-';
    }
    return host.isEmpty() ? QStringLiteral("localhost") : host;
}

}  // namespace

QString ActivationToken::EnvironmentVariable() const {
    if (value.isEmpty()) return {};
    switch (kind) {
    case Kind::Wayland:
        return QStringLiteral("XDG_ACTIVATION_TOKEN");
    case Kind::X11:
        return QStringLiteral("DESKTOP_STARTUP_ID");
    case Kind::None:
        break;
    }
    return {};
}

QString X11StartupId(std::uint32_t time) {
    static std::atomic<unsigned> sequence{0};
    return QStringLiteral("veilnest-%1-%2-%3_TIME%4")
        .arg(qint64(::getpid()))
        .arg(StartupIdHost())
        .arg(++sequence)
        .arg(time);
}

QString RequestXdgActivationToken(wl_display* display, wl_surface* surface, const std::function<std::uint32_t()>& serial) {
    if (display == nullptr) return {};
    Compositor c;
    c.queue = wl_display_create_queue(display);
    c.wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    if (c.queue == nullptr || c.wrapper == nullptr) return {};
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(c.wrapper), c.queue);
    c.registry = wl_display_get_registry(c.wrapper);
    wl_registry_add_listener(c.registry, &kRegistryListener, &c);
    if (wl_display_roundtrip_queue(display, c.queue) < 0 || c.activationName == 0) return {};
    c.activation = static_cast<xdg_activation_v1*>(
        wl_registry_bind(c.registry, c.activationName, &xdg_activation_v1_interface, 1));
    if (c.seatName != 0) {
        c.seat = static_cast<wl_seat*>(
            wl_registry_bind(c.registry, c.seatName, &wl_seat_interface, std::min(c.seatVersion, kSeatReleaseVersion)));
    }

    Reply reply;
    xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(c.activation);
    xdg_activation_token_v1_add_listener(token, &kTokenListener, &reply);
    if (surface != nullptr) xdg_activation_token_v1_set_surface(token, surface);
    // Without the serial of the user's input a compositor still gives a
    // token, but may not let it take the focus.
    const std::uint32_t inputSerial = c.seat != nullptr && serial ? serial() : 0;
    if (inputSerial != 0) xdg_activation_token_v1_set_serial(token, inputSerial, c.seat);
    xdg_activation_token_v1_commit(token);
    for (int trip = 0; trip < kRoundTrips && !reply.done; ++trip) {
        if (wl_display_roundtrip_queue(display, c.queue) < 0) break;
    }
    xdg_activation_token_v1_destroy(token);
    return reply.done ? reply.token : QString();
}

ActivationToken TokenForUserAction() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return {};
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (native == nullptr) return {};
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland"))) {
        auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
        wl_surface* surface = nullptr;
        if (QWindow* window = QGuiApplication::focusWindow(); window != nullptr && window->handle() != nullptr)
            surface = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window));
        // The platform reads "serial" from its seat without asking whether
        // it has one: it is asked only when the compositor offers a seat.
        const QString token = RequestXdgActivationToken(display, surface, [native] {
            return std::uint32_t(quintptr(native->nativeResourceForIntegration("serial")));
        });
        if (token.isEmpty()) return {};
        return {ActivationToken::Kind::Wayland, token};
    }
    if (platform == QLatin1String("xcb")) {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen == nullptr) return {};
        // The time of the user's last key press or click; before any, the
        // server's time now.
        auto time = std::uint32_t(quintptr(native->nativeResourceForScreen("appusertime", screen)));
        if (time == 0) time = std::uint32_t(quintptr(native->nativeResourceForScreen("gettimestamp", screen)));
        if (time == 0) return {};
        return {ActivationToken::Kind::X11, X11StartupId(time)};
    }
    return {};
}

}  // namespace plat
