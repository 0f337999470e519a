#pragma once

#include <QStringList>

#include <array>

// The folders a user must not hide, by domain, for the admission test. The
// environment (HOME, the XDG variables and user-dirs.dirs) is read at every
// call, so tests point them at temporary folders.
//
// Mapping on Linux (a folder that doesn't exist is still listed; the caller
// compares objects on disk, so it matches nothing):
//
//   domain    Library (anything inside, and      System (the same)
//             every folder above)
//   classic   -                                  -
//   user      $XDG_DATA_HOME, $XDG_CONFIG_HOME,  -
//             $XDG_CACHE_HOME, $XDG_STATE_HOME
//             (our catalog and settings live there)
//   network   -                                  -
//   local     /opt, /var, /srv                   -
//   system    /usr, /etc, /lib, /lib32, /lib64,  /boot, /bin, /sbin, /proc, /sys,
//             /libx32                            /dev, /run
//   the two disk domains: nothing (the system domain covers the one disk).
//
// Folders compared with the item itself (folders only); user domain unless
// said otherwise. User folders come from user-dirs.dirs and fall back to the
// usual English name inside the home folder:
//   Desktop            XDG DESKTOP (~/Desktop)
//   SystemDesktop      -
//   Users              /home (local domain)
//   Public             XDG PUBLICSHARE (~/Public); compared with the item's parent
//   SharedUserData     -
//   CurrentUser        $HOME; /root in the system domain
//   CurrentUserRemote  -
//   Applications       -   (~/.local/share/applications is inside the data home)
//   Documents          XDG DOCUMENTS (~/Documents)
//   Movies             XDG VIDEOS (~/Videos)
//   Music              XDG MUSIC (~/Music)
//   Pictures           XDG PICTURES (~/Pictures)
//   Sites              ~/public_html
//   DeveloperApps      -
// and folders only Linux desktops have:
//   Downloads          XDG DOWNLOAD (~/Downloads)
//   Templates          XDG TEMPLATES (~/Templates)
//   FileSystemRoot     / (system domain)
namespace plat::ReservedFolders {

// Domains, in the order the admission test looks at them; the numbers are
// the codes callers pass around.
enum class Domain : int {
    Classic = -32762,
    User = -32763,
    Network = -32764,
    Local = -32765,
    System = -32766,
    OnAppropriateDisk = -32767,
    OnSystemDisk = -32768,
};
inline constexpr std::array<Domain, 7> kDomains = {Domain::Classic, Domain::User,   Domain::Network,
                                                   Domain::Local,   Domain::System, Domain::OnAppropriateDisk,
                                                   Domain::OnSystemDisk};

enum class Kind {
    Library,
    System,
    Desktop,
    SystemDesktop,
    Users,
    Public,
    SharedUserData,
    CurrentUser,
    CurrentUserRemote,
    Applications,
    Documents,
    Movies,
    Music,
    Pictures,
    Sites,
    DeveloperApps,
    Downloads,
    Templates,
    FileSystemRoot,
};
// The folders compared with the item itself (Public: its parent), in the
// order they are compared.
inline constexpr std::array<Kind, 17> kItemFolders = {
    Kind::Desktop,  Kind::SystemDesktop, Kind::Users,          Kind::Public,    Kind::SharedUserData,
    Kind::CurrentUser, Kind::CurrentUserRemote, Kind::Applications, Kind::Documents, Kind::Movies,
    Kind::Music,    Kind::Pictures,      Kind::Sites,          Kind::DeveloperApps, Kind::Downloads,
    Kind::Templates, Kind::FileSystemRoot};

// Absolute paths of that folder in that domain; empty when the domain has none.
QStringList Folders(Domain domain, Kind kind);

}  // namespace plat::ReservedFolders
