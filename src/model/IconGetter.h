#pragma once

#include "framework/core/FolderItem.h"
#include "framework/core/Picture.h"

#include <QtGlobal>

// Draws the desktop's icon of a file or folder into a new picture with a mask,
// at a size in pixels, in the normal or the disabled look, at the screens'
// device pixel ratio (fw::Picture::ScreenRatio): the theme is asked for the
// pixels the icon will fill, so it is sharp there. The mask always
// comes from the icon at 128 pixels, scaled to the size asked for, so every
// size of one icon has the same outline. Stateless: make one, use it, drop it.
// An icon is drawn once for the theme names that pick it and the theme in
// use; every call still answers a picture of its own.
//
// Where the desktop's icon theme has none (no theme installed, no GUI
// application) the program's own folder and document pictures stand in.
class IconGetter {
public:
    IconGetter() = default;
    virtual ~IconGetter() = default;
    IconGetter(const IconGetter&) = delete;
    IconGetter& operator=(const IconGetter&) = delete;

    virtual fw::PicturePtr SmallIcon(const fw::FolderItemPtr& item, bool normal);  // 16 pixels
    virtual fw::PicturePtr BigIcon(const fw::FolderItemPtr& item, bool normal);    // 32
    virtual fw::PicturePtr HugeIcon(const fw::FolderItemPtr& item, bool normal);   // 64
    virtual fw::PicturePtr ThumbNail(const fw::FolderItemPtr& item, bool normal);  // 128
    // A size x size picture with its mask; `normal` false gives the disabled
    // look. A nil item raises NilObjectException, a size below 1
    // OutOfBoundsException.
    virtual fw::PicturePtr Icon(const fw::FolderItemPtr& item, qint32 size, bool normal);
    // The icons of an empty folder and of an empty file of no particular type,
    // found by name: nothing is made on disk for them.
    virtual fw::PicturePtr FolderIcon(qint32 size, bool normal);
    virtual fw::PicturePtr FileIcon(qint32 size, bool normal);
};
