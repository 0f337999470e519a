/*
 * Wraps one platform watcher: Subscribe and Unsubscribe pass straight to it, its changes come out
 * as this object's signal, and Directory turns its path back into an item.
 */
#include "model/MyFolderNotification.h"

#include "framework/core/Exceptions.h"

MyFolderNotification::MyFolderNotification(QObject* parent) : QObject(parent) {
    connect(&mWatcher, &plat::FolderWatcher::DirectoryChanged, this, &MyFolderNotification::DirectoryChanged);
}

void MyFolderNotification::Subscribe(const fw::FolderItemPtr& item) {
    if (!item) throw fw::NilObjectException(QStringLiteral("The item is Nil."));
    mWatcher.Subscribe(item->NativePath());
}

void MyFolderNotification::Unsubscribe() {
    mWatcher.Unsubscribe();
}

fw::FolderItemPtr MyFolderNotification::Directory() const {
    const QString path = mWatcher.Directory();
    // An empty path means nothing is watched.
    return path.isEmpty() ? nullptr : fw::FolderItem::FromPath(path);
}
