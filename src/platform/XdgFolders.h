#pragma once

#include <QString>

// The XDG base and user folders, read from the environment at every call so
// tests can point them at temporary folders.
namespace plat::Xdg {

QString Home();
QString DataHome();     // $XDG_DATA_HOME or ~/.local/share
QString ConfigHome();   // $XDG_CONFIG_HOME or ~/.config
QString CacheHome();    // $XDG_CACHE_HOME or ~/.cache
QString RuntimeDir();   // $XDG_RUNTIME_DIR, may be empty
// A user folder from user-dirs.dirs ("DESKTOP", "DOCUMENTS", "DOWNLOAD", "MUSIC",
// "PICTURES", "PUBLICSHARE", "TEMPLATES", "VIDEOS"); empty when not configured.
QString UserDir(const QString& name);

}  // namespace plat::Xdg
