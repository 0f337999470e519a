#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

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
//
// A picture has a device pixel ratio, as QImage has: one of ratio 2 holds
// twice the pixels each way (PixelWidth x PixelHeight) and is drawn at its
// Width x Height, so it stays sharp on a screen of that ratio. Sizes,
// positions and drawing into it count in those layout pixels; Pixel and
// SetPixel address its own pixels. Its mask and its copies have its ratio.
//
// A picture may be deferred: its pixels are made only when something first
// reads, draws or changes them (or those of its mask). Its size is known from
// the start, so a list of a thousand icons costs no pixels until rows are
// drawn. Everything but Width, Height, Depth, Transparent and ToPNG of kept
// bytes makes them.
class Picture {
public:
    // A new picture starts white; a new mask starts black (fully opaque).
    Picture(int width, int height, int depth = 32, qreal ratio = 1.0);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // nullptr when the size is not positive or the memory cannot be had.
    static PicturePtr Create(int width, int height, int depth = 32, qreal ratio = 1.0);
    // A picture at the colour depth of the main screen (32 without one).
    static PicturePtr CreateAtScreenDepth(int width, int height, qreal ratio = 1.0);
    static int ScreenDepth();
    // The highest device pixel ratio of the screens (1 without any): what
    // pictures made for no particular window are made at.
    static qreal ScreenRatio();

    // Takes the image's colours and its device pixel ratio; an image with an
    // alpha channel that is not opaque everywhere gives the picture a mask
    // made from that alpha. nullptr for a null image.
    static PicturePtr FromImage(const QImage& image);
    // Decodes PNG (or any format Qt reads) bytes; nullptr when they are not a picture.
    static PicturePtr FromPNG(const QByteArray& bytes);
    // Reads a picture file (a ":/" resource path works too) whose pixels are
    // made for `ratio`; nullptr on failure.
    static PicturePtr Open(const QString& path, qreal ratio = 1.0);
    // Beside "name.png", "name@2x.png" holds the same picture at twice the
    // pixels each way. The path of that file for a picture's path.
    static QString DoublePath(const QString& path);
    // Reads the picture for a screen of `ratio`: above 1 its double file at
    // ratio 2 when there is one that can be read, else the file itself.
    static PicturePtr OpenForRatio(const QString& path, qreal ratio);

    // A deferred picture of width x height: `make` runs once, when the pixels
    // of this picture, of its mask or of a Copy are first needed, and answers
    // the picture they are taken from, mask included (nullptr leaves them
    // white and the mask opaque). A made picture of another size is taken at
    // its own size. nullptr when the size is not positive.
    static PicturePtr Deferred(int width, int height, std::function<PicturePtr()> make);
    // Whether the pixels are still to be made.
    bool IsDeferred() const { return mMaker != nullptr; }

    // What the header of PNG bytes tells without decoding them; nullopt when
    // the bytes don't begin as a PNG picture.
    struct PNGHeader {
        QSize size;
        bool mayBeTranslucent = false;  // an alpha channel or a transparent colour
    };
    static std::optional<PNGHeader> PeekPNG(const QByteArray& bytes);

    // A picture of its own with the same pixels, mask and transparency mode:
    // drawing into one leaves the other as it was. Pixels not made yet are
    // made once for both.
    PicturePtr Copy() const;

    // The colours alone as PNG bytes; a mask is stored on its own with
    // Mask()->ToPNG(), so a round trip keeps the two apart. Bytes kept with
    // KeepPNG are given back as they are. Stored pictures have one form
    // whatever the screen: a picture of a higher ratio is stored scaled to
    // its Width x Height.
    QByteArray ToPNG() const;
    // How many times ToPNG has compressed pixels in this process: pixels
    // like those of a recent call take that call's bytes.
    static qint64 PNGEncodings();
    // Keeps `png` as the PNG form of the pixels as they are now (or, for a
    // deferred picture, as they will be made): ToPNG gives these very bytes
    // until the pixels are written.
    void KeepPNG(const QByteArray& png);
    // The kept bytes while they still describe the pixels; empty otherwise.
    QByteArray KeptPNG() const;
    // The picture as it looks when drawn: ARGB32 with the mask and the
    // transparency mode turned into alpha, at the picture's ratio.
    QImage ToImage() const;

    int Width() const { return mMaker ? mPendingSize.width() : mSize.width(); }
    int Height() const { return mMaker ? mPendingSize.height() : mSize.height(); }
    int Depth() const { return mDepth; }
    qreal DevicePixelRatio() const {
        Make();
        return mRatio;
    }
    int PixelWidth() const {
        Make();
        return mImage.width();
    }
    int PixelHeight() const {
        Make();
        return mImage.height();
    }

    // The mask, made on first access (all black) and the same object from then on.
    PicturePtr Mask();
    bool HasMask() const;

    // 0 draws every pixel; 1 leaves pure white pixels undrawn.
    int Transparent() const { return mTransparent; }
    void SetTransparent(int mode) { mTransparent = mode; }

    // In the picture's own pixels. Out-of-range reads give 0 and
    // out-of-range writes are ignored, as a pixel surface clipped to the
    // picture would.
    QRgb Pixel(int x, int y) const;
    void SetPixel(int x, int y, QRgb colour);

    PictureGraphics Graphics();

    // Direct access for drawing code that needs a QPainter of its own; the
    // image carries the picture's ratio, so a painter on it counts in layout
    // pixels.
    QImage& Image() {
        Make();
        return mImage;
    }
    const QImage& Image() const {
        Make();
        return mImage;
    }

    // Draws the source area of this picture (in layout pixels) into dst on
    // any painter, through the mask and the transparency mode; a size change,
    // counted in the pixels of the painter's device, is smoothed.
    void DrawOn(QPainter& painter, const QRect& dst, const QRect& src) const;

    // Only Picture can name this: the constructor below is for its own use.
    struct Adopt {
    private:
        friend class Picture;
        Adopt() = default;
    };
    // A picture of exactly these pixels (RGB32), without a fill first, at the
    // image's ratio; its size is `layout`, when given.
    Picture(Adopt, QImage image, int depth, QSize layout = {});

private:
    struct Maker;

    bool NeedsAlpha() const { return mMask != nullptr || mTransparent == 1; }
    // Makes a deferred picture's pixels; nothing for any other.
    void Make() const {
        if (mMaker) MakeNow();
    }
    void MakeNow() const;

    // Pixels and mask are made on demand, also by const readers: making them
    // changes nothing a caller can tell apart.
    // Takes `image` as the pixels, at `ratio`, for a picture of `layout` when given.
    void SetPixels(QImage image, qreal ratio, QSize layout = {}) const;

    mutable QImage mImage;
    // The size in layout pixels and the ratio, once the pixels are made.
    mutable QSize mSize;
    mutable qreal mRatio = 1.0;
    int mDepth = 32;
    int mTransparent = 0;
    mutable PicturePtr mMask;
    // While deferred: what makes the pixels (shared with the mask and with
    // copies), whether this picture takes the made one's mask rather than its
    // colours, and the size promised.
    mutable std::shared_ptr<Maker> mMaker;
    bool mTakesMask = false;
    QSize mPendingSize;
    // Bytes given to KeepPNG, and the image they describe (QImage::cacheKey,
    // which changes whenever the pixels are written).
    QByteArray mKeptPNG;
    mutable qint64 mKeptKey = 0;
};

}  // namespace fw

#include "framework/core/Graphics.h"  // so Graphics() can be used wherever pictures are
