#include "model/AppState.h"

#include "framework/core/FolderItem.h"
#include "framework/core/Yield.h"
#include "model/Veilnest.h"

std::vector<std::shared_ptr<fw::FolderItem>> AppState::Folders() {
    std::vector<std::shared_ptr<fw::FolderItem>> folders;
    // The list may change while this yields: its size is read again before each entry.
    for (std::size_t i = 0; i < sf.size(); ++i) {
        const std::shared_ptr<Veilnest> entry = sf[i];
        folders.push_back(entry ? entry->Folder() : nullptr);
        fw::Yield();
    }
    return folders;
}
