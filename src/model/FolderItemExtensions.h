#pragma once

#include "framework/core/FolderItem.h"

// Questions about a file-system item that the framework's item doesn't answer itself.
namespace FolderItemExtensions {

// Whether the two items denote the same object on disk, whatever path each was
// reached by. Asked afresh at every call; false when either is Nil or missing.
bool isEqual(const fw::FolderItemPtr& item, const fw::FolderItemPtr& other);

// Whether the item is a package folder shown as one file. Linux has no package
// folders, so the answer is false; the item is still examined, and one that
// can't be (it is missing, or its parent folder may not be searched) raises
// MacToolboxException "lstat returned error <errno>". A Nil item raises
// fw::NilObjectException; a root folder is false without any system call.
bool isBundle(const fw::FolderItemPtr& item);

}  // namespace FolderItemExtensions
