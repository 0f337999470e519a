#include "model/FolderItemExtensions.h"

#include "framework/core/Exceptions.h"
#include "model/FileManager.h"
#include "model/MacToolboxException.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace FolderItemExtensions {

bool isEqual(const fw::FolderItemPtr& item, const fw::FolderItemPtr& other) {
    return FileManager::Equals(FileManager::GetFSRefFromFolderItem(item), FileManager::GetFSRefFromFolderItem(other));
}

bool isBundle(const fw::FolderItemPtr& item) {
    if (!item) throw fw::NilObjectException();
    if (!item->Parent()) return false;
    struct stat st {};
    if (::lstat(QFile::encodeName(item->NativePath()).constData(), &st) != 0) {
        throw MacToolboxException(QStringLiteral("lstat returned error ") + QString::number(errno));
    }
    return false;
}

}  // namespace FolderItemExtensions
