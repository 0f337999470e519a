// The icon operations of the item record: its 128-pixel icon, mask and dimmed
// form, kept up to date when the item is assigned, and the icons made from
// them for the list and the preview.
#include "model/Veilnest.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Text.h"
#include "model/BundlePictures.h"
#include "model/GraphicModule.h"
#include "model/IconGetter.h"
#include "platform/ItemKind.h"

#include <QPainter>

namespace {

// The white wash of `icon`. Every record that is out of reach and shows one of
// the two generic icons needs the same wash (the catalog makes one such record
// per stored item before it puts the stored pictures in), so the wash of each
// is made once and shared, as the generic icon is: nothing draws into a
// record's pictures, it is given new ones. It is made again should the
// generic picture ever be drawn into.
fw::PicturePtr WashOf(const fw::PicturePtr& icon) {
    struct Kept {
        fw::PicturePtr icon;
        qint64 pixels = 0;
        qint64 mask = 0;
        fw::PicturePtr wash;
    };
    static Kept kept[2];
    const bool generic = icon == Veilnest::SharedFolderIcon || icon == Veilnest::SharedFileIcon;
    if (!generic) return GraphicModule::DimPicture(icon);
    Kept& k = kept[icon == Veilnest::SharedFolderIcon ? 0 : 1];
    if (icon->IsDeferred()) {
        // Not drawn yet, so neither is its wash: both are made together when
        // either is first shown. A record that only waits for its stored
        // pictures never needs them.
        if (k.icon != icon || !k.wash || !k.wash->IsDeferred()) {
            k = {icon, 0, 0, fw::Picture::Deferred(icon->Width(), icon->Height(), [icon] {
                     return GraphicModule::DimPicture(icon);
                 })};
            k.wash->Mask();
        }
        return k.wash;
    }
    const qint64 pixels = icon->Image().cacheKey();
    const qint64 mask = icon->Mask()->Image().cacheKey();
    if (k.icon != icon || k.pixels != pixels || k.mask != mask) {
        k = {icon, pixels, mask, GraphicModule::DimPicture(icon)};
        k.wash->Mask();  // made now, so every record shares one mask too
    }
    return k.wash;
}

}  // namespace

void Veilnest::SetFolderIcon() {
    const fw::FolderItemPtr f = Folder();
    if (f && f->Exists()) {
        IconGetter getter;
        FolderXImage = getter.ThumbNail(f, true);
        FolderXImageMask = FolderXImage->Mask();
        FolderXImageDimmed = getter.ThumbNail(f, false);
        return;
    }
    // Out of reach, the item keeps the icon it last had (one read from the
    // catalog, for instance); only an item that never had one takes a generic one.
    if (!FolderXImage) FolderXImage = GenericIcon();
    FolderXImageMask = FolderXImage->Mask();
    FolderXImageDimmed = WashOf(FolderXImage);
}

fw::PicturePtr Veilnest::GenericIcon() {
    // Made once and shared: every item that needs a generic icon holds the same
    // picture. Drawing it from the icon theme costs a good part of the launch,
    // and at launch it is only the stand-in of records whose stored pictures
    // come next (and of the window's empty current item): it is drawn when it
    // is first shown.
    constexpr int kSize = 128;
    if (fw::TextEquals(FolderKind, QString::fromLatin1(plat::ItemKind::kFolderKind))) {
        if (!SharedFolderIcon) {
            SharedFolderIcon = fw::Picture::Deferred(kSize, kSize, [] { return IconGetter().FolderIcon(kSize, true); });
        }
        return SharedFolderIcon;
    }
    if (!SharedFileIcon) {
        SharedFileIcon = fw::Picture::Deferred(kSize, kSize, [] { return IconGetter().FileIcon(kSize, true); });
    }
    return SharedFileIcon;
}

fw::PicturePtr Veilnest::MissingIcon() {
    if (!FolderXImage) throw fw::NilObjectException(QStringLiteral("The item has no icon"));
    const fw::PicturePtr source = FolderVisible() ? FolderXImage : FolderXImageDimmed;
    if (!source) throw fw::NilObjectException(QStringLiteral("The item has no dimmed icon"));
    const fw::PicturePtr badge = QuestionMark();
    if (!badge) throw fw::NilObjectException(QStringLiteral("The question mark picture is missing"));

    const int w = FolderXImage->Width();
    const int h = FolderXImage->Height();
    const qreal ratio = FolderXImage->DevicePixelRatio();
    const fw::PicturePtr icon = fw::Picture::CreateAtScreenDepth(w, h, ratio);
    if (!icon) throw fw::NilObjectException(QStringLiteral("Cannot make a picture of %1 x %2").arg(w).arg(h));
    {
        // The source's own colours, not blended through its mask: the new
        // picture takes the same mask, which fades the edges once.
        QPainter painter(&icon->Image());
        painter.drawImage(0, 0, source->Image());
    }
    icon->Mask()->Graphics().DrawPicture(source->Mask(), 0, 0);

    // The badge is drawn over the whole icon, so its mask is merged at the
    // icon's size too; for the usual 128-pixel icon that is the badge's own.
    const int bw = badge->Width() < 128 ? badge->Width() : 128;
    const int bh = badge->Height() < 128 ? badge->Height() : 128;
    fw::PicturePtr badgeMask = badge->Mask();
    if (badgeMask->Width() != w || badgeMask->Height() != h || badgeMask->DevicePixelRatio() != ratio) {
        const fw::PicturePtr scaled = fw::Picture::Create(w, h, 32, ratio);
        scaled->Graphics().DrawPicture(badgeMask, 0, 0, w, h, 0, 0, bw, bh);
        badgeMask = scaled;
    }
    GraphicModule::CombineMasks(icon->Mask(), badgeMask, 0, 0);
    icon->Graphics().DrawPicture(badge, 0, 0, w, h, 0, 0, bw, bh);
    return icon;
}

fw::PicturePtr Veilnest::FolderIcon(qint32 size, bool normal) {
    if (size == 128) return normal ? FolderXImage : FolderXImageDimmed;
    if (const fw::FolderItemPtr f = ExistingFolder()) {
        IconGetter getter;
        switch (size) {
        case 16: return getter.SmallIcon(f, normal);
        case 32: return getter.BigIcon(f, normal);
        case 64: return getter.HugeIcon(f, normal);
        default: return getter.Icon(f, size, normal);
        }
    }
    return GraphicModule::ScalePict(normal ? FolderXImage : FolderXImageDimmed, size, size, true, false, QString());
}
