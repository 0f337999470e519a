// Hiding and showing: the two operations that change the disk. An item is
// hidden by a leading "." in its name and by its entry in the folder's .hidden
// list; every refusal is a result code and leaves the item as it was.
#include "model/Veilnest.h"

#include "framework/core/Yield.h"
#include "model/Carbon.h"
#include "model/FoldersManagement.h"
#include "platform/FileSystem.h"
#include "platform/HiddenList.h"
#include "platform/OneLook.h"

#include <cerrno>

namespace {

constexpr int kMaxNameBytes = 255;  // NAME_MAX of every Linux file system we meet
constexpr int kHighestNumber = 100;

const QChar kDot = QLatin1Char('.');

// At the root level of the disk: directly inside "/", or "/" itself.
bool atRootLevel(const fw::FolderItemPtr& item) {
    const fw::FolderItemPtr parent = item->Parent();
    return !parent || parent->ShellPath() == QStringLiteral("/");
}

bool childExists(const fw::FolderItemPtr& folder, const QString& name) {
    const fw::FolderItemPtr child = folder->Child(name);
    return child && child->Exists();
}

bool pathIsUnambiguous(const fw::FolderItemPtr& item) {
    return !item || plat::PathIsUnambiguous(item->AbsolutePath());
}

bool fitsInAName(const QString& name) { return name.toUtf8().size() <= kMaxNameBytes; }

// The name the hidden item `base` can be shown under: base itself, else
// "base 2" … "base 100"; empty when every one of them is taken or too long.
// No number above 100 is tried.
QString freeShownName(const fw::FolderItemPtr& folder, const QString& base) {
    if (!childExists(folder, base)) return base;
    for (int n = 2; n <= kHighestNumber; ++n) {
        const QString candidate = base + QLatin1Char(' ') + QString::number(n);
        const bool taken = !fitsInAName(candidate) || childExists(folder, candidate);
        fw::Yield();
        if (!taken) return candidate;
    }
    return {};
}

}  // namespace

qint32 Veilnest::NotChangedResult() const {
    const fw::FolderItemPtr parent = mFolder ? mFolder->Parent() : nullptr;
    return parent && FoldersManagement::isLocked(parent) ? kNotChangedParentLocked : kNotChangedParentUnlocked;
}

bool Veilnest::LacksHiddenLine() {
    const plat::OneLook::Scope oneLook;
    const fw::FolderItemPtr f = ExistingFolder();
    if (!f) return false;
    const QString name = f->Name();
    return name.startsWith(kDot) && plat::HiddenList::IsListableName(name) && f->Visible();
}

fw::FolderItemPtr Veilnest::FolderForAChange() {
    // The schedule of Attempts spares the many calls of drawing a search for
    // an item that is gone; it is one count for every record, so a few calls
    // for one missing item would keep a hide or a show of any other record
    // from looking for its own (an item loaded but not yet found, or moved
    // since): a pass over the list at quit would leave every item after a
    // missing one as it was, reported as gone. A change the user asked for
    // always looks.
    if (!mFolder || !mFolder->Exists()) mFolder = GetFolder(true);
    return Folder();
}

qint32 Veilnest::Hide() {
    // The checks, the rename and the refresh after it ask after the same few
    // paths and the same list: each is examined once.
    const plat::OneLook::Scope oneLook;
    const fw::FolderItemPtr item = FolderForAChange();
    if (!item) return kNoItem;
    // Asked first: every other test would reach the item by a path that may
    // name another one.
    if (!pathIsUnambiguous(item)) return kNameNotText;
    if (!item || !item->Exists()) return kNoItem;
    if (atRootLevel(mFolder)) return kRootLevel;
    if (FoldersManagement::isLocked(mFolder)) return kLocked;
    if (!FoldersManagement::GetFolderPermissions(mFolder)) return kAccessDenied;
    if (FoldersManagement::ContainsApplication(mFolder)) return kHoldsApplication;

    const QString name = mFolder->Name();
    // Already hidden, however long: no dot has to fit. A hide cut short
    // between the rename and the list's rewrite (a kill, a power cut) left
    // the dot without the line: the line is added now.
    if (name.startsWith(kDot)) {
        if (!LacksHiddenLine()) return kDone;
        SetFolderVisible(false);
        if (mFolder->Visible()) return NotChangedResult();
        SetFolder(mFolder);
        return kDone;
    }
    // Linux counts a name's length in bytes: the dot must still fit. A refusal
    // of its own, never "done": the switch would slide to invisible and the
    // preview fade while the item stays in sight under its old name.
    if (name.size() >= kMaxNameBytes || name.toUtf8().size() >= kMaxNameBytes) return kNameTooLongToHide;
    const fw::FolderItemPtr parent = mFolder->Parent();
    const QString hiddenName = kDot + name;
    // Asked before anything changes: the flag of such a name could never be written.
    if (!plat::HiddenList::IsListableName(hiddenName)) return kNameHoldsLineBreak;
    if (childExists(parent, hiddenName)) return kDotNameExists;

    // A rename that didn't take leaves the flag alone too, so the item is
    // never left half hidden under its old name.
    if (!mFolder->SetName(hiddenName)) {
        if (mFolder->LastErrorCode() == ENAMETOOLONG) return kNameTooLongToHide;
        return NotChangedResult();
    }
    SetFolderVisible(false);
    if (mFolder->Visible()) {
        // The flag couldn't be written (a full disk, a .hidden that is a link):
        // the name goes back too, so a refusal leaves the item as it was.
        mFolder->SetName(name);
        (void)FolderVisible();  // the cached state follows the item again
        return NotChangedResult();
    }
    SetFolder(mFolder);
    return kDone;
}

qint32 Veilnest::Show() {
    const plat::OneLook::Scope oneLook;
    const fw::FolderItemPtr item = FolderForAChange();
    if (!item) return kNoItem;
    // Asked first: every other test would reach the item by a path that may
    // name another one.
    if (!pathIsUnambiguous(item)) return kNameNotText;
    if (!item || !item->Exists()) return kNoItem;
    if (Carbon::isLionOrLater() && atRootLevel(mFolder)) return kRootLevel;
    if (FoldersManagement::isLocked(mFolder)) return kLocked;
    if (!FoldersManagement::GetFolderPermissions(mFolder)) return kAccessDenied;

    const QString name = mFolder->Name();
    if (name.startsWith(kDot)) {
        const QString shownName = freeShownName(mFolder->Parent(), name.mid(1));
        // Every name is taken: a rename would have to replace another item,
        // which it never does, so the item stays hidden as it was and the
        // answer is the one for a change that did not take.
        if (shownName.isEmpty()) return NotChangedResult();
        // The flag goes first: a rename would carry the entry along only for
        // the flag to drop it again, and every change of the list is a
        // synced rewrite. A rename that fails puts the flag back.
        const bool wasFlagged = !mFolder->Visible();
        // A flag that can't be cleared leaves the name alone too, so the item
        // is never shown by name while its folder's list still hides it.
        if (wasFlagged && !mFolder->SetVisible(true)) return NotChangedResult();
        if (!mFolder->SetName(shownName)) {
            if (wasFlagged) SetFolderVisible(false);
            return NotChangedResult();
        }
    } else {
        SetFolderVisible(true);
    }
    if (!mFolder->Visible()) return NotChangedResult();
    SetFolder(mFolder);
    return kDone;
}
