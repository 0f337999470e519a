/*
 * Scales and dims pictures, merges masks and re-encodes pictures through the framework's Picture
 * type. ScalePict asks ScaledSize whether any drawing is needed, then hands its result to the
 * normalising pass the format names. GetPict and GetJpeg both go through ThroughFile, which writes
 * a copy to a temporary file and reads it back. New pictures are made by NewPicture at the
 * source's device pixel ratio, and CombineMasks first brings a source of another ratio to dst's
 * ratio before comparing pixels one by one.
 */
#include "model/GraphicModule.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Text.h"
#include "framework/core/Yield.h"

#include <QDir>
#include <QTemporaryFile>

#include <algorithm>

namespace GraphicModule {

namespace {

// Sizes are truncated, as the drawing code always did; the small tolerance
// keeps a product such as (16 / 49) * 49, which comes out a hair under 16 in
// floating point, from losing a whole pixel and leaving a strip of the box bare.
int Truncated(double value) {
    return static_cast<int>(value + 1e-9);
}

// Pictures made from another are made at its device pixel ratio, so what is
// drawn into them keeps its detail.
fw::PicturePtr NewPicture(int width, int height, int depth, qreal ratio) {
    // A picture that can't be made becomes a NilObjectException here, so callers never draw into
    // nullptr.
    fw::PicturePtr picture = fw::Picture::Create(width, height, depth, ratio);
    if (!picture) throw fw::NilObjectException(QStringLiteral("Cannot make a picture of %1 x %2").arg(width).arg(height));
    return picture;
}

// Sum of the three channels, from 0 for black to 765 for white, with alpha not counted; on a mask
// a lower sum is more opaque.
int Brightness(QRgb colour) {
    return qRed(colour) + qGreen(colour) + qBlue(colour);
}

fw::PicturePtr ThroughFile(const fw::PicturePtr& p, const char* format) {
    if (!p) return nullptr;
    const qreal ratio = p->DevicePixelRatio();
    // The copy is at screen depth; if the temporary file can't be opened or written, this unsaved
    // copy is what the caller gets.
    fw::PicturePtr copy = NewPicture(p->Width(), p->Height(), fw::Picture::ScreenDepth(), ratio);
    copy->Graphics().DrawPicture(p, 0, 0);

    QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("veilnest-picture-XXXXXX")));
    if (!file.open()) return copy;
    if (!copy->Image().save(&file, format)) return copy;
    file.close();
    copy.reset();
    QImage image;  // the file goes with `file`
    if (!image.load(file.fileName())) return nullptr;
    // An image loaded from a file carries ratio 1, so the source's ratio is set again to keep its
    // layout size.
    image.setDevicePixelRatio(ratio);
    return fw::Picture::FromImage(image);
}

}  // namespace

fw::PicturePtr ScalePict(const fw::PicturePtr& p, int w, int h, bool keepProportions, bool centre,
                         const QString& format) {
    if (!p) return nullptr;

    const int W = p->Width();
    const int H = p->Height();
    fw::PicturePtr result = p;
    const bool fits = ScaledSize(p, w, h) == QSize(W, H);
    if (!fits) {
        result = NewPicture(w, h, 32, p->DevicePixelRatio());
        int v = w;
        int u = h;
        if (keepProportions) {
            // Example: a 64 x 32 picture in a 32 x 32 box gives f = min(0.5, 1) = 0.5, so v = 32
            // and u = 16; centred, that gives x = 0 and y = 8.
            const double f = std::min(static_cast<double>(w) / W, static_cast<double>(h) / H);
            v = Truncated(f * W);
            u = Truncated(f * H);
        }
        int x = 0;
        int y = 0;
        if (centre) {
            x = Truncated((w - v) / 2.0);
            y = Truncated((h - u) / 2.0);
        }
        result->Graphics().DrawPicture(p, x, y, v, u, 0, 0, W, H);
        // The mask is scaled into the same rectangle, so the shape lines up with the colours drawn
        // above.
        result->Mask()->Graphics().DrawPicture(p->Mask(), x, y, v, u, 0, 0, W, H);
    }

    if (fw::TextEquals(format, QStringLiteral("PICT"))) return GetPict(result);
    if (fw::TextEquals(format, QStringLiteral("JPEG"))) return GetJpeg(result);
    if (fw::TextEquals(format, QStringLiteral("GRPH"))) return GetGraphicPict(result);
    return result;
}

QSize ScaledSize(const fw::PicturePtr& p, int w, int h) {
    const int W = p->Width();
    const int H = p->Height();
    // Example: a 32 x 20 picture in a 32 x 32 box fits (equal width, smaller height) and is kept
    // as it is; a 40 x 20 picture in the same box doesn't fit.
    const bool fits = (W == w && h >= H) || (H == h && w >= W);
    return fits ? QSize(W, H) : QSize(w, h);
}

fw::PicturePtr DimPicture(const fw::PicturePtr& p) {
    if (!p) throw fw::NilObjectException(QStringLiteral("DimPicture of a nil picture"));
    const int w = p->Width();
    const int h = p->Height();
    const qreal ratio = p->DevicePixelRatio();
    fw::PicturePtr result = NewPicture(w, h, 32, ratio);
    fw::PicturePtr wash = NewPicture(w, h, 32, ratio);

    auto washColour = wash->Graphics();
    washColour.SetForeColor(0xFFFFFF);
    washColour.FillRect(0, 0, w, h);
    auto washMask = wash->Mask()->Graphics();
    washMask.SetForeColor(0x7D7D7D);
    washMask.FillRect(0, 0, w, h);

    // The result takes p's mask first, so dimming changes the colours but not the shape.
    result->Mask()->Graphics().DrawPicture(p->Mask(), 0, 0);
    auto g = result->Graphics();
    g.DrawPicture(p, 0, 0);
    // The wash is drawn after p, and its grey mask leaves it partly clear, so p's colours show
    // through it moved towards white.
    g.DrawPicture(wash, 0, 0);
    return result;
}

void CombineMasks(const fw::PicturePtr& dst, const fw::PicturePtr& src, int x, int y) {
    if (!dst || !src) throw fw::NilObjectException(QStringLiteral("CombineMasks of a nil picture"));
    // Pixel by pixel at dst's ratio: a src of another ratio is brought to it first.
    const qreal ratio = dst->DevicePixelRatio();
    fw::PicturePtr from = src;
    if (!qFuzzyCompare(src->DevicePixelRatio(), ratio)) {
        from = NewPicture(src->Width(), src->Height(), 32, ratio);
        from->Graphics().DrawPicture(src, 0, 0);
    }
    // Offsets are given in layout pixels and turned into dst's device pixels: at ratio 2, x = 3
    // starts at column 6.
    const int left = qRound(x * ratio);
    const int top = qRound(y * ratio);
    for (int row = from->PixelHeight() - 1; row >= 0; --row) {
        for (int column = from->PixelWidth() - 1; column >= 0; --column) {
            const QRgb c = from->Pixel(column, row);
            const int dx = left + column;
            const int dy = top + row;
            const bool inside = dx >= 0 && dy >= 0 && dx < dst->PixelWidth() && dy < dst->PixelHeight();
            if (c != 0xFFFFFFu && inside && Brightness(c) < Brightness(dst->Pixel(dx, dy))) {
                dst->SetPixel(dx, dy, c);
            }
            fw::Yield();
        }
        fw::Yield();
    }
}

// Qt writes no PICT; PNG is as lossless, so the pass still only normalises.
fw::PicturePtr GetPict(const fw::PicturePtr& p) {
    return ThroughFile(p, "PNG");
}

fw::PicturePtr GetJpeg(const fw::PicturePtr& p) {
    return ThroughFile(p, "JPEG");
}

fw::PicturePtr GetGraphicPict(const fw::PicturePtr& p) {
    return p;
}

}  // namespace GraphicModule
