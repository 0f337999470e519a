#include "framework/core/Picture.h"

#include "framework/core/Exceptions.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace fw {

namespace {

constexpr QRgb kWhite = 0xFFFFFFu;
constexpr QRgb kOpaque = 0xFF000000u;

bool HasTranslucentPixels(const QImage& image) {
    if (!image.hasAlphaChannel()) return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 255) return true;
        }
    }
    return false;
}

}  // namespace

Picture::Picture(int width, int height, int depth)
    : mImage(width, height, QImage::Format_RGB32), mDepth(depth) {
    if (mImage.isNull()) throw OutOfBoundsException(QStringLiteral("Cannot make a picture of that size"));
    mImage.fill(Qt::white);
}

Picture::~Picture() = default;

PicturePtr Picture::Create(int width, int height, int depth) {
    if (width <= 0 || height <= 0) return nullptr;
    try {
        return std::make_shared<Picture>(width, height, depth);
    } catch (const OutOfBoundsException&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int Picture::ScreenDepth() {
    // A core-only program has no screens; pictures are 32-bit there anyway.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->depth();
    }
    return 32;
}

PicturePtr Picture::CreateAtScreenDepth(int width, int height) {
    return Create(width, height, ScreenDepth());
}

PicturePtr Picture::FromImage(const QImage& image) {
    if (image.isNull()) return nullptr;
    auto picture = Create(image.width(), image.height());
    if (!picture) return nullptr;

    if (!HasTranslucentPixels(image)) {
        picture->mImage = image.convertToFormat(QImage::Format_RGB32);
        return picture;
    }

    // Straight (not premultiplied) colours, so edge pixels keep their real
    // colour and only the mask fades them; fully clear pixels become white.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    PicturePtr mask = picture->Mask();
    for (int y = 0; y < argb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        auto* colour = reinterpret_cast<QRgb*>(picture->mImage.scanLine(y));
        auto* grey = reinterpret_cast<QRgb*>(mask->mImage.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const int alpha = qAlpha(in[x]);
            colour[x] = alpha == 0 ? (kOpaque | kWhite) : (kOpaque | in[x]);
            const int g = 255 - alpha;
            grey[x] = qRgb(g, g, g);
        }
    }
    return picture;
}

PicturePtr Picture::FromPNG(const QByteArray& bytes) {
    QImage image;
    if (!image.loadFromData(bytes)) return nullptr;
    return FromImage(image);
}

PicturePtr Picture::Open(const QString& path) {
    QImage image;
    if (!image.load(path)) return nullptr;
    return FromImage(image);
}

QByteArray Picture::ToPNG() const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!mImage.save(&buffer, "PNG")) return {};
    return bytes;
}

QImage Picture::ToImage() const {
    QImage out = mImage.convertToFormat(QImage::Format_ARGB32);
    if (!NeedsAlpha()) return out;
    const bool whiteIsClear = mTransparent == 1;
    const QImage* mask = mMask ? &mMask->mImage : nullptr;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* maskLine = mask ? reinterpret_cast<const QRgb*>(mask->constScanLine(y)) : nullptr;
        for (int x = 0; x < out.width(); ++x) {
            const QRgb rgb = line[x] & kWhite;
            int alpha = maskLine ? 255 - qGray(maskLine[x]) : 255;
            if (whiteIsClear && rgb == kWhite) alpha = 0;
            line[x] = (static_cast<QRgb>(alpha) << 24) | rgb;
        }
    }
    return out;
}

PicturePtr Picture::Mask() {
    if (!mMask) {
        mMask = std::make_shared<Picture>(Width(), Height(), mDepth);
        mMask->mImage.fill(Qt::black);
    }
    return mMask;
}

QRgb Picture::Pixel(int x, int y) const {
    if (!mImage.valid(x, y)) return 0;
    return reinterpret_cast<const QRgb*>(mImage.constScanLine(y))[x] & kWhite;
}

void Picture::SetPixel(int x, int y, QRgb colour) {
    if (!mImage.valid(x, y)) return;
    reinterpret_cast<QRgb*>(mImage.scanLine(y))[x] = kOpaque | (colour & kWhite);
}

PictureGraphics Picture::Graphics() {
    return PictureGraphics(*this);
}

void Picture::DrawOn(QPainter& painter, const QRect& dst, const QRect& src) const {
    if (dst.isEmpty() || src.isEmpty()) return;
    const QImage whole = NeedsAlpha() ? ToImage() : mImage;
    if (dst.size() == src.size()) {
        painter.drawImage(dst.topLeft(), whole, src);
        return;
    }
    // QImage's smooth scaling averages every source pixel on a shrink, where
    // the painter's bilinear filter would drop most of them (a 128-pixel icon
    // drawn at 32 would look ragged). Scale premultiplied so clear pixels
    // bleed no colour into the edges.
    QImage part = whole.copy(src);
    if (part.hasAlphaChannel()) part = part.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    painter.drawImage(dst.topLeft(),
                      part.scaled(dst.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

}  // namespace fw
