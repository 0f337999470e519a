#pragma once

#include "framework/core/Picture.h"

#include <QIcon>
#include <QString>

class AppState;

// A picture of source's size at the main screen's depth, with source drawn in
// and mask drawn into its own mask: how the alerts' application icon and the
// padlocks of the password windows are made from their bundle pictures.
// nullptr when source is missing; a missing mask leaves the copy opaque.
fw::PicturePtr CopyWithMask(const fw::PicturePtr& source, const fw::PicturePtr& mask);

// Builds the application icon the alerts show from AppAlertIconX and
// AppAlertIconXMask, keeps it in app.AppIcon and returns it. The launch calls
// it once; a missing picture leaves AppIcon empty.
fw::PicturePtr BuildAppIcon(AppState& app);

// app.AppIcon, built first when nobody has built it yet.
fw::PicturePtr EnsureAppIcon(AppState& app);

// The icon of the program's windows, read from the picture at `path` only when
// something first asks for its pixels (the desktop, when a window is mapped):
// a launch doesn't decode it before its window is drawn.
QIcon DeferredWindowIcon(const QString& path);

// Whether the picture of the icon DeferredWindowIcon last made has been read.
bool DeferredWindowIconRead();
