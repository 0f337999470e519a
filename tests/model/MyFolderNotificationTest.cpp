/*
 * Tests MyFolderNotification, which watches one folder item. Subscribe sets Directory and leads to
 * DirectoryChanged when files appear; the watcher follows the folder through a rename. Unsubscribe
 * clears Directory and stops the signals. Because the signal arrives through the Qt event loop,
 * the tests pump that loop while waiting.
 */
#include "model/MyFolderNotification.h"

#include "framework/core/Exceptions.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Runs the event loop for up to `ms`, until `events` grows past zero.
bool eventArrives(const int& events, int ms) {
    // `events` is read by reference, so the loop sees increments that the connected lambda makes
    // during processEvents. The 5 ms sleep keeps the poll from spinning.
    QElapsedTimer clock;
    clock.start();
    while (events == 0 && clock.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return events > 0;
}

void touch(const QString& path) {
    QFile file(path);
    // An ASSERT failing here returns only from this helper, since gtest assertions leave the
    // enclosing function. Opening for writing creates an empty file, which changes the folder.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(MyFolderNotificationTest, WatchesFollowsAndStops) {
    testsupport::ScratchFolder scratch;
    ASSERT_TRUE(QDir(scratch.Path()).mkdir(QStringLiteral("folder")));
    MyFolderNotification watcher;
    int events = 0;
    QObject::connect(&watcher, &MyFolderNotification::DirectoryChanged, [&](int, int) { ++events; });
    EXPECT_EQ(watcher.Directory(), nullptr);

    watcher.Subscribe(fw::FolderItem::FromPath(scratch.FilePath(QStringLiteral("folder"))));
    ASSERT_NE(watcher.Directory(), nullptr);
    EXPECT_EQ(watcher.Directory()->NativePath(), scratch.FilePath(QStringLiteral("folder")));

    touch(scratch.FilePath(QStringLiteral("folder/a")));
    // 60 s is only an upper bound: the wait ends as soon as one signal has arrived.
    EXPECT_TRUE(eventArrives(events, 60000));

    // Hiding renames the item with a leading dot; the watcher goes along.
    ASSERT_TRUE(QDir(scratch.Path()).rename(QStringLiteral("folder"), QStringLiteral(".folder")));
    QElapsedTimer clock;
    clock.start();
    while (watcher.Directory()->Name() != QStringLiteral(".folder") && clock.elapsed() < 60000) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_EQ(watcher.Directory()->NativePath(), scratch.FilePath(QStringLiteral(".folder")));
    eventArrives(events, 200);  // let the rename's own signal pass
    // The count is reset only after the rename's signals have drained, so the next check counts
    // file "b" alone.
    events = 0;
    touch(scratch.FilePath(QStringLiteral(".folder/b")));
    EXPECT_TRUE(eventArrives(events, 60000));

    watcher.Unsubscribe();
    EXPECT_EQ(watcher.Directory(), nullptr);
    events = 0;
    touch(scratch.FilePath(QStringLiteral(".folder/c")));
    // After Unsubscribe, no signal may arrive within 300 ms, even though the folder still changes.
    EXPECT_FALSE(eventArrives(events, 300));
}

TEST(MyFolderNotificationTest, NilItemRaises) {
    MyFolderNotification watcher;
    EXPECT_THROW(watcher.Subscribe(nullptr), fw::NilObjectException);
}

}  // namespace
