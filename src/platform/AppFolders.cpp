/*
 * Joins the XDG data or config home with the maker and then the product, without checking that
 * either exists.
 */
#include "platform/AppFolders.h"

#include "platform/XdgFolders.h"

namespace plat::AppFolders {

QString ApplicationSupport(const QString& maker, const QString& product) {
    return Xdg::DataHome() + u'/' + maker + u'/' + product;
}

QString Preferences(const QString& maker, const QString& product) {
    return Xdg::ConfigHome() + u'/' + maker + u'/' + product;
}

}  // namespace plat::AppFolders
