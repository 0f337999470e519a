/*
 * Answers two questions about items. Equality compares fresh device-and-inode references. The
 * package test only checks that a non-root item can be examined, and otherwise answers false.
 */
#include "model/FolderItemExtensions.h"

#include "framework/core/Exceptions.h"
#include "model/FileManager.h"
#include "model/MacToolboxException.h"
#include "platform/OneLook.h"

#include <QFile>

#include <sys/stat.h>

namespace FolderItemExtensions {

bool isEqual(const fw::FolderItemPtr& item, const fw::FolderItemPtr& other) {
    // Equals ignores the locked-flag byte, so a lock change between the two lookups doesn't make
    // one object look like two.
    return FileManager::Equals(FileManager::GetFSRefFromFolderItem(item), FileManager::GetFSRefFromFolderItem(other));
}

bool isBundle(const fw::FolderItemPtr& item) {
    if (!item) throw fw::NilObjectException();
    if (!item->Parent()) return false;
    struct stat st {};
    // Only the error matters here: st is filled and dropped.
    if (const int error = plat::OneLook::Stat(QFile::encodeName(item->NativePath()), false, st); error != 0) {
        throw MacToolboxException(QStringLiteral("lstat returned error ") + QString::number(error));
    }
    return false;
}

}  // namespace FolderItemExtensions
