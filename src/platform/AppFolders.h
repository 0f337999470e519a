#pragma once

#include <QString>

// Where an application keeps its files, by maker and product name. The paths
// follow XDG_DATA_HOME and XDG_CONFIG_HOME at every call; nothing is created.
namespace plat::AppFolders {

QString ApplicationSupport(const QString& maker, const QString& product);  // $XDG_DATA_HOME/<maker>/<product>
QString Preferences(const QString& maker, const QString& product);         // $XDG_CONFIG_HOME/<maker>/<product>

}  // namespace plat::AppFolders
