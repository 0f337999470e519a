#pragma once

#include "platform/FileSystem.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A small persistent reference that finds an item again after it was renamed
// or moved within its folder, stored by the caller as opaque bytes.
//
// Bytes: one version byte (2); the absolute path as UTF-8, preceded by its
// length as a 32-bit big-endian number; the item's device and inode, each a
// 64-bit big-endian number; its kind, one byte (the file type bits of its
// mode, shifted down by 12); its birth time, 64-bit seconds and 32-bit
// nanoseconds, both 0 where the file system keeps none. The identity is that
// of the item itself, so a symbolic link is remembered as the link, not as
// its target. Records of version 1 end after the inode.
//
// A file system hands the number of a deleted item to the next one made, at
// once on ext4: the kind and the birth time tell the item from a newcomer
// that got its number (a folder's rewritten .hidden list, a user's new file),
// made at least one tick of the file system's clock later.
namespace plat::AliasRecord {

inline constexpr quint8 kVersion = 2;

struct Contents {
    QString path;
    FileId id;
    quint8 kind = 0;  // 0 in a record of version 1: not known
    qint64 bornSeconds = 0;
    quint32 bornNanoseconds = 0;  // both 0: not known
    quint8 version = kVersion;
};

// Empty when the item doesn't exist (or the path isn't absolute).
QByteArray Create(const QString& path);

// nullopt for bytes that are not a record of this version, are cut short or
// carry anything after the last field.
std::optional<Contents> Decode(const QByteArray& record);

struct Resolution {
    QString path;              // empty when nothing was found
    bool needsUpdate = false;  // the record should be made afresh from `path`
};

// Looks for the item, in this order:
//  1. the stored path, when it still holds the same object;
//  2. the stored path's folder, searched for the stored device and inode, which
//     finds the item after a rename or a move inside that folder (our own dot
//     renames included);
//  3. the stored path, when something exists there (the item was replaced, as
//     editors do when they save);
//  4. the stored name with a leading "." added, or taken off.
// A candidate with the stored device and inode counts as the item only when
// its kind and birth time agree with the record's, where the record has them.
// needsUpdate is set when the item found lies at another path or is another
// object than the record names, or the record is of an older version.
Resolution Resolve(const QByteArray& record);

}  // namespace plat::AliasRecord
