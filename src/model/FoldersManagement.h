#pragma once

#include "framework/core/FolderItem.h"
#include "platform/FileSystem.h"
#include "platform/ScopedHook.h"

#include <QPair>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <optional>

// What the user may do with an item: list it, hide it, show it.
namespace FoldersManagement {

// Answers of TestPath.
enum TestPathResult : qint32 {
    kMayBeAdded = 0,
    kHoldsRunningProgram = -1,   // a folder that holds this program
    kSystemFolder = -2,          // a system or user folder, or inside or holding a system or library folder
    kAlreadyListed = -3,         // the same object on disk is in the list already
    kIsApplication = -4,         // an application package (".app")
    kNameNotText = -5,           // a name on its path isn't UTF-8 and reads as another item's
};

// What a batch of additions knows of the list: the identity on disk of every
// listed item, taken when the batch first asks and kept in step with the items
// the batch adds, so that each item of a drop of thousands is not compared
// with the whole list. It only rules items out: the list may lose an item
// while a batch gives way, so one it names is looked for in the list as it
// stands then.
class ListedItems {
public:
    // Whether the object of identity `id` may be listed: false when no listed
    // item had it when the list was looked at, nor has one added since.
    bool MayHold(const plat::FileId& id);
    // `item` has just been added to the list.
    void Added(const fw::FolderItemPtr& item);

private:
    bool mTaken = false;
    QSet<QPair<quint64, quint64>> mIdentities;
};

// Whether `item` (not nullptr, not a volume) may be added to the item list.
// Yields to the other threads while it works. `listed` is the batch's view of
// the list; without it the item is compared with every listed item.
qint32 TestPath(const fw::FolderItemPtr& item);
qint32 TestPath(const fw::FolderItemPtr& item, ListedItems& listed);

// Whether the effective user may rename the item and change its hidden state:
// write access to the item, and write and search access to its parent folder.
// False for nullptr and for an item without a parent.
bool GetFolderPermissions(const fw::FolderItemPtr& item);

// Whether `item` is a folder holding the running program's executable at any
// depth. Yields after each folder it climbs.
bool ContainsApplication(const fw::FolderItemPtr& item);

// Whether the item is locked (the immutable attribute); false for nullptr.
bool isLocked(const fw::FolderItemPtr& item);

// Tests only: while one lives, ContainsApplication looks at `path` instead
// of the running executable (std::nullopt: the running one).
class ExecutablePathOverride : public plat::testing::ScopedHook<std::optional<QString>> {
public:
    explicit ExecutablePathOverride(std::optional<QString> path);
};

}  // namespace FoldersManagement
