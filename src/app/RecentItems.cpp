#include "app/RecentItems.h"

#include "app/App.h"
#include "platform/StoredFile.h"
#include "platform/XdgFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    if (!QFileInfo::exists(path)) return ClearResult::NoStore;  // a dangling link included
    // Whatever is no plain file there (a link, a folder) is left as it is.
    const int error = plat::StoredFile::Replace(QFile::encodeName(path), QByteArrayView(kEmptyStore, sizeof kEmptyStore - 1));
    return error == 0 ? ClearResult::Cleared : ClearResult::Failed;
}

}  // namespace RecentItems

bool App::ClearFinderRecents() { return RecentItems::Clear() != RecentItems::ClearResult::Failed; }
