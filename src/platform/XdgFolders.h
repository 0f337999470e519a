#pragma once

#include <QString>

// The XDG base and user folders, read from the environment at every call so
// tests can point them at temporary folders. A variable that is unset, empty
// or not an absolute path is ignored, as the XDG base directory rules say.
namespace plat::Xdg {

QString Home();         // $HOME, else the home folder of the user database
QString DataHome();     // $XDG_DATA_HOME or ~/.local/share
QString ConfigHome();   // $XDG_CONFIG_HOME or ~/.config
QString CacheHome();    // $XDG_CACHE_HOME or ~/.cache
QString RuntimeDir();   // $XDG_RUNTIME_DIR, may be empty
// A user folder from $XDG_CONFIG_HOME/user-dirs.dirs ("DESKTOP", "DOCUMENTS",
// "DOWNLOAD", "MUSIC", "PICTURES", "PUBLICSHARE", "TEMPLATES", "VIDEOS"; case
// ignored). Empty when not configured or set to the home folder itself, which
// is how that file says a folder is switched off.
QString UserDir(const QString& name);

}  // namespace plat::Xdg
