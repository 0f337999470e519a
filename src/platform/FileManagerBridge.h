#pragma once

#include "platform/ScopedHook.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace plat {

// Showing items to the user through the desktop's file manager.
//
// Revealing goes through org.freedesktop.FileManager1.ShowItems on the session
// bus; when the file manager replies with an error, or doesn't reply in time,
// the folders that hold the items are opened instead. Nothing here waits for a
// reply: the answer is taken up later by the event loop, so a file manager
// that hangs can't freeze the window. Opening hands a file:// URL to the
// desktop. Paths always travel as URLs made by QUrl::fromLocalFile, never
// through a shell or a command line.
//
// Both pass on the activation token of the user's action (ActivationToken.h),
// so the file manager or the program that opens the item may come to the
// front: ShowItems as its startup id, a program started to open an item in
// its environment (XDG_ACTIVATION_TOKEN, DESKTOP_STARTUP_ID).
//
// The session bus is looked up at every call (DBUS_SESSION_BUS_ADDRESS, else
// $XDG_RUNTIME_DIR/bus), so a process can be pointed at another bus while it runs.
class FileManagerBridge {
public:
    enum class RevealRoute {
        None,          // nothing could show the items
        FileManager,   // ShowItems was answered without an error
        ParentFolder,  // the parent folders were opened instead
    };
    using RevealEnded = std::function<void(RevealRoute)>;

    // Shows `paths` (absolute) selected in a file manager window. True when the
    // request went out: ShowItems was sent, or, with no session bus to send it
    // on, the parent folders were opened at once. Only then is `ended` called,
    // once and later, from the event loop, with the route that served the
    // request; None there means the file manager failed and the folders could
    // not be opened either.
    static bool RevealItems(const QStringList& paths, RevealEnded ended = {});

    // Opens `path` (absolute) as a double click in the file manager would.
    static bool OpenItem(const QString& path);

    // Whether a later reveal or open has somewhere to go: there is a session
    // bus to carry ShowItems, or the desktop can open URLs. Nobody on the bus
    // is asked whether a file manager is there, as that answer would have to
    // be waited for; a reveal finds out by itself. The file manager raises its
    // own window when it shows items, so there is nothing to send ahead of that.
    static bool ActivateFileManager();

    // The URI form ShowItems receives: a fully percent-encoded file:// URL.
    static QString ItemUri(const QString& path);

    // Seams for tests, each while its object lives and with the previous
    // value back when it goes: UrlOpenerOverride replaces
    // QDesktopServices::openUrl (an empty function: the desktop's own);
    // ReplyTimeoutOverride sets how long a ShowItems call waits for its reply
    // before the folders are opened instead (0: the usual time).
    using UrlOpener = std::function<bool(const QUrl&)>;
    class UrlOpenerOverride : public testing::ScopedHook<UrlOpener> {
    public:
        explicit UrlOpenerOverride(UrlOpener opener);
    };
    class ReplyTimeoutOverride : public testing::ScopedHook<int> {
    public:
        explicit ReplyTimeoutOverride(int ms);
    };
};

}  // namespace plat
