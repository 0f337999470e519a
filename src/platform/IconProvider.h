#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace plat {

// Icons of files and folders as the desktop shows them, from its icon theme:
// "folder" for a folder, and for a file the icon its MIME type names, then the
// type's generic icon, then the theme's blank document. Where no theme icon
// can be had, the caller's own pictures stand in.
//
// The theme can only be asked on the thread of a QGuiApplication (QIcon and
// QPixmap need one); without one, or on another thread, the stand-in pictures
// are used. Where the platform names no icon theme (a bare window system, a
// headless run), the Adwaita theme is used when it is installed; a desktop's
// own theme is kept, with Adwaita filling the icons it lacks.
//
// Every icon is a size x size ARGB image, the icon centred in it; at a device
// pixel ratio above 1 it has that many times the pixels each way and carries
// the ratio, as Qt's high-resolution images do.
class IconProvider {
public:
    enum class Look { Normal, Disabled };

    // Pictures with alpha of a folder and of a file, used where the theme has
    // no icon; they are scaled to the size asked for. A null one gives a
    // clear image.
    struct Fallbacks {
        QImage folder;
        QImage file;
    };

    explicit IconProvider(Fallbacks fallbacks = {});

    // The icon of the file or folder at `path`. A path where nothing is (any
    // longer) gets the icon its name suggests.
    QImage ItemIcon(const QString& path, int size, Look look, qreal ratio = 1.0) const;
    // The icon of an item for which IconNamesFor gave `names`: what ItemIcon
    // draws, without looking at the item again.
    QImage NamedIcon(const QStringList& names, int size, Look look, qreal ratio = 1.0) const;
    // A folder's and a blank file's icons. They are found by their names
    // alone: nothing on disk is made or read for them.
    QImage GenericFolderIcon(int size, Look look, qreal ratio = 1.0) const;
    QImage GenericFileIcon(int size, Look look, qreal ratio = 1.0) const;

    // The theme icon names tried for the item at `path`, best first.
    static QStringList IconNamesFor(const QString& path);
    // Whether the icon theme can be asked from here.
    static bool ThemeUsable();
    // Picks the Adwaita theme as described above; done once, before the
    // first theme icon is looked up.
    static void ChooseTheme();
    // Names the theme in use (after ChooseTheme) with where it is looked up:
    // while it stays the same, icons of the same names look the same.
    static QString ThemeKey();

private:
    QImage Render(const QStringList& names, const QImage& fallback, int size, Look look, qreal ratio) const;

    Fallbacks mFallbacks;
};

}  // namespace plat
