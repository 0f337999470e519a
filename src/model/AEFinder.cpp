/*
 * Sends a reveal or an open to the file manager as a chain of requests. Each public call checks
 * the item, then calls Send step by step and stops at the first request that fails. Send goes to a
 * test hook when one is installed, and otherwise to Deliver, which maps each class/ID pair onto a
 * call of the desktop bridge.
 */
#include "model/AEFinder.h"

#include "framework/core/Exceptions.h"
#include "platform/FileManagerBridge.h"

namespace {

AEFinder::SendHook& sendHook() {
    static AEFinder::SendHook hook;
    return hook;
}

void requireItem(const fw::FolderItemPtr& item) {
    if (!item) throw fw::NilObjectException(QStringLiteral("The item is Nil."));
}

}  // namespace

void AEFinder::RevealInFinder(const fw::FolderItemPtr& item) {
    // Checked before anything goes out, so a bad call doesn't bring the file manager up for nothing.
    requireItem(item);
    if (!Send("misc", "actv", nullptr)) return;
    if (!Send("misc", "mvis", item)) return;
    Sent = Send("misc", "slct", item);
}

void AEFinder::OpenInFinder(const fw::FolderItemPtr& item) {
    requireItem(item);
    if (!Send("misc", "actv", nullptr)) return;
    Sent = Send("aevt", "odoc", item);
}

bool AEFinder::Send(const QByteArray& eventClass, const QByteArray& eventID, const fw::FolderItemPtr& item) const {
    const AppleEvent event{eventClass, eventID, item, Undelivered};
    if (const auto& hook = sendHook()) return hook(event);
    return Deliver(event);
}

bool AEFinder::Deliver(const AppleEvent& event) {
    using plat::FileManagerBridge;
    const QByteArray code = event.eventClass + '/' + event.eventID;
    if (code == "misc/actv") return FileManagerBridge::ActivateFileManager();
    // Every request but activate needs an item. An unknown pair also returns false, which stops
    // the chain.
    if (!event.directObject) return false;
    const QString path = event.directObject->NativePath();
    if (code == "misc/mvis") {
        // The callback keeps its own copy of the request's undelivered, so it can still run after
        // this chain, and even this AEFinder, are gone.
        return FileManagerBridge::RevealItems({path}, [undelivered = event.undelivered](auto route) {
            if (route == FileManagerBridge::RevealRoute::None && undelivered) undelivered();
        });
    }
    if (code == "misc/slct") return true;
    if (code == "aevt/odoc") return FileManagerBridge::OpenItem(path);
    return false;
}

AEFinder::SendHookOverride::SendHookOverride(SendHook hook) : ScopedHook(sendHook(), std::move(hook)) {}
