#pragma once

#include "framework/core/FolderItem.h"

#include <QtGlobal>

#include <array>

// References to objects on disk, and their locked flag.
namespace FileManager {

// An opaque 80-byte reference to one object on disk, passed and copied whole.
// All zero bytes is the reference of nothing (a Nil or missing item). On Linux
// it holds the object's device and inode and its locked flag as read when the
// reference was made. `==` compares the bytes; whether two references denote
// one object is `Equals`.
struct FSRef {
    std::array<quint8, 80> bytes{};
    bool operator==(const FSRef&) const = default;
};
static_assert(sizeof(FSRef) == 80);

// Zero for a Nil item and for an item that can't be examined (missing, or a
// parent folder we may not search). The item itself is referenced: a symbolic
// link is not followed, links among its parent folders are.
FSRef GetFSRefFromFolderItem(const fw::FolderItemPtr& item);

// True when both denote the same existing object. A zero reference denotes
// nothing and equals no reference, not even another zero one.
bool Equals(const FSRef& a, const FSRef& b);

// The locked flag (the immutable attribute) recorded in the reference; false
// for a zero reference.
bool IsLocked(const FSRef& ref);
// Reads the flag afresh; false for a Nil or missing item.
bool IsLocked(const fw::FolderItemPtr& item);

}  // namespace FileManager
