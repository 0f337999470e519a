#include "framework/core/Picture.h"

#include "framework/core/Exceptions.h"

#include <QBuffer>
#include <QHash>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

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

QImage Filled(const QSize& size, Qt::GlobalColor colour) {
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) throw OutOfBoundsException(QStringLiteral("Cannot make a picture of that size"));
    image.fill(colour);
    return image;
}

bool IsOne(qreal ratio) { return qFuzzyCompare(ratio, 1.0); }

// The pixels that cover `size` layout pixels at `ratio` (a part pixel counts whole).
int InPixels(int size, qreal ratio) {
    return IsOne(ratio) ? size : std::max(1, static_cast<int>(std::ceil(size * ratio - 1e-6)));
}

QSize InPixels(const QSize& size, qreal ratio) {
    return {InPixels(size.width(), ratio), InPixels(size.height(), ratio)};
}

// The layout size of an image of `pixels` at `ratio`.
QSize InLayout(const QSize& pixels, qreal ratio) {
    if (IsOne(ratio)) return pixels;
    return {std::max(1, qRound(pixels.width() / ratio)), std::max(1, qRound(pixels.height() / ratio))};
}

QRect InPixels(const QRect& rect, qreal ratio) {
    if (IsOne(ratio)) return rect;
    const QPoint from(qRound(rect.x() * ratio), qRound(rect.y() * ratio));
    const QPoint to(qRound((rect.x() + rect.width()) * ratio), qRound((rect.y() + rect.height()) * ratio));
    return {from, QSize(to.x() - from.x(), to.y() - from.y())};
}

}  // namespace

// Made once for a deferred picture, its mask and their copies; the made
// picture is kept until the last of them has taken its pixels.
struct Picture::Maker {
    std::function<PicturePtr()> make;
    PicturePtr made;
    bool done = false;

    // Pixels are made where they are first read, a paint handler among
    // those places: a failure is reported and leaves the picture blank.
    const PicturePtr& Made() {
        if (!done) {
            done = true;
            const std::function<PicturePtr()> once = std::move(make);
            make = nullptr;
            try {
                made = once();
            } catch (const std::exception& e) {
                qWarning("A picture could not be made: %s", e.what());
            }
        }
        return made;
    }
};

Picture::Picture(int width, int height, int depth, qreal ratio) : mDepth(depth) {
    if (!(ratio > 0)) ratio = 1.0;
    SetPixels(Filled(InPixels(QSize(width, height), ratio), Qt::white), ratio, QSize(width, height));
}

Picture::Picture(Adopt, QImage image, int depth, QSize layout) : mDepth(depth) {
    const qreal ratio = image.isNull() ? 1.0 : image.devicePixelRatio();
    SetPixels(std::move(image), ratio, layout);
}

void Picture::SetPixels(QImage image, qreal ratio, QSize layout) const {
    mImage = std::move(image);
    mRatio = ratio;
    if (mImage.isNull()) {
        mSize = QSize();
        return;
    }
    if (mImage.devicePixelRatio() != ratio) mImage.setDevicePixelRatio(ratio);
    // At a fractional ratio the pixels don't tell the size they were made for
    // exactly; whoever knows it says so.
    mSize = layout.isValid() ? layout : InLayout(mImage.size(), ratio);
}

Picture::~Picture() = default;

PicturePtr Picture::Deferred(int width, int height, std::function<PicturePtr()> make) {
    if (width <= 0 || height <= 0) return nullptr;
    auto picture = std::make_shared<Picture>(Adopt{}, QImage(), 32);
    picture->mPendingSize = QSize(width, height);
    picture->mMaker = std::make_shared<Maker>();
    picture->mMaker->make = std::move(make);
    return picture;
}

void Picture::MakeNow() const {
    const std::shared_ptr<Maker> maker = std::move(mMaker);
    mMaker.reset();
    const PicturePtr made = maker->Made();
    QImage image;
    qreal ratio = 1.0;
    const QSize layout = made ? QSize(made->Width(), made->Height()) : mPendingSize;
    if (made) {
        ratio = made->DevicePixelRatio();
        if (!mTakesMask) {
            image = made->Image();
        } else if (made->HasMask()) {
            image = made->mMask->Image();
        }
    }
    if (image.isNull()) {
        image = Filled(made ? made->Image().size() : mPendingSize, mTakesMask ? Qt::black : Qt::white);
    } else if (image.format() != QImage::Format_RGB32) {
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    SetPixels(std::move(image), ratio, layout);
    // A mask asked for before is deferred on the same maker and takes its
    // pixels itself.
    if (!mTakesMask && !mMask && made && made->HasMask()) {
        mMask = std::make_shared<Picture>(Adopt{}, made->mMask->Image(), mDepth, layout);
    }
    if (!mKeptPNG.isEmpty()) mKeptKey = mImage.cacheKey();
}

std::optional<Picture::PNGHeader> Picture::PeekPNG(const QByteArray& bytes) {
    // The signature, then the IHDR chunk: length 13, "IHDR", width, height,
    // bit depth, colour type.
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    constexpr qsizetype kHeaderEnd = 8 + 8 + 13;
    if (bytes.size() < kHeaderEnd + 4 || !bytes.startsWith(signature)) return std::nullopt;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    if (qFromBigEndian<quint32>(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0) return std::nullopt;
    const quint32 width = qFromBigEndian<quint32>(data + 16);
    const quint32 height = qFromBigEndian<quint32>(data + 20);
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return std::nullopt;
    const uchar colourType = data[25];
    PNGHeader header;
    header.size = QSize(int(width), int(height));
    // Grey with alpha (4) and colours with alpha (6) carry an alpha channel;
    // any other type is translucent only with a tRNS chunk, which comes
    // before the first IDAT chunk.
    header.mayBeTranslucent = colourType == 4 || colourType == 6;
    qsizetype at = kHeaderEnd + 4;  // past IHDR's CRC
    while (!header.mayBeTranslucent && at + 8 <= bytes.size()) {
        const quint32 length = qFromBigEndian<quint32>(data + at);
        const char* type = bytes.constData() + at + 4;
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) break;
        if (std::memcmp(type, "tRNS", 4) == 0) header.mayBeTranslucent = true;
        if (length > quint32(bytes.size())) break;
        at += 12 + qsizetype(length);
    }
    return header;
}

PicturePtr Picture::Copy() const {
    auto copy = std::make_shared<Picture>(Adopt{}, QImage(), mDepth);
    copy->mTransparent = mTransparent;
    copy->mKeptPNG = mKeptPNG;
    copy->mKeptKey = mKeptKey;
    if (mMaker) {
        copy->mMaker = mMaker;
        copy->mTakesMask = mTakesMask;
        copy->mPendingSize = mPendingSize;
    } else {
        copy->SetPixels(mImage, mRatio, mSize);  // shared until one of them is written
    }
    if (mMask) copy->mMask = mMask->Copy();
    return copy;
}

PicturePtr Picture::Create(int width, int height, int depth, qreal ratio) {
    if (width <= 0 || height <= 0) return nullptr;
    try {
        return std::make_shared<Picture>(width, height, depth, ratio);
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

qreal Picture::ScreenRatio() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return 1.0;
    const qreal ratio = qGuiApp->devicePixelRatio();
    return ratio > 0 ? ratio : 1.0;
}

PicturePtr Picture::CreateAtScreenDepth(int width, int height, qreal ratio) {
    return Create(width, height, ScreenDepth(), ratio);
}

PicturePtr Picture::FromImage(const QImage& image) {
    if (image.isNull()) return nullptr;
    if (!HasTranslucentPixels(image)) {
        QImage colours = image.convertToFormat(QImage::Format_RGB32);
        if (colours.isNull()) return nullptr;
        colours.setDevicePixelRatio(image.devicePixelRatio());
        return std::make_shared<Picture>(Adopt{}, std::move(colours), 32);
    }

    // Straight (not premultiplied) colours, so edge pixels keep their real
    // colour and only the mask fades them; fully clear pixels become white.
    // Every pixel of both is written below: neither is filled first.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QImage colours(argb.size(), QImage::Format_RGB32);
    QImage greys(argb.size(), QImage::Format_RGB32);
    if (argb.isNull() || colours.isNull() || greys.isNull()) return nullptr;
    colours.setDevicePixelRatio(image.devicePixelRatio());
    greys.setDevicePixelRatio(image.devicePixelRatio());
    auto picture = std::make_shared<Picture>(Adopt{}, std::move(colours), 32);
    picture->mMask = std::make_shared<Picture>(Adopt{}, std::move(greys), 32);
    const PicturePtr& mask = picture->mMask;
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

PicturePtr Picture::Open(const QString& path, qreal ratio) {
    QImage image;
    if (!image.load(path)) return nullptr;
    if (ratio > 0) image.setDevicePixelRatio(ratio);
    return FromImage(image);
}

QString Picture::DoublePath(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype at = dot > slash ? dot : path.size();
    return path.left(at) + QStringLiteral("@2x") + path.mid(at);
}

PicturePtr Picture::OpenForRatio(const QString& path, qreal ratio) {
    if (ratio > 1.0) {
        if (PicturePtr picture = Open(DoublePath(path), 2.0)) return picture;
    }
    return Open(path);
}

namespace {

// The PNG forms last made. A list of thousands of items holds a few kinds
// of icon, each drawn anew for each item: without this, saving the list
// after they were added compresses the same pixels once per item, seconds
// of work at 10,000 items.
class RecentEncodings {
public:
    QByteArray Find(const QImage& image, size_t hash) const {
        const std::lock_guard<std::mutex> lock(mMutex);
        for (const Entry& e : mEntries) {
            if (e.hash == hash && e.image == image) return e.png;
        }
        return {};
    }
    void Add(const QImage& image, size_t hash, const QByteArray& png) {
        const std::lock_guard<std::mutex> lock(mMutex);
        if (mEntries.size() == kKept) mEntries.erase(mEntries.begin());
        mEntries.push_back({image, hash, png});
    }

private:
    static constexpr size_t kKept = 16;
    struct Entry {
        QImage image;
        size_t hash;
        QByteArray png;
    };
    mutable std::mutex mMutex;
    std::vector<Entry> mEntries;
};

RecentEncodings& Recent() {
    static RecentEncodings recent;
    return recent;
}

std::atomic<qint64> gPNGEncodings{0};

size_t PixelsHash(const QImage& image) {
    size_t hash = qHash(image.format()) ^ qHash(image.width()) ^ (qHash(image.height()) << 1);
    for (int y = 0; y < image.height(); ++y) {
        hash = qHashBits(image.constScanLine(y), size_t(image.bytesPerLine()), hash);
    }
    return hash;
}

}  // namespace

QByteArray Picture::ToPNG() const {
    if (QByteArray kept = KeptPNG(); !kept.isEmpty()) return kept;
    QImage stored = mImage;
    if (!IsOne(mRatio) && !stored.isNull()) {
        stored = stored.scaled(mSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        stored.setDevicePixelRatio(1.0);
    }
    if (stored.isNull()) return {};
    const size_t hash = PixelsHash(stored);
    if (QByteArray same = Recent().Find(stored, hash); !same.isEmpty()) return same;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!stored.save(&buffer, "PNG")) return {};
    ++gPNGEncodings;
    Recent().Add(stored, hash, bytes);
    return bytes;
}

qint64 Picture::PNGEncodings() { return gPNGEncodings; }

void Picture::KeepPNG(const QByteArray& png) {
    mKeptPNG = png;
    mKeptKey = mMaker ? 0 : mImage.cacheKey();
}

QByteArray Picture::KeptPNG() const {
    if (mKeptPNG.isEmpty()) return {};
    if (mMaker || mImage.cacheKey() == mKeptKey) return mKeptPNG;
    return {};
}

QImage Picture::ToImage() const {
    Make();
    QImage out = mImage.convertToFormat(QImage::Format_ARGB32);
    out.setDevicePixelRatio(mRatio);
    if (!NeedsAlpha()) return out;
    const bool whiteIsClear = mTransparent == 1;
    const QImage* mask = mMask ? &mMask->Image() : nullptr;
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
    if (mMask) return mMask;
    if (mMaker && !mTakesMask) {
        // Deferred like the picture: the made picture's mask, or opaque.
        auto mask = std::make_shared<Picture>(Adopt{}, QImage(), mDepth);
        mask->mMaker = mMaker;
        mask->mTakesMask = true;
        mask->mPendingSize = mPendingSize;
        mMask = mask;
        return mMask;
    }
    Make();
    QImage black = Filled(mImage.size(), Qt::black);
    black.setDevicePixelRatio(mRatio);
    mMask = std::make_shared<Picture>(Adopt{}, std::move(black), mDepth, mSize);
    return mMask;
}

bool Picture::HasMask() const {
    Make();
    return mMask != nullptr;
}

QRgb Picture::Pixel(int x, int y) const {
    Make();
    if (!mImage.valid(x, y)) return 0;
    return reinterpret_cast<const QRgb*>(mImage.constScanLine(y))[x] & kWhite;
}

void Picture::SetPixel(int x, int y, QRgb colour) {
    Make();
    if (!mImage.valid(x, y)) return;
    reinterpret_cast<QRgb*>(mImage.scanLine(y))[x] = kOpaque | (colour & kWhite);
}

PictureGraphics Picture::Graphics() {
    Make();
    return PictureGraphics(*this);
}

void Picture::DrawOn(QPainter& painter, const QRect& dst, const QRect& src) const {
    if (dst.isEmpty() || src.isEmpty()) return;
    Make();
    const QImage whole = NeedsAlpha() ? ToImage() : mImage;
    // The part in this picture's pixels, and the pixels the destination
    // covers on the painter's device: where they match, the pixels are
    // copied one for one, so a picture of the screen's ratio stays sharp.
    const QRect from = src == QRect(QPoint(0, 0), mSize) ? whole.rect() : InPixels(src, mRatio);
    const qreal deviceRatio = painter.device() != nullptr ? painter.device()->devicePixelRatio() : 1.0;
    const QSize to = InPixels(dst.size(), deviceRatio);
    if (from.size() == to && IsOne(deviceRatio)) {
        painter.drawImage(QRect(dst.topLeft(), to), whole, from);
        return;
    }
    QImage part = from == whole.rect() ? whole : whole.copy(from);
    if (part.size() != to) {
        // QImage's smooth scaling averages every source pixel on a shrink,
        // where the painter's bilinear filter would drop most of them (a
        // 128-pixel icon drawn at 32 would look ragged). Scale premultiplied
        // so clear pixels bleed no colour into the edges.
        if (part.hasAlphaChannel()) part = part.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        part = part.scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    part.setDevicePixelRatio(deviceRatio);
    painter.drawImage(dst.topLeft(), part);
}

}  // namespace fw
