#pragma once

#include "platform/FileSystem.h"

#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;

namespace plat {

// Watches one file-system item, and its contents when it is a folder, through
// inotify, and says so when either changes.
//
// The item is followed by identity (device and inode), not by name: when it is
// renamed inside its folder (hiding adds a leading dot, showing removes it)
// Directory() moves to the new name. The parent folder is watched as well, for
// that and because the item's invisible flag lives in the parent's ".hidden".
// An item replaced under its name (saved through a temporary file) is followed
// to the new object.
//
// Bursts of changes are merged into one DirectoryChanged a few milliseconds
// after the first, so a folder being filled doesn't raise one signal per file.
class FolderWatcher : public QObject {
    Q_OBJECT

public:
    explicit FolderWatcher(QObject* parent = nullptr);
    ~FolderWatcher() override;

    // Watches `path` (absolute, existing) from now on, instead of what was
    // watched before. False, watching nothing, when it can't be watched.
    bool Subscribe(const QString& path);
    void Unsubscribe();
    // The watched item's current path; empty when nothing is watched.
    QString Directory() const { return mPath; }

signals:
    // `eventMask`: the inotify event bits seen since the last signal;
    // `eventCount`: how many events were merged into this one.
    void DirectoryChanged(int eventMask, int eventCount);

private:
    void readEvents();
    void handleEvent(int wd, quint32 mask, const QString& name, bool* relocate);
    void relocate();
    QString findMovedItem() const;
    void follow(const QString& path, const FileId& id);
    void note(quint32 mask);
    void flush();

    int mInotify = -1;
    QSocketNotifier* mNotifier = nullptr;
    QTimer mMerge;
    QString mPath;
    FileId mId;
    int mItemWatch = -1;
    int mParentWatch = -1;
    quint32 mPendingMask = 0;
    int mPendingCount = 0;
};

}  // namespace plat
