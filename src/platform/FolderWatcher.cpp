#include "platform/FolderWatcher.h"

#include "platform/HiddenList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>

#include <sys/inotify.h>
#include <unistd.h>

namespace plat {

namespace {

// On the item: its own changes, and for a folder what happens to its entries
// (a file written inside shows as IN_CLOSE_WRITE, once per write, not per block).
constexpr quint32 kItemMask = IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                              IN_DELETE_SELF | IN_MOVE_SELF;
// On the parent: entries coming and going under the item's name, and ".hidden".
constexpr quint32 kParentMask = IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr int kMergeMs = 30;

QString nameOf(const QString& path) { return QFileInfo(path).fileName(); }
QString parentOf(const QString& path) { return QFileInfo(path).absolutePath(); }

int addWatch(int inotify, const QString& path, quint32 mask) {
    return ::inotify_add_watch(inotify, QFile::encodeName(path).constData(), mask);
}

}  // namespace

FolderWatcher::FolderWatcher(QObject* parent) : QObject(parent) {
    mInotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (mInotify >= 0) {
        mNotifier = new QSocketNotifier(mInotify, QSocketNotifier::Read, this);
        connect(mNotifier, &QSocketNotifier::activated, this, &FolderWatcher::readEvents);
    }
    mMerge.setSingleShot(true);
    mMerge.setInterval(kMergeMs);
    connect(&mMerge, &QTimer::timeout, this, &FolderWatcher::flush);
}

FolderWatcher::~FolderWatcher() {
    if (mInotify >= 0) ::close(mInotify);  // drops every watch with it
}

bool FolderWatcher::Subscribe(const QString& path) {
    Unsubscribe();
    if (mInotify < 0 || path.isEmpty() || !QDir::isAbsolutePath(path)) return false;
    const QString clean = QDir::cleanPath(path);
    const auto id = IdentityOf(clean);
    if (!id) return false;
    mItemWatch = addWatch(mInotify, clean, kItemMask);
    if (mItemWatch < 0) return false;
    mPath = clean;
    mId = *id;
    const QString parent = parentOf(clean);
    // Without the parent's watch the item is still watched; only renames go unseen.
    if (parent != clean) mParentWatch = addWatch(mInotify, parent, kParentMask);
    return true;
}

void FolderWatcher::Unsubscribe() {
    // Events already queued for these watches are dropped when read, as their
    // descriptors no longer match.
    if (mItemWatch >= 0) ::inotify_rm_watch(mInotify, mItemWatch);
    if (mParentWatch >= 0 && mParentWatch != mItemWatch) ::inotify_rm_watch(mInotify, mParentWatch);
    mItemWatch = mParentWatch = -1;
    mPath.clear();
    mId = {};
    mMerge.stop();
    mPendingMask = 0;
    mPendingCount = 0;
}

void FolderWatcher::readEvents() {
    alignas(inotify_event) char buffer[16 * 1024];
    bool mustRelocate = false;
    for (;;) {
        const ssize_t got = ::read(mInotify, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            const QString name = event->len ? QFile::decodeName(event->name) : QString();
            handleEvent(event->wd, event->mask, name, &mustRelocate);
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    if (mustRelocate) relocate();
}

void FolderWatcher::handleEvent(int wd, quint32 mask, const QString& name, bool* mustRelocate) {
    if (mPath.isEmpty()) return;
    if (mask & IN_Q_OVERFLOW) {
        // Events were lost: assume the worst.
        *mustRelocate = true;
        note(mask);
        return;
    }
    if (wd < 0) return;
    if (wd == mItemWatch) {
        if (mask & IN_IGNORED) mItemWatch = -1;  // the item is gone; its watch went with it
        if (mask & (IN_MOVE_SELF | IN_DELETE_SELF | IN_IGNORED)) *mustRelocate = true;
        note(mask);
    } else if (wd == mParentWatch) {
        if (mask & IN_IGNORED) {
            mParentWatch = -1;
            return;
        }
        if (mask & (IN_MOVE_SELF | IN_DELETE_SELF)) {
            note(mask);  // the item's path no longer leads to it
            return;
        }
        if (name == nameOf(mPath)) {
            *mustRelocate = true;
            note(mask);
        } else if (name == QLatin1String(HiddenList::kFileName)) {
            note(mask);  // the item's invisible flag may have changed
        }
    }
}

// The item left its name, or something new took it: find where the item went.
void FolderWatcher::relocate() {
    if (mPath.isEmpty()) return;
    const auto atPath = IdentityOf(mPath);
    if (atPath && *atPath == mId) {
        if (mItemWatch < 0) follow(mPath, mId);
        return;
    }
    const QString moved = findMovedItem();
    if (!moved.isEmpty()) {
        follow(moved, mId);
    } else if (atPath) {
        follow(mPath, *atPath);  // replaced under its name: the new object is the item now
    }
    // Otherwise the item is gone; its path stays, so one created there later is picked up.
}

QString FolderWatcher::findMovedItem() const {
    const QString folder = parentOf(mPath);
    const QString name = nameOf(mPath);
    // Our own renames first: the name with a leading dot added or taken away.
    QStringList candidates{QStringLiteral(".") + name};
    if (name.startsWith(u'.')) candidates.prepend(name.mid(1));
    for (const QString& candidate : candidates) {
        const QString path = folder + u'/' + candidate;
        if (IdentityOf(path) == mId) return path;
    }
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        const QString path = folder + u'/' + entry;
        if (IdentityOf(path) == mId) return path;
    }
    return {};
}

void FolderWatcher::follow(const QString& path, const FileId& id) {
    mPath = path;
    if (id == mId && mItemWatch >= 0) return;  // inotify watches the object, not the name
    const int old = mItemWatch;
    mItemWatch = addWatch(mInotify, path, kItemMask);
    if (old >= 0 && old != mItemWatch && old != mParentWatch) ::inotify_rm_watch(mInotify, old);
    mId = id;
}

void FolderWatcher::note(quint32 mask) {
    mPendingMask |= mask;
    ++mPendingCount;
    if (!mMerge.isActive()) mMerge.start();
}

void FolderWatcher::flush() {
    if (mPendingCount == 0) return;
    const int mask = int(mPendingMask & ~quint32(IN_ISDIR));
    const int count = mPendingCount;
    mPendingMask = 0;
    mPendingCount = 0;
    emit DirectoryChanged(mask, count);
}

}  // namespace plat
