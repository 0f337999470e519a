/*
 * Tests the overlay that floats a washed-out copy of an icon above other windows and, on Poof,
 * plays a sound and a short frame animation before closing. HalfOpaque builds an icon whose opaque
 * and clear halves can both be checked. FilmPoof records each distinct surface the overlay shows
 * while Poof runs. The last test points the frame picture path at a missing file before the
 * overlay is built, so its poof has no frames to show.
 */
#include "support/ControlsTestSupport.h"

#include "controls/IconOverlay.h"
#include "platform/EventSound.h"
#include "support/EventLoopTurns.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace {

// A black square, opaque in its left half and clear in its right half.
fw::PicturePtr HalfOpaque(int size) {
    // Both sides use size, and size - size / 2 covers the odd pixel: for 150 the mask is white on
    // columns 75 to 149, which the tests read as clear.
    auto picture = fw::Picture::Create(size, size);
    fw::Graphics image(*picture);
    image.SetForeColor(QRgb(0));
    image.FillRect(0, 0, size, size);
    fw::Graphics mask(*picture->Mask());
    mask.SetForeColor(QRgb(0xFFFFFF));
    mask.FillRect(size / 2, 0, size - size / 2, size);
    return picture;
}

// Every different look the overlay shows while the poof plays.
std::vector<QImage> FilmPoof(IconOverlay& overlay, qint64* elapsedMs) {
    std::vector<QImage> frames;
    QTimer sampler;
    sampler.setInterval(10);
    // The 10 ms timer can only fire while Poof keeps the event loop turning. A frame is kept only
    // while the overlay is open, and only when it differs from the last one kept, so repeated
    // samples of one frame count once.
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (!overlay.IsOpen()) return;
        if (frames.empty() || overlay.Surface() != frames.back()) frames.push_back(overlay.Surface());
    });
    sampler.start();
    QElapsedTimer clock;
    clock.start();
    overlay.Poof();
    *elapsedMs = clock.elapsed();
    return frames;
}

using IconOverlayTest = UiTest;

TEST_F(IconOverlayTest, GhostIsALightTranslucentCopyOverThePicture) {
    const fw::PicturePtr icon = HalfOpaque(150);
    IconOverlay overlay(icon, icon->Mask(), 40, 70);
    ASSERT_TRUE(overlay.IsOpen());
    QWidget* window = overlay.Window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowTransparentForInput));
    // The last two constructor arguments place the window's top-left corner.
    EXPECT_EQ(window->geometry(), QRect(40, 70, 150, 150));

    const QImage surface = overlay.Surface();
    const QRgb opaque = qUnpremultiply(surface.pixel(10, 10));
    EXPECT_NEAR(qAlpha(opaque), 166, 2) << "65 %";
    EXPECT_NEAR(qRed(opaque), 105, 3) << "black washed 41 % towards white";
    EXPECT_EQ(qAlpha(surface.pixel(140, 10)), 0) << "clear parts stay clear";
    controlstest::SaveShot(surface, QStringLiteral("overlay-ghost"));

    overlay.SetLeft(300);
    overlay.SetTop(20);
    EXPECT_EQ(QPoint(overlay.Left(), overlay.Top()), QPoint(300, 20));
    overlay.Close();
    // Closing an overlay that is already closed must be harmless.
    overlay.Close();
    EXPECT_FALSE(overlay.IsOpen());
}

TEST_F(IconOverlayTest, PoofPlaysTheSoundAndFiveFramesThenCloses) {
    plat::EventSound::Recorder sounds;
    const fw::PicturePtr icon = HalfOpaque(150);
    IconOverlay overlay(icon, icon->Mask(), 0, 0);
    // A QPointer turns null if the window is deleted, so the final check accepts a window that was
    // either destroyed or only hidden.
    QPointer<QWidget> window = overlay.Window();
    qint64 elapsed = 0;
    const std::vector<QImage> frames = FilmPoof(overlay, &elapsed);
    EXPECT_EQ(sounds.Names(), QStringList{QStringLiteral("trash-empty")});
    // Five frames of five ticks each, at 60 ticks a second: 25 * 1000 / 60 = 416 ms in integer
    // arithmetic.
    EXPECT_GE(elapsed, 5 * 5 * 1000 / 60) << "at least 25 ticks";
    ASSERT_GE(frames.size(), 5u);
    // The frames fill the top-left 128 pixels; the rest of the overlay is clear.
    for (const QImage& frame : frames) {
        EXPECT_EQ(qAlpha(frame.pixel(140, 140)), 0);
        EXPECT_EQ(qAlpha(frame.pixel(10, 10)), 0) << "the ghost is gone";
    }
    for (std::size_t i = 0; i < frames.size(); ++i) {
        controlstest::SaveShot(frames[i], QStringLiteral("overlay-poof-%1").arg(i));
    }
    // (64, 68) lies near the centre of the 128-pixel frame area.
    EXPECT_GT(qAlpha(frames.front().pixel(64, 68)), 100) << "a cloud in the middle of the first frame";
    EXPECT_FALSE(overlay.IsOpen());
    QApplication::processEvents();
    EXPECT_TRUE(window.isNull() || !window->isVisible());
}

TEST_F(IconOverlayTest, SmallGhostGetsTheFramesScaledDown) {
    plat::EventSound::Recorder sounds;
    const fw::PicturePtr icon = HalfOpaque(48);
    IconOverlay overlay(icon, icon->Mask(), 0, 0);
    qint64 elapsed = 0;
    const std::vector<QImage> frames = FilmPoof(overlay, &elapsed);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().size(), QSize(48, 48));
    // The first test's point, scaled with the frames: 64 * 48 / 128 = 24 and 68 * 48 / 128 = 25.5,
    // so (24, 26) samples the same spot of the cloud.
    EXPECT_GT(qAlpha(frames.front().pixel(24, 26)), 100) << "the whole cloud, scaled to the ghost";
}

TEST_F(IconOverlayTest, WithoutTheFramesThePoofIsASilentClose) {
    plat::EventSound::Recorder sounds;
    // The override only has to exist while the overlay is built, so the overlay must take the
    // missing path at that point; resetting it before Poof still leaves the poof without frames.
    std::optional<IconOverlay::PoofPicturePathOverride> noFrames(QStringLiteral("/nonexistent/poof.png"));
    const fw::PicturePtr icon = HalfOpaque(64);
    IconOverlay overlay(icon, icon->Mask(), 0, 0);
    noFrames.reset();
    // Frames are shown one by one while the event loop runs; without them
    // nothing waits.
    bool poofing = true;
    // Counts the event-loop turns taken while the flag is true, that is, during Poof.
    testsupport::EventLoopTurns turns([&] { return poofing; });
    overlay.Poof();
    poofing = false;
    EXPECT_EQ(turns.turns, 0) << "the poof waited for frames it doesn't have";
    EXPECT_FALSE(overlay.IsOpen());
    EXPECT_TRUE(sounds.Names().isEmpty());
}

}  // namespace
