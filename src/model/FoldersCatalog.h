#pragma once

#include "framework/core/FolderItem.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

class DranulPrefs;
class Veilnest;
namespace fw {
class CriticalSection;
}

// The catalog file: the user's list of items, the launch password and the flag
// that asks for it at launch, kept between launches in
// $XDG_DATA_HOME/Dranul/Veilnest/Application Settings (section "520").
namespace FoldersManagement {

inline constexpr const char* kMakerFolderName = "Dranul";
inline constexpr const char* kProductFolderName = "Veilnest";
inline constexpr const char* kCatalogFileName = "Application Settings";

// The catalog file, which need not exist yet; nullptr when its folders can't be
// had. Creates the folders, and the first time copies a catalog left in the
// Preferences folder ($XDG_CONFIG_HOME/Dranul/Veilnest) by older versions.
fw::FolderItemPtr GetFolderInfoCatalog();

// Loads the catalog into the application state once at launch: the list, the
// item count, the launch password and the require-password flag (a flag set
// before stays set). Older sections are taken over. Nothing on disk changes:
// each item keeps its name and its flag, and its record shows its stored
// state until the item is found.
//
// Never raises. A catalog that exists but can't be read (also one that reads
// well but is not what a save wrote: empty, with keys no save writes, with a
// count and items that disagree, or whose check of its records fails) is
// moved aside to a new name and never overwritten: the list starts empty, the
// state's CatalogLoadFailed is set, and the problem returned says what the
// user should be told (nothing is returned when the load went well). When it
// can't be moved aside, CatalogWriteRefused is set too and this launch never
// saves the list. An item whose alias record is damaged is found again from
// its folder and title, and gets a fresh record. In a catalog that checks
// each item on its own, an item whose own records are damaged is found
// through its alias record and read anew from disk, or stays in the list as
// a missing item: the rest of the list loads, and the problem returned names
// those items (nothing is kept aside).
struct CatalogLoadProblem {
    QString message;         // a sentence for the user
    QString keptAsidePath;   // where the unreadable catalog now is; empty when it couldn't be moved
    std::vector<qint32> damagedItems;  // the positions (from 1) of the damaged items named, when the list loaded
};
std::optional<CatalogLoadProblem> GetFoldersInfo();

// Item n (counted from 1) of a store; nullptr when the store is nullptr or empty.
std::shared_ptr<Veilnest> GetFoldersInfo(DranulPrefs* store, qint32 n);

// Writes the whole list, the launch password and the flag, and last the check
// of its records the load looks at. The file is written
// beside the old one (mode 0600, flushed to disk) and renamed over it.
//
// Saves never overlap: a save waits for a running one to finish. It writes the
// list as it stood when it began, whatever happens to it meanwhile.
//
// Returns false, writing nothing, when the catalog this launch could not read
// still lies where the list goes (AppState::CatalogWriteRefused).
// Raises fw::IOException (or the store's exceptions) when the file can't be written;
// the old file is then left as it was.
bool SetFoldersInfo();

// Puts an item under the keys of item n. Nothing happens when store or item is nullptr.
void SetFoldersInfo(DranulPrefs* store, const std::shared_ptr<Veilnest>& item, qint32 n);


// Held by every save. Code that changes the list takes it too, so it never
// changes under a save; a holder may take it again.
fw::CriticalSection& CatalogSaveLock();
bool CatalogSaveInProgress();

// Pictures are stored as PNG bytes, encoded once per picture and kept until the
// picture changes. How many encodings were made so far (benchmarks, tests).
qint64 PictureEncodingCount();

}  // namespace FoldersManagement
