#include "model/FoldersManagement.h"

#include "framework/core/Text.h"
#include "framework/core/Yield.h"
#include "model/AppState.h"
#include "model/FileManager.h"
#include "model/FolderItemExtensions.h"
#include "platform/FileSystem.h"
#include "platform/ReservedFolders.h"
#include "platform/XdgFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <unistd.h>

#include <vector>

namespace FoldersManagement {

namespace {

using plat::FileId;
namespace rf = plat::ReservedFolders;

std::optional<QString>& executableOverride() {
    static std::optional<QString> path;
    return path;
}

QString executablePath() {
    if (executableOverride()) return *executableOverride();
    if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

// The file type the program registers for applications: names ending in ".app".
bool isApplication(const fw::FolderItemPtr& item) {
    static const QString ending = QStringLiteral(".app");
    const QString name = item->Name();
    return name.size() > ending.size() && fw::TextEquals(name.right(ending.size()), ending);
}

// A reserved folder matches both as the path names it and as what a link there
// leads to, so a Documents folder that is a link to elsewhere is still found.
std::vector<FileId> identitiesOf(const QStringList& folders) {
    std::vector<FileId> ids;
    for (const QString& folder : folders) {
        if (const auto own = plat::IdentityOf(folder, false)) ids.push_back(*own);
        if (const auto target = plat::IdentityOf(folder, true)) ids.push_back(*target);
    }
    return ids;
}

bool isOneOf(const std::optional<FileId>& id, const std::vector<FileId>& ids) {
    if (!id) return false;
    for (const FileId& candidate : ids) {
        if (candidate == *id) return true;
    }
    return false;
}

// The folders that hold the item, from the item itself (when it is a folder)
// up to "/". The parent's links are resolved first: an item reached through a
// link lives where the link leads, and that is what must not be hidden.
// The walk stops at the home folder and at /run/media: what lies above them
// says nothing of the items inside (some systems keep homes in /var/home and
// mount removable drives in /run/media/<user>, while /var and /run hold the
// system's own files).
std::vector<std::optional<FileId>> enclosingFolders(const fw::FolderItemPtr& item) {
    std::vector<std::optional<FileId>> chain;
    if (item->Directory()) chain.push_back(plat::IdentityOf(item->NativePath(), false));
    const fw::FolderItemPtr parent = item->Parent();
    if (!parent) return chain;
    QString dir = QFileInfo(parent->NativePath()).canonicalFilePath();
    if (dir.isEmpty()) dir = parent->NativePath();
    const QString home = QFileInfo(plat::Xdg::Home()).canonicalFilePath();
    const QString media = QStringLiteral("/run/media");
    for (;;) {
        chain.push_back(plat::IdentityOf(dir, true));
        if (dir == QStringLiteral("/") || dir == media || (!home.isEmpty() && dir == home)) break;
        const qsizetype slash = dir.lastIndexOf(QLatin1Char('/'));
        dir = slash <= 0 ? QStringLiteral("/") : dir.left(slash);
    }
    return chain;
}

bool insideAny(const std::vector<std::optional<FileId>>& chain, const QStringList& folders) {
    if (folders.isEmpty()) return false;
    const std::vector<FileId> ids = identitiesOf(folders);
    for (const auto& level : chain) {
        if (isOneOf(level, ids)) return true;
        fw::Yield();
    }
    return false;
}

// The path `path` leads to once its links are resolved, also when its last
// parts don't exist yet.
QString resolvedPath(const QString& path) {
    QString existing = QDir::cleanPath(path);
    QString rest;
    while (!QFileInfo::exists(existing) && existing != QStringLiteral("/")) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash < 0) return {};
        rest = existing.mid(slash) + rest;
        existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return canonical.isEmpty() ? QString() : QDir::cleanPath(canonical + rest);
}

// The folders above each of `folders`, up to "/". Hiding one renames the path
// of the folder inside, so every program that keeps its data there would lose
// it; both the path as it is set and the one its links lead to count, and a
// link on the way is itself such a folder.
std::vector<FileId> holdersOf(const QStringList& folders) {
    std::vector<FileId> ids;
    for (const QString& folder : folders) {
        for (QString dir : {QDir::cleanPath(folder), resolvedPath(folder)}) {
            while (dir.size() > 1) {
                const qsizetype slash = dir.lastIndexOf(QLatin1Char('/'));
                if (slash < 0) break;
                dir = slash == 0 ? QStringLiteral("/") : dir.left(slash);
                if (const auto id = plat::IdentityOf(dir, false)) ids.push_back(*id);
            }
        }
    }
    return ids;
}

bool holdsAny(const fw::FolderItemPtr& item, const QStringList& folders) {
    if (folders.isEmpty()) return false;
    return isOneOf(plat::IdentityOf(item->NativePath(), false), holdersOf(folders));
}

bool isItemFolder(const fw::FolderItemPtr& item, rf::Domain domain, rf::Kind kind) {
    const QStringList folders = rf::Folders(domain, kind);
    if (folders.isEmpty()) return false;
    if (kind == rf::Kind::Public) {
        const fw::FolderItemPtr parent = item->Parent();
        return parent && isOneOf(plat::IdentityOf(parent->NativePath(), true), identitiesOf(folders));
    }
    return isOneOf(plat::IdentityOf(item->NativePath(), false), identitiesOf(folders));
}

bool isSystemOrReserved(const fw::FolderItemPtr& item) {
    const bool directory = item->Directory();
    // A folder's list of hidden names: shown, it would stop hiding every item it names.
    if (!directory && item->Name() == QLatin1String(".hidden")) return true;
    const std::vector<std::optional<FileId>> chain = enclosingFolders(item);
    for (const rf::Domain domain : rf::kDomains) {
        for (const rf::Kind kind : {rf::Kind::Library, rf::Kind::System}) {
            const QStringList folders = rf::Folders(domain, kind);
            if (insideAny(chain, folders)) return true;
            if (directory && holdsAny(item, folders)) return true;
        }
        if (directory) {
            for (const rf::Kind kind : rf::kItemFolders) {
                if (isItemFolder(item, domain, kind)) return true;
            }
        }
        fw::Yield();
    }
    return false;
}

// The identity that isEqual compares: the object at the path itself, a link
// not followed. An item that isn't there has none, and is equal to none.
std::optional<FileId> identityOf(const fw::FolderItemPtr& item) {
    return item ? plat::IdentityOf(item->NativePath(), false) : std::nullopt;
}

// Whether an item of the list as it stands now is the object of identity `id`.
bool listedNow(const FileId& id) {
    for (const fw::FolderItemPtr& listed : AppState::Instance().Folders()) {
        if (identityOf(listed) == id) return true;
        fw::Yield();
    }
    return false;
}

qint32 testPath(const fw::FolderItemPtr& item, ListedItems* listed) {
    if (!item) return kSystemFolder;
    // Every later test, and every later use, would reach the item by a path
    // that may name another one.
    if (!plat::PathIsUnambiguous(item->AbsolutePath())) return kNameNotText;
    if (AppState::Exists()) {
        // Taken once: a batch asks this for every item it adds.
        if (const auto candidate = identityOf(item)) {
            if ((!listed || listed->MayHold(*candidate)) && listedNow(*candidate)) return kAlreadyListed;
        }
    }
    if (isApplication(item)) return kIsApplication;
    if (ContainsApplication(item)) return kHoldsRunningProgram;
    if (isSystemOrReserved(item)) return kSystemFolder;
    return kMayBeAdded;
}

}  // namespace

bool ListedItems::MayHold(const FileId& id) {
    if (!mTaken) {
        mTaken = true;
        for (const fw::FolderItemPtr& listed : AppState::Instance().Folders()) {
            if (const auto identity = identityOf(listed)) mIdentities.insert({identity->device, identity->inode});
        }
    }
    return mIdentities.contains({id.device, id.inode});
}

void ListedItems::Added(const fw::FolderItemPtr& item) {
    // Until the list is looked at, it holds the item anyway.
    if (!mTaken) return;
    if (const auto identity = identityOf(item)) mIdentities.insert({identity->device, identity->inode});
}

qint32 TestPath(const fw::FolderItemPtr& item) { return testPath(item, nullptr); }

qint32 TestPath(const fw::FolderItemPtr& item, ListedItems& listed) { return testPath(item, &listed); }

bool GetFolderPermissions(const fw::FolderItemPtr& item) {
    if (!item) return false;
    const fw::FolderItemPtr parent = item->Parent();
    if (!parent) return false;
    // A link's own mode means nothing on Linux: renaming it needs only the folder.
    const bool itemWritable = item->IsAlias() || plat::HasAccess(item->NativePath(), W_OK);
    return itemWritable && plat::HasAccess(parent->NativePath(), W_OK | X_OK);
}

bool ContainsApplication(const fw::FolderItemPtr& item) {
    if (!item || !item->Directory()) return false;
    const fw::FolderItemPtr executable = fw::FolderItem::FromPath(executablePath());
    if (!executable) return false;
    for (fw::FolderItemPtr folder = executable->Parent(); folder; folder = folder->Parent()) {
        if (FolderItemExtensions::isEqual(folder, item)) return true;
        fw::Yield();
    }
    return false;
}

bool isLocked(const fw::FolderItemPtr& item) {
    if (!item) return false;
    return item->Directory() ? FileManager::IsLocked(item) : item->Locked();
}

ExecutablePathOverride::ExecutablePathOverride(std::optional<QString> path)
    : ScopedHook(executableOverride(), std::move(path)) {}

}  // namespace FoldersManagement
