#pragma once

#include <QString>

// What the catalog tells the user of a list it could not read whole or could
// not save, for the catalog's source and the tests. Each call looks the text
// up in the user's language under "FoldersCatalog.<name>", falling back to
// the English held in FoldersCatalogTexts.cpp.
namespace FoldersCatalogTexts {

// A path or a title as a sentence quotes it; %1 is the quoted text.
QString kQuoted();

// The catalog was kept aside under a new name (%1, quoted) and the list starts empty.
QString kListUnreadableKeptAside();
// The catalog (%1, quoted) could not be moved aside and stays where it is.
QString kListUnreadableLeftInPlace();
// The older version's catalog could not be copied over; %1 says why.
QString kOlderListNotTakenOver();
// A save found no folder to write the catalog in.
QString kNoFolderForTheList();

// Some items' records were damaged and the rest of the list was read: the
// first line, then one line per damaged item.
QString kDamagedItems();
// A damaged item found again on disk; %1 is its title as found, quoted.
QString kDamagedItemFound();
// A damaged item that could not be found; %1 is its position in the list
// (from 1), %2 its title as stored, quoted.
QString kDamagedItemMissing();
// The last line when more items were damaged than are named; %1 is how many more.
QString kDamagedItemsMore();

}  // namespace FoldersCatalogTexts
