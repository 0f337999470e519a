/*
 * Implements path-based file-system items on POSIX calls and the platform layer, plus a batch
 * reader that answers from open folder descriptors. FolderItem holds only a cleaned absolute path
 * and the errno of its last failing operation; its stat-based queries go through plat::OneLook, so
 * a scope can reuse one look at an item. SetName checks the parent's .hidden list before renaming
 * and rewrites it afterwards, undoing the rename when the rewrite fails. FolderLooks keeps one
 * O_PATH descriptor and one parsed .hidden list per folder, drops them all when the OneLook paths
 * generation changes or 256 folders are open, and hands over to FolderItem's own getters whenever
 * it can't use a folder.
 */
#include "framework/core/FolderItem.h"

#include "platform/FileSystem.h"
#include "platform/HiddenList.h"
#include "platform/OneLook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

namespace {

QString cleanAbsolute(const QString& path) {
    // A relative "x/../y" taken in /home becomes "/home/x/../y", which cleanPath turns into
    // "/home/y".
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path);
    QString p = QDir::cleanPath(absolute);
    // Keeps mPath non-empty, so Name, Parent and folderOf always have a path to split.
    if (p.isEmpty()) p = QStringLiteral("/");
    return p;
}

QString childPath(const QString& folder, const QString& name) {
    // Without the root case a child of "/" would become "//name".
    return folder == QStringLiteral("/") ? QLatin1Char('/') + name : folder + QLatin1Char('/') + name;
}

// A name must be exactly one component: a "/" or ".." would leave the folder, and a NUL would cut
// the native path short.
bool isPlainName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0)) &&
           name != QStringLiteral(".") && name != QStringLiteral("..");
}

// An instant needs no time zone: a QDateTime in local time would look the
// zone up (stat of /etc/localtime) twice per date.
Date dateFromMs(qint64 ms) { return Date::FromMSecsSinceEpoch(ms); }

// Nanoseconds are truncated to milliseconds: tv_sec 5 with tv_nsec 999999999 gives 5999 ms.
Date dateFromTimespec(const struct timespec& ts) { return dateFromMs(qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000); }

// Some file systems answer a birth time of 0 for an item whose birth they
// never recorded: that is no date, not 1 January 1970.
Date birthDate(qint64 ms) { return ms == 0 ? Date(0) : dateFromMs(ms); }

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Inside a OneLook scope the item is examined once per stretch of work.
bool lstatOk(const QString& path, struct stat& st) { return plat::OneLook::Stat(native(path), false, st) == 0; }
// The boolean picks whether links are followed: lstatOk looks at a link itself, and statOk looks
// at its target.
bool statOk(const QString& path, struct stat& st) { return plat::OneLook::Stat(native(path), true, st) == 0; }

}  // namespace

FolderItem::FolderItem(const QString& absolutePath) : mPath(cleanAbsolute(absolutePath)) {}

FolderItemPtr FolderItem::FromPath(const QString& absolutePath) {
    if (absolutePath.isEmpty()) return nullptr;
    return std::make_shared<FolderItem>(absolutePath);
}

QString FolderItem::ShellPath() const {
    static const QString special = QStringLiteral(" \t\n\\'\"`$&|;<>()[]{}*?!#~=%");
    QString out;
    for (const QChar ch : mPath) {
        if (special.contains(ch)) out += QLatin1Char('\\');
        out += ch;
    }
    return out;
}

QString FolderItem::Name() const {
    if (mPath == QStringLiteral("/")) return QStringLiteral("/");
    // The text after the last slash, so "/home/ann" gives "ann".
    return mPath.mid(mPath.lastIndexOf(QLatin1Char('/')) + 1);
}

bool FolderItem::SetName(const QString& newName) {
    // Cleared first so that a success, including the same-name case, leaves 0.
    mLastError = 0;
    if (!isPlainName(newName)) {
        mLastError = EINVAL;
        return false;
    }
    const FolderItemPtr parent = Parent();
    if (!parent) {
        mLastError = EPERM;
        return false;
    }
    if (!Exists()) {
        mLastError = ENOENT;
        return false;
    }
    const QString oldName = Name();
    // Renaming to the current name succeeds without touching the disk or the list.
    if (newName == oldName) return true;

    // Refuse before touching anything when the .hidden entry couldn't follow.
    int listError = plat::HiddenList::Check(parent->mPath);
    // A listed item whose new name can't be written as a line would lose its hidden state, so the
    // rename is refused with EINVAL.
    if (listError == 0 && plat::HiddenList::Contains(parent->mPath, oldName) &&
        !plat::HiddenList::IsListableName(newName)) {
        listError = EINVAL;
    }
    if (listError != 0) {
        mLastError = listError;
        return false;
    }

    const QString oldPath = mPath;
    const QString target = childPath(parent->mPath, newName);
    // An existing target is never overwritten; the platform call's errno, for example EEXIST, is
    // kept.
    if (const int err = plat::RenameNoReplace(oldPath, target); err != 0) {
        mLastError = err;
        return false;
    }
    // Done only after the rename has succeeded, so the list never names an item that wasn't
    // renamed.
    listError = plat::HiddenList::Rename(parent->mPath, oldName, newName);
    if (listError == 0) {
        mPath = target;
        return true;
    }
    // The list couldn't be rewritten (a full disk, a .hidden that is a link):
    // undo the rename so the item doesn't silently change its visible state.
    mLastError = listError;
    // When the undo also fails, mPath follows the file to its new name, and the list's error is
    // still reported.
    if (plat::RenameNoReplace(target, oldPath) != 0) mPath = target;
    return false;
}

FolderItemPtr FolderItem::Parent() const {
    if (mPath == QStringLiteral("/")) return nullptr;
    const qsizetype slash = mPath.lastIndexOf(QLatin1Char('/'));
    // A slash at index 0 means the parent is root: "/a" gives "/", while "/a/b" gives "/a".
    if (slash <= 0) return std::make_shared<FolderItem>(QStringLiteral("/"));
    return std::make_shared<FolderItem>(mPath.left(slash));
}

FolderItemPtr FolderItem::Child(const QString& name) const {
    if (!isPlainName(name)) return nullptr;
    return std::make_shared<FolderItem>(childPath(mPath, name));
}

bool FolderItem::Exists() const {
    struct stat st {};
    return lstatOk(mPath, st);
}

bool FolderItem::Directory() const {
    struct stat st {};
    return statOk(mPath, st) && S_ISDIR(st.st_mode);
}

bool FolderItem::IsAlias() const {
    struct stat st {};
    return lstatOk(mPath, st) && S_ISLNK(st.st_mode);
}

int FolderItem::Count() const {
    if (!Directory()) return 0;
    // The folder is listed again on every call; hidden and system entries count.
    return int(QDir(mPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size());
}

FolderItemPtr FolderItem::Item(int index) const {
    if (!Directory() || index < 1) return nullptr;
    QStringList names =
        QDir(mPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    if (index > names.size()) return nullptr;
    return Child(names.at(index - 1));
}

Date FolderItem::CreationDate() const {
    // Without a birth time the modification time stands in; a birth time of 0 becomes Date(0).
    if (const auto birth = plat::BirthTimeMs(mPath)) return birthDate(*birth);
    return ModificationDate();
}

Date FolderItem::ModificationDate() const {
    struct stat st {};
    if (!statOk(mPath, st)) return Date(0);
    return dateFromTimespec(st.st_mtim);
}

namespace {
std::optional<std::pair<Date, Date>> datesOf(const std::optional<plat::ItemTimes>& times) {
    if (!times) return std::nullopt;
    const Date modified = dateFromMs(times->modifiedMs);
    // A missing birth time makes creation equal to modification, and a birth time of 0 gives
    // Date(0), as CreationDate does.
    return std::pair(times->bornMs ? birthDate(*times->bornMs) : modified, modified);
}
}  // namespace

std::optional<std::pair<Date, Date>> FolderItem::CreationAndModificationDates() const {
    return datesOf(plat::TimesOf(mPath));
}

qint64 FolderItem::Length() const {
    struct stat st {};
    // A folder or an item that can't be examined reports 0 bytes.
    if (!statOk(mPath, st) || S_ISDIR(st.st_mode)) return 0;
    return qint64(st.st_size);
}

bool FolderItem::Visible() const {
    const FolderItemPtr parent = Parent();
    if (!parent) return true;
    return !plat::HiddenList::Contains(parent->mPath, Name());
}

bool FolderItem::SetVisible(bool visible) {
    const FolderItemPtr parent = Parent();
    if (!parent) {
        mLastError = EPERM;
        return false;
    }
    // Showing a missing item is allowed, since it only removes an entry; hiding one would write a
    // stale entry.
    if (!visible && !Exists()) {
        mLastError = ENOENT;
        return false;
    }
    // The flag passed to Set means "hidden", which is the opposite of visible.
    mLastError = plat::HiddenList::Set(parent->mPath, Name(), !visible);
    return mLastError == 0;
}

bool FolderItem::Locked() const { return plat::IsImmutable(mPath); }

bool FolderItem::SetLocked(bool locked) {
    mLastError = plat::SetImmutable(mPath, locked);
    return mLastError == 0;
}

bool FolderItem::IsReadable() const { return plat::HasAccess(mPath, R_OK); }
bool FolderItem::IsWriteable() const { return plat::HasAccess(mPath, W_OK); }

bool FolderItem::Delete() {
    // The guard runs OneLook::Forget on every return path, so cached looks don't outlive the
    // deletion.
    const struct Forget {
        ~Forget() { plat::OneLook::Forget(); }
    } forget;
    const QByteArray p = native(mPath);
    struct stat st {};
    // A raw lstat rather than lstatOk, so the choice between rmdir and unlink rests on a fresh
    // look, not a cached one.
    if (::lstat(p.constData(), &st) != 0) {
        mLastError = errno;
        return false;
    }
    // A link is unlinked itself, never its target; rmdir fails on a folder that isn't empty.
    const int rc = S_ISDIR(st.st_mode) ? ::rmdir(p.constData()) : ::unlink(p.constData());
    mLastError = rc == 0 ? 0 : errno;
    return rc == 0;
}

bool FolderItem::CreateAsFolder() {
    // Cached stats dropped first, so an earlier "missing" answer for this path doesn't outlast the
    // mkdir.
    plat::OneLook::ForgetStats();
    // 0777 is narrowed by the process umask.
    const int rc = ::mkdir(native(mPath).constData(), 0777);
    mLastError = rc == 0 ? 0 : errno;
    return rc == 0;
}

bool FolderItem::SameObjectAs(const FolderItem& other) const {
    return plat::SameObject(mPath, other.mPath, false);
}

// --- FolderLooks ----------------------------------------------------------------

struct FolderLooks::Folder {
    // Stays -1 when the open failed; folderOf then returns nullptr and the getters answer.
    int fd = -1;  // O_PATH
    bool listRead = false;
    // Raw bytes, compared against the encoded name.
    QSet<QByteArray> listed;  // the lines of its .hidden list

    // Runs when mFolders is cleared or the map is destroyed, so evicted folders close their
    // descriptors.
    ~Folder() {
        if (fd >= 0) ::close(fd);
    }
};

namespace {
// Folders held open at once; past that they are let go and opened again as
// their items come.
constexpr size_t kMostOpenFolders = 256;
}  // namespace

FolderLooks::FolderLooks() = default;
FolderLooks::~FolderLooks() = default;

FolderLooks::Folder* FolderLooks::folderOf(const FolderItem& item, QStringView& name) {
    if (!plat::OneLook::Active()) return nullptr;
    // Anything that ran meanwhile, or a change made here, may have moved a
    // folder or rewritten its list.
    if (mGeneration != plat::OneLook::PathsGeneration()) {
        mLast = nullptr;
        mFolders.clear();
        mGeneration = plat::OneLook::PathsGeneration();
    }
    const QString& path = item.mPath;
    // An item's dates and its visible state are asked one after the other.
    if (mLast && path == mLastPath) {
        // The name views mLastPath here and the item's path below, so a caller must use it before
        // the next folderOf call.
        name = QStringView(mLastPath).sliced(mLastSlash + 1);
        return mLast->fd >= 0 ? mLast : nullptr;
    }
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // No slash, or the path "/", leaves no folder to open.
    if (slash < 0 || path.size() == 1) return nullptr;  // "/" has no folder
    name = QStringView(path).sliced(slash + 1);
    // "/a" gives folder "/" and name "a"; "/a/b" gives "/a" and "b".
    const QStringView folder = slash == 0 ? QStringView(u"/") : QStringView(path).first(slash);
    mLastPath = path;
    mLastSlash = slash;
    // Items of one folder mostly come one after another.
    if (!mLast || folder != mLastFolder) {
        QString key = folder.toString();
        auto it = mFolders.find(key);
        if (it == mFolders.end()) {
            // Reaching the cap closes all the folders, not just the oldest; mLast is reassigned
            // just below, so it never points at a freed folder.
            if (mFolders.size() >= kMostOpenFolders) mFolders.clear();
            auto made = std::make_unique<Folder>();
            // O_PATH gives a descriptor only for the *at calls that follow, without reading the
            // folder.
            made->fd = ::open(QFile::encodeName(key).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            it = mFolders.emplace(key, std::move(made)).first;
        }
        mLast = it->second.get();
        // emplace copied key, so moving it here leaves the map entry intact.
        mLastFolder = std::move(key);
    }
    return mLast->fd >= 0 ? mLast : nullptr;
}

std::optional<std::pair<Date, Date>> FolderLooks::CreationAndModificationDates(const FolderItem& item) {
    QStringView name;
    const Folder* folder = folderOf(item, name);
    if (!folder) return item.CreationAndModificationDates();
    // Looks the item up relative to the folder's descriptor, not by its whole path.
    return datesOf(plat::TimesAt(folder->fd, QFile::encodeName(name.toString())));
}

bool FolderLooks::Visible(const FolderItem& item) {
    QStringView name;
    Folder* folder = folderOf(item, name);
    if (!folder) return item.Visible();
    if (!folder->listRead) {
        // Each folder's list is read once per generation.
        for (const QByteArray& line : plat::HiddenList::ReadLinesAt(folder->fd)) folder->listed.insert(line);
        folder->listRead = true;
    }
    // As the list's own reader answers: only a name that can be a line is listed.
    const QString text = name.toString();
    // A name that can't be a line never counts as listed, even if the same bytes appear in the
    // list.
    return !(plat::HiddenList::IsListableName(text) && folder->listed.contains(QFile::encodeName(text)));
}

}  // namespace fw
