#include "model/FoldersCatalogTexts.h"

#include "framework/core/Locale.h"

namespace FoldersCatalogTexts {

VEILNEST_LOCALISED(FoldersCatalog, kQuoted, "\u201C%1\u201D")
VEILNEST_LOCALISED(FoldersCatalog, kListUnreadableKeptAside,
                   "The list of items could not be read, so the list starts empty. The file was kept as %1.")
VEILNEST_LOCALISED(FoldersCatalog, kListUnreadableLeftInPlace,
                   "The list of items could not be read from %1. The list starts empty, and the file is left as it "
                   "is.")
VEILNEST_LOCALISED(FoldersCatalog, kOlderListNotTakenOver,
                   "The list of items could not be taken over from the older version: %1. The list starts empty.")
VEILNEST_LOCALISED(FoldersCatalog, kNoFolderForTheList, "There is no folder to keep the list of items in")

}  // namespace FoldersCatalogTexts
