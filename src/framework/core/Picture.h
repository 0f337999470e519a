#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <memory>

class QPainter;

namespace fw {

class Picture;
using PicturePtr = std::shared_ptr<Picture>;

// Drawing on a picture is done with the general drawing context.
class Graphics;
using PictureGraphics = Graphics;

// A bitmap with an optional mask of the same size. The mask is itself a
// picture: black pixels make the picture opaque, white ones transparent, and a
// grey level g lets (255 - g)/255 of the colour through. Pictures are shared
// by pointer and compared by identity, so a picture is never copied behind the
// caller's back.
//
// Colours read and written through Pixel/SetPixel are 0xRRGGBB; the pixels are
// always stored as 32-bit RGB whatever Depth() reports.
class Picture {
public:
    // A new picture starts white; a new mask starts black (fully opaque).
    Picture(int width, int height, int depth = 32);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // nullptr when the size is not positive or the memory cannot be had.
    static PicturePtr Create(int width, int height, int depth = 32);
    // A picture at the colour depth of the main screen (32 without one).
    static PicturePtr CreateAtScreenDepth(int width, int height);
    static int ScreenDepth();

    // Takes the image's colours; an image with an alpha channel that is not
    // opaque everywhere gives the picture a mask made from that alpha.
    // nullptr for a null image.
    static PicturePtr FromImage(const QImage& image);
    // Decodes PNG (or any format Qt reads) bytes; nullptr when they are not a picture.
    static PicturePtr FromPNG(const QByteArray& bytes);
    // Reads a picture file (a ":/" resource path works too); nullptr on failure.
    static PicturePtr Open(const QString& path);

    // The colours alone as PNG bytes; a mask is stored on its own with
    // Mask()->ToPNG(), so a round trip keeps the two apart.
    QByteArray ToPNG() const;
    // The picture as it looks when drawn: ARGB32 with the mask and the
    // transparency mode turned into alpha.
    QImage ToImage() const;

    int Width() const { return mImage.width(); }
    int Height() const { return mImage.height(); }
    int Depth() const { return mDepth; }

    // The mask, made on first access (all black) and the same object from then on.
    PicturePtr Mask();
    bool HasMask() const { return mMask != nullptr; }

    // 0 draws every pixel; 1 leaves pure white pixels undrawn.
    int Transparent() const { return mTransparent; }
    void SetTransparent(int mode) { mTransparent = mode; }

    // Out-of-range reads give 0 and out-of-range writes are ignored, as a
    // pixel surface clipped to the picture would.
    QRgb Pixel(int x, int y) const;
    void SetPixel(int x, int y, QRgb colour);

    PictureGraphics Graphics();

    // Direct access for drawing code that needs a QPainter of its own.
    QImage& Image() { return mImage; }
    const QImage& Image() const { return mImage; }

    // Draws the source area of this picture into dst on any painter, through
    // the mask and the transparency mode; a size change is smoothed.
    void DrawOn(QPainter& painter, const QRect& dst, const QRect& src) const;

private:
    bool NeedsAlpha() const { return mMask != nullptr || mTransparent == 1; }

    QImage mImage;
    int mDepth = 32;
    int mTransparent = 0;
    PicturePtr mMask;
};

}  // namespace fw

#include "framework/core/Graphics.h"  // so Graphics() can be used wherever pictures are
