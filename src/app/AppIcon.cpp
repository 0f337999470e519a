#include "app/AppIcon.h"

#include "model/AppState.h"
#include "model/BundlePictures.h"

fw::PicturePtr CopyWithMask(const fw::PicturePtr& source, const fw::PicturePtr& mask) {
    if (!source) return nullptr;
    fw::PicturePtr copy = fw::Picture::CreateAtScreenDepth(source->Width(), source->Height());
    if (!copy) return nullptr;
    copy->Graphics().DrawPicture(source, 0, 0);
    if (mask) copy->Mask()->Graphics().DrawPicture(mask, 0, 0);
    return copy;
}

fw::PicturePtr BuildAppIcon(AppState& app) {
    app.AppIcon = CopyWithMask(AppAlertIconX(), AppAlertIconXMask());
    return app.AppIcon;
}

fw::PicturePtr EnsureAppIcon(AppState& app) {
    if (!app.AppIcon) BuildAppIcon(app);
    return app.AppIcon;
}
