#pragma once

#include "framework/core/Picture.h"
#include "platform/ScopedHook.h"

#include <QImage>
#include <QPointer>
#include <QString>

class QWidget;

// The floating ghost of a dragged preview, and the poof that ends a drag out
// of the window.
//
// The overlay is a borderless, translucent window above every other window,
// at a position on the screen. It shows a washed-out copy of the dragged
// picture at 65 % opacity; the caller moves it with the pointer. Poof plays
// the desktop's sound for throwing an item away and five frames of a cloud
// puff where the overlay is, then closes it.
//
// Nothing here fails loudly: without a window (no widget application) or
// without the poof frames the overlay simply shows less, and Poof still
// closes it.
class IconOverlay {
public:
    // The overlay opens with its top-left corner at (x, y) on the screen, in
    // the size of icon; mask is the shape of icon (black opaque, white clear).
    IconOverlay(const fw::PicturePtr& icon, const fw::PicturePtr& mask, int x, int y);
    virtual ~IconOverlay();
    IconOverlay(const IconOverlay&) = delete;
    IconOverlay& operator=(const IconOverlay&) = delete;

    // Draws the ghost into the overlay at 65 % opacity.
    virtual void SetImage();
    // Plays the sound and the five frames, then closes the overlay; returns
    // when the frames have been shown. Events are handled meanwhile.
    virtual void Poof();

    int Left() const;
    int Top() const;
    void SetLeft(int left);
    void SetTop(int top);
    // The overlay disappears; doing it again does nothing.
    void Close();
    bool IsOpen() const;

    // The overlay's window while it is open, else nullptr.
    QWidget* Window() const;
    // What the overlay shows: premultiplied ARGB, as large as the overlay.
    QImage Surface() const { return c; }

    // The sound-theme name of the poof: the freedesktop theme's sound for
    // throwing something away.
    static QString PoofSoundName() { return QStringLiteral("trash-empty"); }
    // The poof frames: 128 pixels high each, stacked top to bottom, five of them.
    static constexpr int kPoofFrameSize = 128;
    static constexpr int kPoofFrameCount = 5;
    // Each frame stays this long: five sixtieths of a second.
    static constexpr qint64 kPoofFrameNanoseconds = 5 * 1'000'000'000LL / 60 + 1;

    // Test seam: while one lives, the poof frames come from this file instead
    // of the shipped ones.
    class PoofPicturePathOverride : public plat::testing::ScopedHook<QString> {
    public:
        explicit PoofPicturePathOverride(QString path);
    };

protected:
    QImage c;                  // the overlay's drawing surface
    double mAlpha = 1.0;       // the opacity the surface draws with next
    fw::PicturePtr Icon;       // the ghost
    fw::PicturePtr PoofIcon;   // the poof frames; nullptr when they could not be read
    fw::PicturePtr Mask;       // the dragged picture's shape
    QString PoofSound;         // empty when there is no sound to play

private:
    class OverlayWindow;

    bool Create(int x, int y, int width, int height);
    // The surface operations the ghost and the frames are drawn with.
    void ClearRect();
    void DrawPicture(const fw::PicturePtr& picture, const fw::PicturePtr& mask);
    void Flush();

    QPointer<OverlayWindow> mWindow;
};
