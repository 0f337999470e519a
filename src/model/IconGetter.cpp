#include "model/IconGetter.h"

#include "framework/core/Exceptions.h"
#include "platform/IconProvider.h"

#include <QDebug>
#include <QHash>

#include <functional>

namespace {

using Look = plat::IconProvider::Look;

// The size of the icon every mask is taken from.
constexpr int kOutlineSize = 128;

// One of the program's own stand-in pictures, its mask turned into alpha; a
// null image (reported) when it can't be loaded.
QImage StandIn(const QString& name) {
    const QString base = QStringLiteral(":/pictures/") + name;
    const fw::PicturePtr picture = fw::Picture::Open(base + QStringLiteral(".png"));
    const fw::PicturePtr mask = fw::Picture::Open(base + QStringLiteral("Mask.png"));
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
fw::PicturePtr Compose(const QImage& icon, const QImage& outline) {
    const int size = icon.width();
    const fw::PicturePtr picture = fw::Picture::Create(size, size, 32);
    const fw::PicturePtr shape = fw::Picture::Create(outline.width(), outline.height(), 32);
    if (!picture || !shape) throw fw::OutOfBoundsException(QStringLiteral("Cannot make an icon of %1 pixels").arg(size));

    const QImage colours = icon.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(colours.constScanLine(y));
        for (int x = 0; x < size; ++x) picture->SetPixel(x, y, qAlpha(in[x]) == 0 ? 0xFFFFFFu : in[x]);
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
// icon at 128 pixels; `render` draws the icon at a size in a look.
//
// Drawing and composing an icon costs far more than hiding an item, and a
// list holds many items of few types: each icon is drawn once for the theme
// names that pick it (`names`, which also say which fallback stands in) and
// the theme in use, and every caller gets a picture of its own with those
// pixels (shared until one of them is drawn into).
fw::PicturePtr Drawn(const QString& names, qint32 size, bool normal, const std::function<QImage(int, Look)>& render) {
    if (size < 1) throw fw::OutOfBoundsException(QStringLiteral("An icon of %1 pixels").arg(size));
    static QHash<QString, fw::PicturePtr> drawn;
    constexpr qsizetype kMostKept = 256;
    const QString key = plat::IconProvider::ThemeKey() + QLatin1Char('\n') + names + QLatin1Char('\n') +
                        QString::number(size) + (normal ? QLatin1Char('N') : QLatin1Char('D'));
    if (const auto found = drawn.constFind(key); found != drawn.constEnd()) return found.value()->Copy();
    const QImage outline = render(kOutlineSize, Look::Normal);
    const QImage icon = size == kOutlineSize && normal ? outline : render(size, LookOf(normal));
    const fw::PicturePtr picture = Compose(icon, outline);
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
                 [&](int s, Look look) { return Provider().NamedIcon(names, s, look); });
}

fw::PicturePtr IconGetter::FolderIcon(qint32 size, bool normal) {
    return Drawn(QStringLiteral("generic folder"), size, normal,
                 [](int s, Look look) { return Provider().GenericFolderIcon(s, look); });
}

fw::PicturePtr IconGetter::FileIcon(qint32 size, bool normal) {
    return Drawn(QStringLiteral("generic file"), size, normal,
                 [](int s, Look look) { return Provider().GenericFileIcon(s, look); });
}
