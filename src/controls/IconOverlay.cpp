/*
 * Shows a whitened, translucent ghost of a picture in its own frameless top-level window, which
 * ignores input and is moved through SetLeft and SetTop. The constructor washes the icon, creates
 * the window with a backing image c, and draws the ghost into it. All drawing goes into c through
 * ClearRect, DrawPicture and Flush, and the window's paint copies c. Poof plays the sound and the
 * poof frames and then closes. Close, which the destructor also runs, hides the window and
 * schedules its deletion.
 */
#include "controls/IconOverlay.h"

#include "framework/core/Yield.h"
#include "platform/EventSound.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

// This is empty unless a PoofPicturePathOverride has set it; a set path replaces the shipped
// strip.
QString& PoofPicturePath() {
    static QString path;
    return path;
}

QString ShippedPoofPicture() { return QStringLiteral(":/pictures/poof.png"); }

// A picture and a mask as one image whose alpha is the mask (black opaque).
QImage WithMaskAsAlpha(const fw::PicturePtr& picture, const fw::PicturePtr& mask) {
    QImage image = picture->Image().convertToFormat(QImage::Format_ARGB32);
    // Without a mask, the picture keeps its own alpha.
    if (!mask) return image;
    const QImage& grey = mask->Image();
    const int width = std::min(image.width(), grey.width());
    const int height = std::min(image.height(), grey.height());
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const auto* maskLine = y < height ? reinterpret_cast<const QRgb*>(grey.constScanLine(y)) : nullptr;
        for (int x = 0; x < image.width(); ++x) {
            // Outside the mask nothing shows.
            const int alpha = maskLine != nullptr && x < width ? 255 - qRed(maskLine[x]) : 0;
            // Alpha is 255 minus the mask's red, so a mask grey of 150 gives 105 and white gives
            // 0. Picture pixels beyond the mask's size get 0. The colour channels are kept, which
            // works because the image is in non-premultiplied ARGB32.
            line[x] = (line[x] & 0x00FFFFFFu) | (QRgb(alpha) << 24);
        }
    }
    return image;
}

}  // namespace

// A window that only shows the overlay's surface: it takes no focus, no
// clicks and no keys, so the drag under it goes on undisturbed.
class IconOverlay::OverlayWindow : public QWidget {
public:
    explicit OverlayWindow(const IconOverlay& owner)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                               Qt::NoDropShadowWindowHint),
          mOwner(&owner) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    // After Close, the window may still get a paint before it is deleted; with the owner detached,
    // that paint draws nothing.
    void Detach() { mOwner = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (mOwner == nullptr) return;
        QPainter painter(this);
        // Source mode replaces the window's pixels with c, transparency included, instead of
        // blending over what was shown before.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, mOwner->c);
    }

private:
    const IconOverlay* mOwner;
};

IconOverlay::IconOverlay(const fw::PicturePtr& icon, const fw::PicturePtr& mask, int x, int y) {
    // Whatever fails here only leaves the overlay with less to show.
    try {
        const qreal ratio = icon->DevicePixelRatio();
        Icon = fw::Picture::Create(icon->Width(), icon->Height(), 32, ratio);
        fw::Graphics(*Icon).DrawPicture(icon, 0, 0);
        // About 41 % white over the whole picture: (255 - 150) / 255.
        fw::PicturePtr wash = fw::Picture::Create(Icon->Width(), Icon->Height(), 32, ratio);
        fw::Graphics washMask(*wash->Mask());
        washMask.SetForeColor(QRgb(0x969696));
        washMask.FillRect(0, 0, wash->Width(), wash->Height());
        fw::Graphics(*Icon).DrawPicture(wash, 0, 0);
        Mask = mask;

        // Without a window the ghost is never drawn. Without a poof picture, no sound is chosen
        // either, so Poof stays silent.
        if (!Create(x, y, Icon->Width(), Icon->Height())) return;
        mWindow->show();
        SetImage();

        const QString path = PoofPicturePath().isEmpty() ? ShippedPoofPicture() : PoofPicturePath();
        PoofIcon = fw::Picture::OpenForRatio(path, ratio);
        if (!PoofIcon) return;
        PoofSound = PoofSoundName();
    } catch (...) {
    }
}

IconOverlay::~IconOverlay() { Close(); }

bool IconOverlay::Create(int x, int y, int width, int height) {
    // Widgets need a QApplication. Without one, or with an empty size, no window is made and the
    // overlay stays closed.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return false;
    if (width <= 0 || height <= 0) return false;
    // As fine as the ghost, so the overlay shows it as sharp as the preview.
    const qreal ratio = Icon ? Icon->DevicePixelRatio() : 1.0;
    // c is sized in device pixels but carries the ratio. A 64-point icon at ratio 2 gives a 128 by
    // 128 image whose logical size matches the 64 by 64 window.
    c = QImage(qRound(width * ratio), qRound(height * ratio), QImage::Format_ARGB32_Premultiplied);
    c.setDevicePixelRatio(ratio);
    c.fill(Qt::transparent);
    mWindow = new OverlayWindow(*this);
    mWindow->setGeometry(x, y, width, height);
    return true;
}

void IconOverlay::SetImage() {
    if (!mWindow || !Icon) return;
    ClearRect();
    mAlpha = 0.65;
    DrawPicture(Icon, Mask);
    Flush();
}

void IconOverlay::Poof() {
    if (!PoofSound.isEmpty()) plat::EventSound::Play(PoofSound);
    if (PoofIcon && mWindow && Icon) {
        // Each frame is at most kPoofFrameSize square and is clipped to the icon's size. It is
        // scaled from row i of the vertically stacked strip, which is kPoofFrameSize high and
        // spans the strip's full width.
        const int width = std::min(kPoofFrameSize, Icon->Width());
        const int height = std::min(kPoofFrameSize, Icon->Height());
        const fw::PicturePtr stripMask = PoofIcon->HasMask() ? PoofIcon->Mask() : nullptr;
        for (int i = 0; i < kPoofFrameCount; ++i) {
            const qreal ratio = Icon->DevicePixelRatio();
            auto frame = fw::Picture::Create(Icon->Width(), Icon->Height(), 32, ratio);
            auto frameMask = fw::Picture::Create(Icon->Width(), Icon->Height(), 32, ratio);
            fw::Graphics(*frame).DrawPicture(PoofIcon, 0, 0, width, height, 0, i * kPoofFrameSize,
                                             PoofIcon->Width(), kPoofFrameSize);
            if (stripMask) {
                fw::Graphics(*frameMask).DrawPicture(stripMask, 0, 0, width, height, 0, i * kPoofFrameSize,
                                                     PoofIcon->Width(), kPoofFrameSize);
            } else {
                // Without a mask in the strip, the frame's area is made fully opaque in its mask.
                fw::Graphics blackMask(*frameMask);
                blackMask.SetForeColor(QRgb(0));
                blackMask.FillRect(0, 0, width, height);
            }
            // The opacity stays as the ghost left it.
            ClearRect();
            DrawPicture(frame, frameMask);
            Flush();

            QElapsedTimer shown;
            shown.start();
            fw::WaitUntil([&shown] { return shown.nsecsElapsed() >= kPoofFrameNanoseconds; });
            // The overlay may have been closed from an event handled meanwhile.
            if (!mWindow) break;
        }
    }
    // The overlay closes after the frames, also when there was nothing to animate.
    Close();
}

// Without a window, the position reads as 0.
int IconOverlay::Left() const { return mWindow ? mWindow->x() : 0; }

int IconOverlay::Top() const { return mWindow ? mWindow->y() : 0; }

void IconOverlay::SetLeft(int left) {
    if (mWindow) mWindow->move(left, mWindow->y());
}

void IconOverlay::SetTop(int top) {
    if (mWindow) mWindow->move(mWindow->x(), top);
}

void IconOverlay::Close() {
    if (!mWindow) return;
    // mWindow is cleared first so that a nested Close returns at once. The widget is then deleted
    // later by the event loop, not during the current event.
    OverlayWindow* window = mWindow;
    mWindow = nullptr;
    window->Detach();
    window->hide();
    window->deleteLater();
}

bool IconOverlay::IsOpen() const { return !mWindow.isNull(); }

QWidget* IconOverlay::Window() const { return mWindow; }

IconOverlay::PoofPicturePathOverride::PoofPicturePathOverride(QString path)
    : ScopedHook(PoofPicturePath(), std::move(path)) {}

void IconOverlay::ClearRect() { c.fill(Qt::transparent); }

void IconOverlay::DrawPicture(const fw::PicturePtr& picture, const fw::PicturePtr& mask) {
    QPainter painter(&c);
    painter.setOpacity(mAlpha);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Whatever is drawn is scaled to the window's whole logical size, with smoothing and at mAlpha
    // opacity.
    painter.drawImage(QRectF(QPointF(0, 0), c.deviceIndependentSize()), WithMaskAsAlpha(picture, mask));
}

void IconOverlay::Flush() {
    // This only schedules a repaint; the window copies c in its paintEvent.
    if (mWindow) mWindow->update();
}
