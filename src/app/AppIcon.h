#pragma once

#include "framework/core/Picture.h"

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
