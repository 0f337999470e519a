#include "model/FileManager.h"

#include "platform/FileSystem.h"

#include <cstring>

namespace FileManager {

namespace {

// Layout of a reference: a tag that no zero reference has, the device, the
// inode and the flags byte. Only this file looks inside.
constexpr std::array<quint8, 4> kTag = {'L', 'n', 'x', '1'};
constexpr std::size_t kDeviceOffset = 8;
constexpr std::size_t kInodeOffset = 16;
constexpr std::size_t kFlagsOffset = 24;
constexpr quint8 kLockedFlag = 0x01;

bool denotesSomething(const FSRef& ref) { return std::memcmp(ref.bytes.data(), kTag.data(), kTag.size()) == 0; }

}  // namespace

FSRef GetFSRefFromFolderItem(const fw::FolderItemPtr& item) {
    FSRef ref;
    if (!item) return ref;
    const QString path = item->NativePath();
    const auto id = plat::IdentityOf(path, false);
    if (!id) return ref;
    std::memcpy(ref.bytes.data(), kTag.data(), kTag.size());
    std::memcpy(ref.bytes.data() + kDeviceOffset, &id->device, sizeof id->device);
    std::memcpy(ref.bytes.data() + kInodeOffset, &id->inode, sizeof id->inode);
    if (plat::IsImmutable(path)) ref.bytes[kFlagsOffset] |= kLockedFlag;
    return ref;
}

bool Equals(const FSRef& a, const FSRef& b) {
    if (!denotesSomething(a) || !denotesSomething(b)) return false;
    // The flags byte is a snapshot, not part of the object's identity.
    return std::memcmp(a.bytes.data(), b.bytes.data(), kFlagsOffset) == 0;
}

bool IsLocked(const FSRef& ref) { return denotesSomething(ref) && (ref.bytes[kFlagsOffset] & kLockedFlag) != 0; }

bool IsLocked(const fw::FolderItemPtr& item) { return item && IsLocked(GetFSRefFromFolderItem(item)); }

}  // namespace FileManager
