#pragma once

#include <QString>

// The launch password as the catalog keeps it: a salted Argon2id hash, never
// the clear text. Older catalogs hold the clear text; such a value still
// matches and is replaced by its hash at the next save.
//
// Passwords ignore the case of A-Z (and only of those letters), so both sides
// are folded before they are hashed or compared.
namespace LaunchPassword {

// True when `stored` is a hash (and not an old clear value).
bool IsHash(const QString& stored);

// True when `stored` is neither a hash that can be checked nor an old clear
// value: a hash that damage changed, also where the change hit its prefix (a
// clear value never holds a hash's parts), or one that asks for more work than
// this program ever uses. It matches nothing, and is kept as it is.
bool IsUnreadable(const QString& stored);

// Whether `entry`, as typed, opens a launch guarded by `stored` (a hash or an
// old clear value). An empty stored password is matched by an empty entry
// only. An unreadable one matches nothing.
bool Matches(const QString& entry, const QString& stored);

// The hash of a password the user has just typed, even one that happens to
// look like a hash. Raises fw::RuntimeException when no hash can be made (out
// of memory): a password is never kept in the clear instead.
QString Hash(const QString& typed);

// The form to keep of a value read from a catalog: the hash of an old clear
// value; an empty value stays empty, and a hash, readable or not, stays as it is.
QString StoredForm(const QString& value);

}  // namespace LaunchPassword
