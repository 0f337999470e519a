#pragma once

#include "framework/core/FolderItem.h"
#include "platform/FolderWatcher.h"

#include <QObject>

// The main window's folder watcher: watches one item at a time and raises
// DirectoryChanged when it or its contents change. The item is followed when
// it is hidden or shown (renamed with or without a leading dot).
class MyFolderNotification : public QObject {
    Q_OBJECT

public:
    explicit MyFolderNotification(QObject* parent = nullptr);

    // Watches `item` from now on; throws fw::NilObjectException for a null
    // item. An item that doesn't exist leaves nothing watched.
    void Subscribe(const fw::FolderItemPtr& item);
    void Unsubscribe();
    // The watched item, under its current name; nullptr when nothing is watched.
    fw::FolderItemPtr Directory() const;

signals:
    void DirectoryChanged(int eventMask, int eventCount);

private:
    plat::FolderWatcher mWatcher;
};
