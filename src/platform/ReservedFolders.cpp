/*
 * Answers Folders(domain, kind) by picking one of three switches by domain, each giving the paths
 * that kind has there; any other domain or kind gives an empty list. User paths come from the Xdg
 * helpers and the environment at each call, with fallbacks inside the home folder, and empty paths
 * are dropped, so an unknown home gives no entry rather than a relative name. Local and system
 * paths are fixed absolute names.
 */
#include "platform/ReservedFolders.h"

#include "platform/XdgFolders.h"

#include <QDir>

namespace plat::ReservedFolders {

namespace {

// Empty when the home is unknown, so no path such as "/Desktop" is built from nothing; cleanPath
// folds a trailing slash, so "/home/u/" and "Music" give "/home/u/Music".
QString inHome(const QString& name) {
    const QString home = Xdg::Home();
    return home.isEmpty() ? QString() : QDir::cleanPath(home + QLatin1Char('/') + name);
}

// A configured user folder, else the name most desktops create it under.
QStringList userDir(const char* key, const char* fallbackName) {
    QString dir = Xdg::UserDir(QString::fromLatin1(key));
    if (dir.isEmpty()) dir = inHome(QString::fromLatin1(fallbackName));
    return dir.isEmpty() ? QStringList() : QStringList{dir};
}

QStringList nonEmpty(const QStringList& paths) {
    QStringList out;
    for (const QString& p : paths) {
        if (!p.isEmpty()) out.append(p);
    }
    return out;
}

QStringList stateHome() {
    // An unset or relative XDG_STATE_HOME is ignored and ~/.local/state is used instead.
    const QString set = qEnvironmentVariable("XDG_STATE_HOME");
    if (QDir::isAbsolutePath(set)) return {QDir::cleanPath(set)};
    return {inHome(QStringLiteral(".local/state"))};
}

QStringList userFolders(Kind kind) {
    switch (kind) {
        case Kind::Library:
            // Any of these that comes back empty is dropped, stateHome's among them when there is
            // no home.
            return nonEmpty(QStringList{Xdg::DataHome(), Xdg::ConfigHome(), Xdg::CacheHome()} + stateHome());
        case Kind::Desktop: return userDir("DESKTOP", "Desktop");
        case Kind::Public: return userDir("PUBLICSHARE", "Public");
        case Kind::CurrentUser: return nonEmpty({Xdg::Home()});
        case Kind::Documents: return userDir("DOCUMENTS", "Documents");
        case Kind::Movies: return userDir("VIDEOS", "Videos");
        case Kind::Music: return userDir("MUSIC", "Music");
        case Kind::Pictures: return userDir("PICTURES", "Pictures");
        case Kind::Sites: return nonEmpty({inHome(QStringLiteral("public_html"))});
        case Kind::Downloads: return userDir("DOWNLOAD", "Downloads");
        case Kind::Templates: return userDir("TEMPLATES", "Templates");
        // Kinds with no folder in this domain, such as SystemDesktop, give an empty list.
        default: return {};
    }
}

QStringList localFolders(Kind kind) {
    switch (kind) {
        case Kind::Library: return {QStringLiteral("/opt"), QStringLiteral("/var"), QStringLiteral("/srv")};
        case Kind::Users: return {QStringLiteral("/home")};
        default: return {};
    }
}

QStringList systemFolders(Kind kind) {
    switch (kind) {
        case Kind::Library:
            return {QStringLiteral("/usr"),   QStringLiteral("/etc"),   QStringLiteral("/lib"),
                    QStringLiteral("/lib32"), QStringLiteral("/lib64"), QStringLiteral("/libx32")};
        case Kind::System:
            return {QStringLiteral("/boot"), QStringLiteral("/bin"), QStringLiteral("/sbin"), QStringLiteral("/proc"),
                    QStringLiteral("/sys"),  QStringLiteral("/dev"), QStringLiteral("/run")};
        case Kind::CurrentUser: return {QStringLiteral("/root")};
        case Kind::FileSystemRoot: return {QStringLiteral("/")};
        default: return {};
    }
}

}  // namespace

QStringList Folders(Domain domain, Kind kind) {
    switch (domain) {
        case Domain::User: return userFolders(kind);
        case Domain::Local: return localFolders(kind);
        case Domain::System: return systemFolders(kind);
        default: return {};
    }
}

}  // namespace plat::ReservedFolders
