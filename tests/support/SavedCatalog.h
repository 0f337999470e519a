#pragma once

#include "model/DranulPrefs.h"
#include "model/FoldersCatalog.h"
#include "model/Veilnest.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace testsupport {

// The catalog file as it is now; nullptr when there is none.
inline std::unique_ptr<DranulPrefs> SavedCatalog() {
    const fw::FolderItemPtr file = FoldersManagement::GetFolderInfoCatalog();
    if (!file || !file->Exists()) return nullptr;
    return std::make_unique<DranulPrefs>(*file, QStringLiteral("520"));
}

// The titles the catalog file holds now.
inline QStringList SavedTitles() {
    const auto store = SavedCatalog();
    if (!store) return {QStringLiteral("<no catalog>")};
    QStringList titles;
    const qint32 count = store->getIntValue(QStringLiteral("KeyHowManyFolders"));
    for (qint32 n = 1; n <= count; ++n) titles << FoldersManagement::GetFoldersInfo(store.get(), n)->FolderTitle();
    return titles;
}

}  // namespace testsupport
