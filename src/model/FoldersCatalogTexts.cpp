/*
 * Holds the English fallback for each message the catalog gives the user when its list cannot be
 * read, cannot be taken over from the older version, has no folder to be saved in, or loads with
 * damaged items. Each VEILNEST_LOCALISED entry pairs a name in the FoldersCatalog group with its
 * text. Callers fill %1 and %2 with positions, reasons or quoted paths and titles.
 */
#include "model/FoldersCatalogTexts.h"

#include "framework/core/Locale.h"

namespace FoldersCatalogTexts {

// Wraps %1 in the curly quotation marks U+201C and U+201D. The paths and titles that the other
// texts take as %1 or %2 are meant to be quoted this way before they are filled in.
VEILNEST_LOCALISED(FoldersCatalog, kQuoted, "\u201C%1\u201D")
VEILNEST_LOCALISED(FoldersCatalog, kListUnreadableKeptAside,
                   "The list of items could not be read, so the list starts empty. The file was kept as %1.")
VEILNEST_LOCALISED(FoldersCatalog, kListUnreadableLeftInPlace,
                   "The list of items could not be read from %1. The list starts empty, and the file is left as it "
                   "is.")
VEILNEST_LOCALISED(FoldersCatalog, kOlderListNotTakenOver,
                   "The list of items could not be taken over from the older version: %1. The list starts empty.")
VEILNEST_LOCALISED(FoldersCatalog, kNoFolderForTheList, "There is no folder to keep the list of items in")
VEILNEST_LOCALISED(FoldersCatalog, kDamagedItems,
                   "The stored list of items was damaged where these items are kept. The rest of the list was read "
                   "as it was saved.")
VEILNEST_LOCALISED(FoldersCatalog, kDamagedItemFound, "%1 was found again, and what the list shows of it was read anew.")
VEILNEST_LOCALISED(FoldersCatalog, kDamagedItemMissing,
                   "Item %1, stored as %2, could not be found. It stays in the list as a missing item.")
VEILNEST_LOCALISED(FoldersCatalog, kDamagedItemsMore, "%1 more items were damaged as well.")

}  // namespace FoldersCatalogTexts
