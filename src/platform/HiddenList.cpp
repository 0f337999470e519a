#include "platform/HiddenList.h"

#include "platform/OneLook.h"
#include "platform/StoredFile.h"

#include <QHash>
#include <QSet>

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::HiddenList {

namespace {

QByteArray listPath(const QString& folder) {
    QByteArray path = QFile::encodeName(folder);
    if (!path.endsWith('/')) path += '/';
    return path + kFileName;
}

// How many names a list is searched for before its lines are indexed.
constexpr qsizetype kSearchesBeforeIndex = 32;

// Where the next line that is exactly `entry` starts in a list's bytes,
// searching from `from`; -1 when there is none.
qsizetype findLine(const QByteArray& bytes, const QByteArray& entry, qsizetype from = 0) {
    for (qsizetype at = bytes.indexOf(entry, from); at >= 0; at = bytes.indexOf(entry, at + 1)) {
        const qsizetype end = at + entry.size();
        if ((at == 0 || bytes[at - 1] == '\n') && (end == bytes.size() || bytes[end] == '\n')) return at;
    }
    return -1;
}

// The list as it is on disk, bytes untouched. Asking whether a name is
// listed looks through the bytes (an item's hide or show asks several times,
// and a list may name thousands); only a change splits them into lines.
struct Listing {
    int error = 0;        // errno of a list that exists but can't be used
    bool exists = false;
    QByteArray bytes;
    // What has been asked of these bytes: a hide or a show asks after its
    // item's two names again and again, through several layers, and a list of
    // thousands of names is searched for each once. Shared by the copies,
    // which hold the same bytes.
    struct Asked {
        QHash<QByteArray, bool> answers;
        // Every line, once more names have been asked after than a hide or
        // a show asks: a fill of the rows of a folder of thousands asks after
        // each of them, and one search of the whole list per name would grow
        // with the square of the folder.
        QSet<QByteArray> lines;
        bool indexed = false;
    };
    std::shared_ptr<Asked> asked = std::make_shared<Asked>();

    bool lists(const QByteArray& entry) const {
        if (entry.isEmpty()) return false;
        Asked& a = *asked;
        if (a.indexed) return a.lines.contains(entry);
        if (const auto known = a.answers.constFind(entry); known != a.answers.constEnd()) return *known;
        if (a.answers.size() >= kSearchesBeforeIndex) {
            for (const QByteArray& line : bytes.split('\n')) {
                if (!line.isEmpty()) a.lines.insert(line);
            }
            a.indexed = true;
            a.answers.clear();
            return a.lines.contains(entry);
        }
        const bool listed = findLine(bytes, entry) >= 0;
        a.answers.insert(entry, listed);
        return listed;
    }
    QList<QByteArray> lines() const {
        QList<QByteArray> lines;
        for (const QByteArray& line : bytes.split('\n')) {
            if (!line.isEmpty()) lines.append(line);
        }
        return lines;
    }
    // In the form every rewrite gives a list: each line ends in a newline and
    // none is empty. Such a list changes by one line without being split.
    bool tidy() const {
        return bytes.isEmpty() || (bytes.front() != '\n' && bytes.back() == '\n' && !bytes.contains("\n\n"));
    }
};

QByteArray joined(const QList<QByteArray>& lines) {
    QByteArray bytes;
    for (const QByteArray& line : lines) bytes += line + '\n';
    return bytes;
}

// The list with `entry` added at its end, or with every line that is `entry`
// dropped: the bytes a rewrite of its lines would give. A list of thousands of
// names is saved at every hide and show, so a tidy one is edited where it
// stands; any other is tidied through its lines.
QByteArray edited(const Listing& listing, const QByteArray& entry, bool hidden) {
    if (!listing.tidy()) {
        QList<QByteArray> lines = listing.lines();
        if (hidden) lines.append(entry); else lines.removeAll(entry);
        return joined(lines);
    }
    const QByteArray& bytes = listing.bytes;
    if (hidden) return bytes + entry + '\n';
    QByteArray kept;
    kept.reserve(bytes.size());
    // A tidy list ends in a newline, so every line found has one after it.
    qsizetype from = 0;
    for (qsizetype at = findLine(bytes, entry); at >= 0; at = findLine(bytes, entry, from)) {
        kept.append(bytes.constData() + from, at - from);
        from = at + entry.size() + 1;
    }
    kept.append(bytes.constData() + from, bytes.size() - from);
    return kept;
}

Listing loadAt(int folderFd) {
    Listing listing;
    int error = 0;
    struct stat info {};
    const int fd = StoredFile::OpenRegularAt(folderFd, kFileName, error, &info);
    if (fd < 0) {
        listing.exists = error != ENOENT && error != ENOTDIR;
        if (listing.exists) listing.error = error;
        return listing;
    }
    listing.exists = true;
    // One byte past the limit tells a list that grew while it was read.
    QByteArray bytes;
    char buffer[16384];
    while (bytes.size() <= kMaxBytes && info.st_size <= kMaxBytes) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            listing.error = errno;
            break;
        }
        bytes.append(buffer, n);
    }
    ::close(fd);
    if (listing.error == 0 && (info.st_size > kMaxBytes || bytes.size() > kMaxBytes)) listing.error = EFBIG;
    if (listing.error == 0) listing.bytes = bytes;
    return listing;
}

// Inside a OneLook scope each folder's list is read once: the lists read, and
// those this program wrote, as they are now.
struct KeptListings {
    quint64 generation = 0;
    QHash<QString, Listing> byFolder;

    const Listing* find(const QString& folder) {
        if (!OneLook::Active()) return nullptr;
        if (generation != OneLook::Generation()) return nullptr;
        const auto it = byFolder.constFind(folder);
        return it == byFolder.constEnd() ? nullptr : &*it;
    }
    void keep(const QString& folder, const Listing& listing) {
        if (!OneLook::Active()) return;
        if (generation != OneLook::Generation()) {
            byFolder.clear();
            generation = OneLook::Generation();
        }
        byFolder.insert(folder, listing);
    }
};

thread_local KeptListings tKept;

Listing readList(const QString& folder) {
    // O_PATH: the folder need only be searchable, as for opening the list by its path.
    const int folderFd = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        const int error = errno;
        Listing none;  // no folder, no list
        none.exists = error != ENOENT && error != ENOTDIR;
        if (none.exists) none.error = error;
        return none;
    }
    Listing listing = loadAt(folderFd);
    ::close(folderFd);
    return listing;
}

Listing load(const QString& folder) {
    if (const Listing* kept = tKept.find(folder)) return *kept;
    Listing listing = readList(folder);
    tKept.keep(folder, listing);
    return listing;
}

// The list of `folder` once `written` (0 or an errno value) is known.
// `changed`: the entries the change added (true) or dropped (false); every
// other line is as it was, and so is what was asked of it.
int stored(const QString& folder, const Listing& old, const QByteArray& bytes, int written,
           const QHash<QByteArray, bool>& changed) {
    // The folder changed: its dates, maybe its list.
    OneLook::Forget();
    if (written == 0) {
        Listing now;
        now.exists = !bytes.isEmpty();
        now.bytes = bytes;
        // A change's own lines are carried over, and the answers searched
        // for; a whole list's lines are made again if many names are asked.
        if (old.asked->indexed) {
            for (auto it = changed.cbegin(); it != changed.cend(); ++it) now.asked->answers.insert(it.key(), it.value());
        } else {
            now.asked->answers = old.asked->answers;
            now.asked->answers.insert(changed);
        }
        tKept.keep(folder, now);
    }
    return written;
}

// Writes `bytes`, the list's new lines each ending in a newline; none left
// removes the list. `changed` as for stored().
int store(const QString& folder, const Listing& old, const QByteArray& bytes, const QHash<QByteArray, bool>& changed) {
    const QByteArray path = listPath(folder);
    if (bytes.isEmpty()) {
        if (!old.exists) return 0;
        const int refused = StoredFile::CheckReplaceable(path);
        if (refused != 0 && refused != ENOENT) return refused;
        return stored(folder, old, {}, (::unlink(path.constData()) == 0 || errno == ENOENT) ? 0 : errno, changed);
    }
    // A list that grew past the limit would list nothing at all.
    if (bytes.size() > kMaxBytes) return EFBIG;
    // A list is saved at every hide and show, and its folder may be huge.
    return stored(folder, old, bytes, StoredFile::Replace(path, bytes, {}, StoredFile::Leftovers::FirstSaveInRun),
                  changed);
}

}  // namespace

QList<QByteArray> ReadLinesAt(int folderFd) { return loadAt(folderFd).lines(); }

QStringList Read(const QString& folder) {
    QStringList names;
    for (const QByteArray& line : load(folder).lines()) names.append(QFile::decodeName(line));
    return names;
}

bool Contains(const QString& folder, const QString& name) {
    return IsListableName(name) && load(folder).lists(QFile::encodeName(name));
}

int Check(const QString& folder) { return load(folder).error; }

bool IsListableName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('\n')) && !name.contains(QLatin1Char('/')) &&
           !name.contains(QChar(0)) && name != QStringLiteral(".") && name != QStringLiteral("..");
}

int Set(const QString& folder, const QString& name, bool hidden) {
    if (!IsListableName(name)) return hidden ? EINVAL : 0;  // such a name is never listed
    Listing listing = load(folder);
    if (listing.error) return listing.error;
    const QByteArray entry = QFile::encodeName(name);
    if (listing.lists(entry) == hidden) return 0;
    return store(folder, listing, edited(listing, entry, hidden), {{entry, hidden}});
}

int Rename(const QString& folder, const QString& oldName, const QString& newName) {
    if (oldName == newName) return 0;
    Listing listing = load(folder);
    if (listing.error) return listing.error;
    const QByteArray oldEntry = QFile::encodeName(oldName);
    const QByteArray newEntry = QFile::encodeName(newName);
    const bool oldListed = IsListableName(oldName) && listing.lists(oldEntry);
    const bool newListed = IsListableName(newName) && listing.lists(newEntry);
    if (!oldListed && !newListed) return 0;
    if (oldListed && !IsListableName(newName)) return EINVAL;
    QList<QByteArray> lines;
    for (const QByteArray& line : listing.lines()) {
        if (newListed && line == newEntry) continue;
        // The new name takes the old one's place, so the order stays as it was.
        if (oldListed && line == oldEntry) {
            if (!lines.contains(newEntry)) lines.append(newEntry);
            continue;
        }
        lines.append(line);
    }
    QHash<QByteArray, bool> changed;
    if (oldListed) changed.insert(oldEntry, false);
    // The new name is listed where the old one was, and only there.
    changed.insert(newEntry, oldListed && newEntry != oldEntry);
    return store(folder, listing, joined(lines), changed);
}

}  // namespace plat::HiddenList
