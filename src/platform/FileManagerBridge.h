#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace plat {

// Showing items to the user through the desktop's file manager.
//
// Revealing goes through org.freedesktop.FileManager1.ShowItems on the session
// bus; when nothing answers there, or the file manager replies with an error,
// the folders that hold the items are opened instead. Opening hands a file://
// URL to the desktop. Paths always travel as URLs made by QUrl::fromLocalFile,
// never through a shell or a command line.
//
// The session bus is looked up at every call (DBUS_SESSION_BUS_ADDRESS, else
// $XDG_RUNTIME_DIR/bus), so a process can be pointed at another bus while it runs.
class FileManagerBridge {
public:
    enum class RevealRoute {
        None,          // nothing went out
        FileManager,   // ShowItems was answered without an error
        ParentFolder,  // the parent folders were opened instead
    };

    // Shows `paths` (absolute) selected in a file manager window. True when the
    // request went out, through either route; `route`, when given, says which.
    static bool RevealItems(const QStringList& paths, RevealRoute* route = nullptr);

    // Opens `path` (absolute) as a double click in the file manager would.
    static bool OpenItem(const QString& path);

    // Whether a later reveal or open has somewhere to go: the file manager
    // service is on the session bus (running or activatable), or the desktop
    // can open URLs. The file manager raises its own window when it shows
    // items, so there is nothing to send ahead of that.
    static bool ActivateFileManager();

    // The URI form ShowItems receives: a fully percent-encoded file:// URL.
    static QString ItemUri(const QString& path);

    // Seam for tests: replaces QDesktopServices::openUrl. An empty function
    // puts the desktop's own back.
    using UrlOpener = std::function<bool(const QUrl&)>;
    static void SetUrlOpener(UrlOpener opener);
};

}  // namespace plat
