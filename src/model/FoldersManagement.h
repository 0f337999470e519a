#pragma once

#include "framework/core/FolderItem.h"
#include "platform/ScopedHook.h"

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

// Whether `item` (not nullptr, not a volume) may be added to the item list.
// Yields to the other threads while it works.
qint32 TestPath(const fw::FolderItemPtr& item);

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
