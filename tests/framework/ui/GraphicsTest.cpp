/*
 * Tests the Graphics drawing context by reading back pixels: font resolution and fallback, text
 * placement and wrapping, rectangle coverage and clipping, pictures drawn through a mask or in
 * transparent mode, and a canvas painting its backdrop under OnPaint. DarkBox measures where the
 * ink landed in a Picture. PictureCanvasWindow hosts a canvas whose widget is grabbed from the
 * screen, so those checks see what was actually shown.
 */
#include "support/UiTestSupport.h"

#include "framework/core/Graphics.h"
#include "framework/core/Picture.h"
#include "framework/ui/Canvas.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <memory>

namespace {

using fw::Graphics;
using fw::Picture;
using fw::PicturePtr;

// Gray values below the midpoint count as ink, so pale anti-aliased edge pixels are left out.
bool IsDark(QRgb pixel) { return qGray(pixel) < 128; }

// The bounding box of the dark pixels of a picture (null when there are none).
QRect DarkBox(const Picture& picture) {
    // A default QRect is null, and uniting it with each dark 1×1 rect grows it to their bounding
    // box; it stays null when no pixel is dark.
    QRect box;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            if (IsDark(picture.Pixel(x, y))) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

using GraphicsTest = UiTest;

TEST_F(GraphicsTest, FontsTheDesktopLacksFallBackToItsDefault) {
    const QString fallback = QGuiApplication::font().family();
    for (const char* name : {"System", "SmallSystem", "Lucida Grande", "Helvetica", "No Such Font 123"}) {
        EXPECT_EQ(fw::ResolveFont(name, 12).family(), fallback) << name;
    }
    // A size of 0 selects a per-name default: 13 px for System and 11 px for SmallSystem.
    EXPECT_EQ(fw::ResolveFont("System", 0).pixelSize(), 13);
    EXPECT_EQ(fw::ResolveFont("SmallSystem", 0).pixelSize(), 11);
    EXPECT_EQ(fw::ResolveFont("System", 20, true).pixelSize(), 20);
    EXPECT_TRUE(fw::ResolveFont("System", 20, true).bold());
    const QStringList installed = QFontDatabase::families();
    // Checked only where the font is installed, so the test also passes on desktops without it.
    if (installed.contains("DejaVu Serif")) {
        EXPECT_EQ(fw::ResolveFont("DejaVu Serif", 12).family(), "DejaVu Serif");
    }
}

TEST_F(GraphicsTest, DrawStringPutsTheBaselineAtY) {
    auto picture = Picture::Create(120, 60);
    Graphics g = picture->Graphics();
    g.SetTextSize(24);
    g.DrawString("Hx", 10, 40);
    const QRect ink = DarkBox(*picture);
    ASSERT_FALSE(ink.isNull());
    // One pixel of slack before x allows for a glyph's side bearing or anti-aliasing.
    EXPECT_GE(ink.left(), 9);
    EXPECT_LE(ink.right(), 10 + g.StringWidth("Hx"));
    // Baseline at y = 40 means glyphs without descenders end on row 39, the row just above it.
    EXPECT_EQ(ink.bottom(), 39) << "H and x stand on the baseline";
    // The tolerance of 8 allows for the cap height of H falling short of the font's full ascent.
    EXPECT_NEAR(ink.top(), 40 - g.TextAscent(), 8);
}

TEST_F(GraphicsTest, WrappedTextBreaksAtSpacesAndLineEnds) {
    Graphics g(200, 200);
    g.SetTextSize(13);
    const int lineHeight = g.TextHeight();
    const int twoWords = g.StringWidth("aaa bbb");
    // The width fits exactly "aaa bbb", so "ccc" goes to a second line, giving 2 × lineHeight.
    EXPECT_EQ(g.StringHeight("aaa bbb ccc", twoWords), 2 * lineHeight);
    EXPECT_EQ(g.WrapLines("aaa bbb ccc", twoWords), QStringList({"aaa bbb", "ccc"}));
    // A width of 0 means no wrapping, so the text takes a single line.
    EXPECT_EQ(g.StringHeight("aaa bbb ccc", 0), lineHeight);
    // "\r", "\r\n" and "\n" each end a line, and "\r\n" counts as one break, so four lines result.
    EXPECT_EQ(g.WrapLines("a\rb\r\nc\nd", 1000), QStringList({"a", "b", "c", "d"}));
    const QStringList broken = g.WrapLines("abcdefghij", g.StringWidth("abc"));
    EXPECT_GT(broken.size(), 2) << "a word wider than the line is broken";
    // Joining the pieces gives back the whole word, so breaking it loses no character.
    EXPECT_EQ(broken.join(QString()), "abcdefghij");
}

TEST_F(GraphicsTest, WrappedDrawingUsesOneTextHeightPerLine) {
    auto picture = Picture::Create(200, 100);
    Graphics g = picture->Graphics();
    g.SetTextSize(16);
    const int width = g.StringWidth("HH HH");
    // Wrapped at the width of "HH HH", the text takes two lines with the first baseline at 20. The
    // second baseline is one TextHeight lower, so the last ink row is 19 + TextHeight.
    g.DrawString("HH HH HH", 0, 20, width);
    const QRect ink = DarkBox(*picture);
    EXPECT_EQ(ink.bottom(), 19 + g.TextHeight());
}

TEST_F(GraphicsTest, RectanglesCoverExactlyTheirPixels) {
    auto picture = Picture::Create(10, 10);
    Graphics g = picture->Graphics();
    g.SetForeColor(0x000000);
    // A 5×4 frame at (2,2) covers x 2..6 and y 2..5, which is exactly what DarkBox reports.
    g.DrawRect(2, 2, 5, 4);
    EXPECT_EQ(DarkBox(*picture), QRect(2, 2, 5, 4));
    // A new picture is white, and DrawRect draws only the outline.
    EXPECT_EQ(picture->Pixel(4, 4), 0xFFFFFFu) << "the inside of a frame is left alone";
    g.SetPenWidth(2);
    g.SetPenHeight(2);
    g.SetForeColor(0xFF0000);
    // With a 2×2 pen the frame is drawn inside its bounds, so rows and columns 0–1 turn red. Pixel
    // (2,2) keeps the black of the earlier frame.
    g.DrawRect(0, 0, 10, 10);
    EXPECT_EQ(picture->Pixel(1, 1), 0xFF0000u);
    EXPECT_EQ(picture->Pixel(2, 2), 0x000000u);
    // Clipping to x 0..4 lets the fill reach (4,5) but not (7,7).
    g.SetClip(0, 0, 5, 10);
    g.SetForeColor(0x00FF00);
    g.FillRect(0, 0, 10, 10);
    EXPECT_EQ(picture->Pixel(4, 5), 0x00FF00u);
    EXPECT_EQ(picture->Pixel(7, 7), 0xFFFFFFu) << "the clip holds";
}

// A canvas over a white window that draws one picture.
class PictureCanvasWindow : public fw::Window {
public:
    // The canvas has the same 40×20 bounds as the white window, so grabbed pixel coordinates match
    // the drawing coordinates.
    PictureCanvasWindow() : canvas(*this) {
        SetBackColor(Qt::white);
        SetBounds(0, 0, 40, 20);
        canvas.SetBounds(0, 0, 40, 20);
    }
    fw::Canvas canvas;
};

TEST_F(GraphicsTest, PicturesDrawThroughTheirMaskAndTransparency) {
    auto red = Picture::Create(20, 20);
    {
        Graphics g = red->Graphics();
        g.SetForeColor(0xFF0000);
        g.FillRect(0, 0, 20, 20);
        // In the mask, white marks clear pixels; the untouched part of the mask lets the red
        // through.
        Graphics mask = red->Mask()->Graphics();
        mask.SetForeColor(0xFFFFFF);
        mask.FillRect(10, 0, 10, 20);  // right half clear
    }
    auto whiteIsClear = Picture::Create(20, 20);
    {
        Graphics g = whiteIsClear->Graphics();
        g.SetForeColor(0x0000FF);
        g.FillRect(0, 0, 5, 20);  // blue stripe on white
        // In transparent mode, white pixels of the picture are skipped, so only the blue stripe is
        // drawn.
        whiteIsClear->SetTransparent(1);
    }
    auto window = std::make_shared<PictureCanvasWindow>();
    window->canvas.OnPaint = [&](Graphics& g) {
        g.SetForeColor(0x00FF00);
        g.FillRect(20, 0, 20, 20);  // green under the second picture
        g.DrawPicture(red, 0, 0);
        g.DrawPicture(whiteIsClear, 20, 0);
    };
    window->Show();
    // Reads back what the shown canvas painted, including the window behind the clear parts.
    const QImage pixels = Grab(window->canvas.Widget());
    EXPECT_EQ(pixels.pixel(5, 10) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels.pixel(15, 10) & 0xFFFFFF, 0xFFFFFFu) << "the clear half shows the window";
    EXPECT_EQ(pixels.pixel(22, 10) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(pixels.pixel(30, 10) & 0xFFFFFF, 0x00FF00u) << "white is not drawn in transparent mode";
}

TEST_F(GraphicsTest, CanvasDrawsItsBackdropFirstAndPaintOverIt) {
    auto backdrop = Picture::Create(40, 20);
    {
        Graphics g = backdrop->Graphics();
        g.SetForeColor(0x336699);
        g.FillRect(0, 0, 40, 20);
    }
    auto window = std::make_shared<PictureCanvasWindow>();
    // The backdrop is drawn first; OnPaint then paints over it with a context the size of the
    // canvas.
    window->canvas.SetBackdrop(backdrop);
    window->canvas.OnPaint = [](Graphics& g) {
        EXPECT_EQ(g.Width(), 40);
        EXPECT_EQ(g.Height(), 20);
        g.SetForeColor(0x000000);
        g.FillRect(0, 0, 10, 10);
    };
    window->Show();
    const QImage pixels = Grab(window->canvas.Widget());
    EXPECT_EQ(pixels.pixel(5, 5) & 0xFFFFFF, 0x000000u);
    // Where OnPaint drew nothing, the backdrop colour shows.
    EXPECT_EQ(pixels.pixel(30, 15) & 0xFFFFFF, 0x336699u);
}

}  // namespace
