#include "app/RecentItems.h"

#include "app/App.h"
#include "platform/XdgFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace RecentItems {

namespace {

// What the desktop's own recent-files code writes for an empty list.
const char kEmptyStore[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xbel version=\"1.0\"\n"
    "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
    "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n"
    ">\n"
    "</xbel>\n";

}  // namespace

QString StorePath() { return QDir(plat::Xdg::DataHome()).filePath(QStringLiteral("recently-used.xbel")); }

ClearResult Clear() {
    const QString path = StorePath();
    const QFileInfo info(path);
    if (!info.exists()) return ClearResult::NoStore;  // a dangling link included
    if (!info.isFile()) return ClearResult::Failed;
    const QFileDevice::Permissions permissions = QFile::permissions(path);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return ClearResult::Failed;
    // The temporary file starts private; it takes the list's own bits before it replaces it.
    if (!file.setPermissions(permissions)) {
        file.cancelWriting();
        return ClearResult::Failed;
    }
    const qint64 size = qint64(sizeof kEmptyStore) - 1;
    if (file.write(kEmptyStore, size) != size) {
        file.cancelWriting();
        return ClearResult::Failed;
    }
    return file.commit() ? ClearResult::Cleared : ClearResult::Failed;
}

}  // namespace RecentItems

bool App::ClearFinderRecents() { return RecentItems::Clear() != RecentItems::ClearResult::Failed; }
