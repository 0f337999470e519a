#pragma once

#include <QString>
#include <QStringList>

// The per-folder ".hidden" file that Linux file managers honour: one name a
// line. It stands in for the Finder's invisible flag. Every change rewrites
// the file through a temporary file renamed over it, so a crash leaves either
// the old list or the new one.
namespace plat::HiddenList {

inline constexpr const char* kFileName = ".hidden";

QStringList Read(const QString& folder);
bool Contains(const QString& folder, const QString& name);
// Add or remove `name`. Returns 0 or an errno value. Removing the last name deletes the file.
int Set(const QString& folder, const QString& name, bool hidden);
// Carry an entry along a rename inside one folder; does nothing when oldName isn't listed.
int Rename(const QString& folder, const QString& oldName, const QString& newName);

}  // namespace plat::HiddenList
