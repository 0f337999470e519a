#pragma once

#include <QString>

#include <cstdint>
#include <functional>

struct wl_display;
struct wl_surface;

namespace plat {

// What lets another program take the focus for an action the user took in
// this one: the file manager asked to show an item, a program started to open
// it. Desktops keep programs from raising their windows over the one the user
// works in unless they bring proof of such an action. On Wayland that is an
// xdg-activation token the compositor hands out for our surface and the
// user's last input; on X11 a startup id whose "_TIME" part is the X server
// time of that input.
struct ActivationToken {
    enum class Kind { None, Wayland, X11 };
    Kind kind = Kind::None;
    QString value;

    bool IsEmpty() const { return value.isEmpty(); }
    // The variable a started process takes it from (XDG_ACTIVATION_TOKEN,
    // DESKTOP_STARTUP_ID); empty without a token.
    QString EnvironmentVariable() const;
};

// A token for the action the user has just taken in this program, asked of
// the display the application runs on. A Wayland token serves one request:
// ask again for each. Empty without a display that gives one: no GUI, the
// offscreen platform, a compositor without xdg-activation.
ActivationToken TokenForUserAction();

// The startup id for an input event at X server time `time`, in the form the
// startup notification convention gives: unique text, then "_TIME" and the time.
QString X11StartupId(std::uint32_t time);

// Asks the compositor on `display` for an xdg-activation token, on an event
// queue of its own so the connection's other users see nothing of it.
// `surface` (may be null) is the surface the user acted in; `serial` is asked
// only when the compositor has a seat, and gives the serial of the user's
// last input event on it (0: none). Empty when the compositor offers no
// xdg-activation or has not answered after a few round trips.
QString RequestXdgActivationToken(wl_display* display, wl_surface* surface, const std::function<std::uint32_t()>& serial);

}  // namespace plat
