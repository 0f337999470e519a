#pragma once

#include "framework/core/FolderItem.h"
#include "platform/ScopedHook.h"

#include <QByteArray>

#include <functional>

// Shows an item in the file manager, as a short chain of requests named after
// the Finder's Apple events. Each request goes out only when the one before it
// did; `Sent` says whether the last one of the most recent chain went out.
// Callers make a new instance per command and beep when `Sent` is false.
//
// What each request does on this desktop:
//   "misc"/"actv"  activate: succeeds when a reveal or open has somewhere to go
//                  (there is a session bus, or the desktop can open URLs). The
//                  file manager raises its own window.
//   "misc"/"mvis"  make visible: FileManager1.ShowItems of the item. The file
//                  manager's answer isn't waited for: when it fails or doesn't
//                  come, the parent folder is opened, and when that fails too
//                  the request's `undelivered` is called.
//   "misc"/"slct"  select: ShowItems already selects what it shows, so this
//                  step only confirms the show went out; it stays its own step
//                  so the chain keeps its shape.
//   "aevt"/"odoc"  open documents: the item's file:// URL handed to the desktop.
class AEFinder {
public:
    struct AppleEvent {
        QByteArray eventClass;
        QByteArray eventID;
        fw::FolderItemPtr directObject;  // the "----" parameter; null when the event has none
        // The sending AEFinder's Undelivered, for a request whose outcome comes later.
        std::function<void()> undelivered;
    };

    AEFinder() = default;
    virtual ~AEFinder() = default;

    // actv, mvis, slct. Throws fw::NilObjectException for a null item.
    virtual void RevealInFinder(const fw::FolderItemPtr& item);
    // actv, odoc. Throws fw::NilObjectException for a null item.
    virtual void OpenInFinder(const fw::FolderItemPtr& item);

    bool Sent = false;
    // Called later, from the event loop, when a request that went out reached
    // nothing after all: the file manager didn't show the item and its folder
    // could not be opened either. `Sent` can't tell that, as the answer comes
    // after the chain has returned. Set it before the chain runs.
    std::function<void()> Undelivered;

    // Carries out one request on the desktop; what a send does when no hook is set.
    static bool Deliver(const AppleEvent& event);

    // Seam for tests: while one lives, every send goes to `hook` instead of
    // Deliver (a hook may call Deliver itself).
    using SendHook = std::function<bool(const AppleEvent&)>;
    class SendHookOverride : public plat::testing::ScopedHook<SendHook> {
    public:
        explicit SendHookOverride(SendHook hook);
    };

private:
    bool Send(const QByteArray& eventClass, const QByteArray& eventID, const fw::FolderItemPtr& item) const;
};
