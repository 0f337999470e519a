#include "model/IconGetter.h"

#include "framework/core/Exceptions.h"
#include "platform/IconProvider.h"

#include <QDebug>
#include <QHash>

#include <algorithm>
#include <functional>

namespace {

using Look = plat::IconProvider::Look;

// The size of the icon every mask is taken from.
constexpr int kOutlineSize = 128;

// One of the program's own stand-in pictures, its mask turned into alpha; a
// null image (reported) when it can't be loaded.
QImage StandIn(const QString& name) {
    const QString base = QStringLiteral(":/pictures/") + name;
    const qreal ratio = fw::Picture::ScreenRatio();
    const fw::PicturePtr picture = fw::Picture::OpenForRatio(base + QStringLiteral(".png"), ratio);
    const fw::PicturePtr mask = fw::Picture::OpenForRatio(base + QStringLiteral("Mask.png"), ratio);
    if (!picture || !mask) {
        qWarning() << "Cannot load the picture" << name;
        return {};
    }
    picture->Mask()->Graphics().DrawPicture(mask, 0, 0);
    return picture->ToImage();
}

const plat::IconProvider& Provider() {
    static const plat::IconProvider provider(
        {StandIn(QStringLiteral("GenericFolderIcon")), StandIn(QStringLiteral("GenericDocumentIcon"))});
    return provider;
}

Look LookOf(bool normal) { return normal ? Look::Normal : Look::Disabled; }

// A picture of `icon`'s colours whose mask is `outline`'s shape scaled to the
// icon's size. Colours stay as they are (not blended with the background), so
// the mask alone decides how the edges fade; fully clear pixels are white.
// Both images carry the ratio they were drawn for, and so does the picture.
fw::PicturePtr Compose(const QImage& icon, int size, const QImage& outline, int outlineSize) {
    const fw::PicturePtr picture = fw::Picture::Create(size, size, 32, icon.devicePixelRatio());
    const fw::PicturePtr shape = fw::Picture::Create(outlineSize, outlineSize, 32, outline.devicePixelRatio());
    if (!picture || !shape) throw fw::OutOfBoundsException(QStringLiteral("Cannot make an icon of %1 pixels").arg(size));

    const QImage colours = icon.convertToFormat(QImage::Format_ARGB32);
    const int pixels = std::min({colours.width(), colours.height(), picture->PixelWidth()});
    for (int y = 0; y < pixels; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(colours.constScanLine(y));
        for (int x = 0; x < pixels; ++x) picture->SetPixel(x, y, qAlpha(in[x]) == 0 ? 0xFFFFFFu : in[x]);
    }
    const QImage alpha = outline.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < alpha.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(alpha.constScanLine(y));
        for (int x = 0; x < alpha.width(); ++x) {
            const int grey = 255 - qAlpha(in[x]);
            shape->SetPixel(x, y, qRgb(grey, grey, grey));
        }
    }
    picture->Mask()->Graphics().DrawPicture(shape, 0, 0, size, size, 0, 0, shape->Width(), shape->Height());
    return picture;
}

// The icon at `size` in the look asked for, with the outline of the normal
// icon at 128 pixels, both for the screens' device pixel ratio (an icon of
// 128 layout pixels has 256 pixels each way at ratio 2); `render` draws the
// icon at a size in a look at a ratio.
//
// Drawing and composing an icon costs far more than hiding an item, and a
// list holds many items of few types: each icon is drawn once for the theme
// names that pick it (`names`, which also say which fallback stands in) and
// the theme in use, and every caller gets a picture of its own with those
// pixels (shared until one of them is drawn into).
fw::PicturePtr Drawn(const QString& names, qint32 size, bool normal,
                     const std::function<QImage(int, Look, qreal)>& render) {
    if (size < 1) throw fw::OutOfBoundsException(QStringLiteral("An icon of %1 pixels").arg(size));
    static QHash<QString, fw::PicturePtr> drawn;
    constexpr qsizetype kMostKept = 256;
    const qreal ratio = fw::Picture::ScreenRatio();
    const QString key = plat::IconProvider::ThemeKey() + QLatin1Char('\n') + names + QLatin1Char('\n') +
                        QString::number(size) + (normal ? QLatin1Char('N') : QLatin1Char('D')) +
                        QLatin1Char('@') + QString::number(ratio);
    if (const auto found = drawn.constFind(key); found != drawn.constEnd()) return found.value()->Copy();
    const QImage outline = render(kOutlineSize, Look::Normal, ratio);
    const QImage icon = size == kOutlineSize && normal ? outline : render(size, LookOf(normal), ratio);
    const fw::PicturePtr picture = Compose(icon, size, outline, kOutlineSize);
    if (drawn.size() >= kMostKept) drawn.clear();
    drawn.insert(key, picture->Copy());
    return picture;
}

}  // namespace

fw::PicturePtr IconGetter::SmallIcon(const fw::FolderItemPtr& item, bool normal) { return Icon(item, 16, normal); }

fw::PicturePtr IconGetter::BigIcon(const fw::FolderItemPtr& item, bool normal) { return Icon(item, 32, normal); }

fw::PicturePtr IconGetter::HugeIcon(const fw::FolderItemPtr& item, bool normal) { return Icon(item, 64, normal); }

fw::PicturePtr IconGetter::ThumbNail(const fw::FolderItemPtr& item, bool normal) { return Icon(item, 128, normal); }

fw::PicturePtr IconGetter::Icon(const fw::FolderItemPtr& item, qint32 size, bool normal) {
    if (!item) throw fw::NilObjectException(QStringLiteral("The icon of no item"));
    const QStringList names = plat::IconProvider::IconNamesFor(item->AbsolutePath());
    return Drawn(QStringLiteral("item\n") + names.join(QLatin1Char('\n')), size, normal,
                 [&](int s, Look look, qreal r) { return Provider().NamedIcon(names, s, look, r); });
}

fw::PicturePtr IconGetter::FolderIcon(qint32 size, bool normal) {
    return Drawn(QStringLiteral("generic folder"), size, normal,
                 [](int s, Look look, qreal r) { return Provider().GenericFolderIcon(s, look, r); });
}

fw::PicturePtr IconGetter::FileIcon(qint32 size, bool normal) {
    return Drawn(QStringLiteral("generic file"), size, normal,
                 [](int s, Look look, qreal r) { return Provider().GenericFileIcon(s, look, r); });
}
