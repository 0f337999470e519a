#pragma once

#include <QString>

// The desktop's list of recently used files ($XDG_DATA_HOME/recently-used.xbel),
// where a hidden item could still be found under its old name.
namespace RecentItems {

QString StorePath();

enum class ClearResult {
    Cleared,  // the list is empty now
    NoStore,  // there was no list; none is made
    Failed,   // the list could not be rewritten; it is as it was
};

// Replaces the list with an empty one, written to a temporary file in the
// same folder and renamed over it, with the old file's owner and permission
// bits. A list that is a symbolic link, or no file at all, is not rewritten.
ClearResult Clear();

}  // namespace RecentItems
