/*
 * Tests Picture, a bitmap with an optional grey mask in which black is opaque and white clear, and
 * its Graphics for filling, drawing lines and drawing other pictures. Most checks read pixels back
 * as 0xRRGGBB values after drawing. Later sections cover pictures at a device pixel ratio above 1,
 * deferred pictures whose maker runs when pixels are first needed, kept PNG bytes, one encoding
 * shared by alike pictures, and reading a PNG header without decoding it.
 */
#include "framework/core/Exceptions.h"
#include "framework/core/Picture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QtMath>
#include <QPainter>

namespace {

using fw::Picture;
using fw::PicturePtr;

// Fills the whole picture through Graphics in one colour; the tests build their sources and
// targets with it.
PicturePtr Filled(int w, int h, QRgb colour) {
    auto p = Picture::Create(w, h);
    auto g = p->Graphics();
    g.SetForeColor(colour);
    g.FillRect(0, 0, w, h);
    return p;
}

TEST(PictureTest, NewPictureIsWhiteAndHasNoMaskUntilAsked) {
    auto p = Picture::Create(4, 3);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Width(), 4);
    EXPECT_EQ(p->Height(), 3);
    EXPECT_EQ(p->Depth(), 32);
    // A new picture reads as white in the low 24 bits.
    EXPECT_EQ(p->Pixel(3, 2), 0xFFFFFFu);
    EXPECT_FALSE(p->HasMask());

    // The first call to Mask makes the mask, so HasMask turns true only after it.
    PicturePtr mask = p->Mask();
    ASSERT_TRUE(mask);
    EXPECT_TRUE(p->HasMask());
    EXPECT_EQ(mask, p->Mask()) << "the mask is one object, not a new one per call";
    EXPECT_EQ(mask->Width(), 4);
    EXPECT_EQ(mask->Height(), 3);
    // A black mask pixel means fully opaque.
    EXPECT_EQ(mask->Pixel(0, 0), 0x000000u) << "a new mask keeps the picture opaque";
}

TEST(PictureTest, SizeThatIsNotPositiveGivesNothing) {
    EXPECT_EQ(Picture::Create(0, 10), nullptr);
    EXPECT_EQ(Picture::Create(10, -1), nullptr);
}

TEST(PictureTest, PixelAccessIsClippedToThePicture) {
    auto p = Picture::Create(2, 2);
    p->SetPixel(1, 1, 0x123456);
    EXPECT_EQ(p->Pixel(1, 1), 0x123456u);
    // Pixel returns only the 24 colour bits, so 0xFF654321 reads as 0x654321.
    p->SetPixel(0, 0, 0xFF654321u);  // an alpha byte is ignored
    EXPECT_EQ(p->Pixel(0, 0), 0x654321u);
    // x 2 and x -1 lie outside the 2 x 2 picture: the writes change nothing, and reading outside
    // gives 0.
    p->SetPixel(2, 0, 0x000000);
    p->SetPixel(-1, 0, 0x000000);
    EXPECT_EQ(p->Pixel(2, 0), 0u);
    EXPECT_EQ(p->Pixel(1, 0), 0xFFFFFFu);
}

TEST(PictureTest, ToImageTurnsTheMaskIntoAlpha) {
    auto p = Filled(3, 1, 0x336699);
    auto m = p->Mask();
    m->SetPixel(0, 0, 0x000000);
    // Grey 0x7D is 125 and alpha is 255 minus the grey, so 130; a white mask pixel gives alpha 0.
    m->SetPixel(1, 0, 0x7D7D7D);
    m->SetPixel(2, 0, 0xFFFFFF);
    const QImage image = p->ToImage();
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(image.pixel(1, 0)), 130);
    EXPECT_EQ(qAlpha(image.pixel(2, 0)), 0);
    EXPECT_EQ(image.pixel(1, 0) & 0xFFFFFFu, 0x336699u);
}

TEST(PictureTest, TransparentModeLeavesWhiteUndrawn) {
    auto source = Picture::Create(2, 1);
    source->SetPixel(0, 0, 0xFFFFFF);
    source->SetPixel(1, 0, 0xFEFEFE);
    // Transparent 1 makes pure white source pixels undrawn; 0xFEFEFE still draws.
    source->SetTransparent(1);
    EXPECT_EQ(source->Transparent(), 1);

    auto target = Filled(2, 1, 0x102030);
    target->Graphics().DrawPicture(source, 0, 0);
    EXPECT_EQ(target->Pixel(0, 0), 0x102030u) << "pure white is not drawn";
    EXPECT_EQ(target->Pixel(1, 0), 0xFEFEFEu) << "near white is";
    EXPECT_FALSE(source->HasMask()) << "the mode works without a mask";

    // With Transparent 0, white is drawn over the target again.
    source->SetTransparent(0);
    target->Graphics().DrawPicture(source, 0, 0);
    EXPECT_EQ(target->Pixel(0, 0), 0xFFFFFFu);
}

TEST(PictureTest, DrawingHonoursTheSourceMask) {
    auto source = Filled(3, 1, 0x000000);
    auto m = source->Mask();
    m->SetPixel(0, 0, 0x000000);
    m->SetPixel(1, 0, 0xFFFFFF);
    // Grey 125 lets the black through at 130/255, so over white each channel is 255 * 125 / 255 =
    // 125, give or take rounding.
    m->SetPixel(2, 0, 0x7D7D7D);

    auto target = Filled(3, 1, 0xFFFFFF);
    target->Graphics().DrawPicture(source, 0, 0);
    EXPECT_EQ(target->Pixel(0, 0), 0x000000u);
    EXPECT_EQ(target->Pixel(1, 0), 0xFFFFFFu);
    const int grey = qRed(target->Pixel(2, 0));
    EXPECT_NEAR(grey, 125, 1) << "black at 130/255 over white";
    EXPECT_FALSE(target->HasMask()) << "drawing into a picture leaves its mask alone";
}

TEST(PictureTest, DrawingAMaskPictureIntoAMaskCopiesItsGreys) {
    auto maskSource = Filled(2, 2, 0xFFFFFF);
    maskSource->SetPixel(1, 1, 0x404040);
    auto p = Picture::Create(4, 4);
    // Drawn into the mask at (2, 2), the 2 x 2 source covers mask pixels 2 and 3 and copies its
    // greys as they are.
    p->Mask()->Graphics().DrawPicture(maskSource, 2, 2);
    EXPECT_EQ(p->Mask()->Pixel(0, 0), 0x000000u);
    EXPECT_EQ(p->Mask()->Pixel(2, 2), 0xFFFFFFu);
    EXPECT_EQ(p->Mask()->Pixel(3, 3), 0x404040u);
    EXPECT_FALSE(maskSource->HasMask()) << "drawing never makes a mask for the source";
}

TEST(PictureTest, DrawPictureScalesTheSourceRectangle) {
    auto source = Filled(4, 4, 0xFF0000);
    auto g = source->Graphics();
    g.SetForeColor(0x0000FF);
    // Columns 2 and 3 turn blue.
    g.FillRect(2, 0, 2, 4);  // left half red, right half blue

    auto target = Filled(8, 8, 0xFFFFFF);
    // Source rectangle x 2, y 0, 2 wide, 4 high, the blue half, stretched over the whole 8 x 8
    // target.
    target->Graphics().DrawPicture(source, 0, 0, 8, 8, 2, 0, 2, 4);  // only the blue half
    EXPECT_EQ(target->Pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(target->Pixel(7, 7), 0x0000FFu);

    auto small = Filled(2, 2, 0xFFFFFF);
    // Shrinking 4 x 4 to 2 x 2: the left column comes from red, the right from blue.
    small->Graphics().DrawPicture(source, 0, 0, 2, 2, 0, 0, 4, 4);
    EXPECT_EQ(small->Pixel(0, 1), 0xFF0000u);
    EXPECT_EQ(small->Pixel(1, 0), 0x0000FFu);
}

TEST(PictureTest, DrawingNothingRaisesNilObject) {
    auto target = Picture::Create(2, 2);
    // Both forms of DrawPicture refuse a null source.
    EXPECT_THROW(target->Graphics().DrawPicture(nullptr, 0, 0), fw::NilObjectException);
    EXPECT_THROW(target->Graphics().DrawPicture(nullptr, 0, 0, 1, 1, 0, 0, 1, 1), fw::NilObjectException);
}

TEST(PictureTest, LineUsesTheForeColour) {
    auto p = Filled(5, 3, 0xFFFFFF);
    auto g = p->Graphics();
    g.SetForeColor(QColor(0x95, 0x95, 0x95));
    // A line from x 0 to 5 on a 5-wide picture fills the last pixel, x 4, and leaves row 1 alone.
    g.DrawLine(0, 2, 5, 2);
    EXPECT_EQ(p->Pixel(0, 2), 0x959595u);
    EXPECT_EQ(p->Pixel(4, 2), 0x959595u);
    EXPECT_EQ(p->Pixel(2, 1), 0xFFFFFFu);
}

TEST(PictureTest, PngRoundTripKeepsPictureAndMaskApart) {
    auto p = Filled(3, 2, 0x204060);
    p->SetPixel(2, 1, 0xABCDEF);
    p->Mask()->SetPixel(1, 0, 0x808080);

    // Picture and mask are encoded apart, as two separate PNGs.
    const QByteArray pictureBytes = p->ToPNG();
    const QByteArray maskBytes = p->Mask()->ToPNG();
    ASSERT_TRUE(pictureBytes.startsWith("\x89PNG"));

    auto back = Picture::FromPNG(pictureBytes);
    ASSERT_TRUE(back);
    // The decoded picture has no mask; it is put back by drawing the decoded mask into back's
    // fresh mask, which copies greys.
    EXPECT_FALSE(back->HasMask()) << "the mask travels on its own";
    EXPECT_EQ(back->Width(), 3);
    EXPECT_EQ(back->Pixel(0, 0), 0x204060u);
    EXPECT_EQ(back->Pixel(2, 1), 0xABCDEFu);

    auto maskBack = Picture::FromPNG(maskBytes);
    ASSERT_TRUE(maskBack);
    back->Mask()->Graphics().DrawPicture(maskBack, 0, 0);
    EXPECT_EQ(back->Mask()->Pixel(1, 0), 0x808080u);
    EXPECT_EQ(back->Mask()->Pixel(0, 0), 0x000000u);
}

TEST(PictureTest, BytesThatAreNoPictureGiveNothing) {
    EXPECT_EQ(Picture::FromPNG(QByteArray()), nullptr);
    // A PNG signature followed by bytes that are no image.
    EXPECT_EQ(Picture::FromPNG(QByteArray("\x89PNG\r\n\x1a\n-cut-short")), nullptr);
    EXPECT_EQ(Picture::Open(QStringLiteral("/nonexistent/picture.png")), nullptr);
}

TEST(PictureTest, ImageWithAlphaBecomesPictureWithMask) {
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0x10, 0x20, 0x30, 255));
    image.setPixel(1, 0, qRgba(0x10, 0x20, 0x30, 64));
    auto p = Picture::FromImage(image);
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->HasMask());
    // The colour is kept as given, not scaled by alpha; alpha 64 becomes mask grey 255 - 64 = 191,
    // 0xBF.
    EXPECT_EQ(p->Pixel(1, 0), 0x102030u) << "edge colours are not darkened by their alpha";
    EXPECT_EQ(p->Mask()->Pixel(0, 0), 0x000000u);
    EXPECT_EQ(p->Mask()->Pixel(1, 0), 0xBFBFBFu);

    QImage opaque(2, 1, QImage::Format_ARGB32);
    opaque.fill(qRgba(1, 2, 3, 255));
    // An image with every alpha at 255 gives no mask.
    EXPECT_FALSE(Picture::FromImage(opaque)->HasMask());
}

TEST(PictureTest, DrawOnAnyPainter) {
    auto p = Filled(2, 2, 0x00FF00);
    p->Mask()->SetPixel(1, 1, 0xFFFFFF);
    QImage canvas(2, 2, QImage::Format_RGB32);
    canvas.fill(Qt::red);
    QPainter painter(&canvas);
    // Drawn over red: opaque pixels show green, and the white mask pixel at (1, 1) lets red show
    // through.
    p->DrawOn(painter, QRect(0, 0, 2, 2), QRect(0, 0, 2, 2));
    painter.end();
    EXPECT_EQ(canvas.pixel(0, 0) & 0xFFFFFFu, 0x00FF00u);
    EXPECT_EQ(canvas.pixel(1, 1) & 0xFFFFFFu, 0xFF0000u);
}

// --- Pictures of a device pixel ratio above 1 ---------------------------------

// A picture of 4 x 4 at ratio 2: 8 x 8 pixels in columns of black and white
// one pixel wide, a detail only a screen of ratio 2 shows.
PicturePtr FineStripes() {
    // Create with depth 32 and ratio 2: 4 x 4 in layout units is 8 x 8 pixels, and SetPixel here
    // addresses pixels.
    auto p = Picture::Create(4, 4, 32, 2.0);
    for (int y = 0; y < p->PixelHeight(); ++y) {
        for (int x = 0; x < p->PixelWidth(); ++x) p->SetPixel(x, y, x % 2 == 0 ? 0x000000 : 0xFFFFFF);
    }
    return p;
}

TEST(PictureTest, APictureOfRatioTwoCountsInLayoutPixelsAndKeepsItsDetail) {
    const PicturePtr p = FineStripes();
    EXPECT_EQ(QSize(p->Width(), p->Height()), QSize(4, 4));
    EXPECT_EQ(QSize(p->PixelWidth(), p->PixelHeight()), QSize(8, 8));
    EXPECT_EQ(p->DevicePixelRatio(), 2.0);
    EXPECT_EQ(p->Copy()->DevicePixelRatio(), 2.0);
    EXPECT_EQ(p->Mask()->PixelWidth(), 8) << "its mask has its pixels";
    // Stored pictures have one form whatever the screen: the layout size.
    const QImage stored = QImage::fromData(p->ToPNG(), "PNG");
    EXPECT_EQ(stored.size(), QSize(4, 4));

    // At a fractional ratio the pixels round up, and the size stays the one
    // asked for, through copies, masks and deferred making too.
    for (const qreal ratio : {1.25, 1.5, 1.75}) {
        for (const int side : {1, 5, 93}) {
            SCOPED_TRACE(testing::Message() << side << " at " << ratio);
            const PicturePtr made = Picture::Create(side, side, 32, ratio);
            const PicturePtr deferred = Picture::Deferred(side, side, [made] { return made; });
            // For example side 93 at 1.25 is 116.25, so 117 pixels, while Width stays 93.
            EXPECT_EQ(made->PixelWidth(), qCeil(side * ratio));
            for (const PicturePtr& q : {made, made->Copy(), made->Mask(), deferred->Copy(), deferred->Mask()}) {
                EXPECT_EQ(QSize(q->Width(), q->Height()), QSize(side, side));
            }
        }
    }

    // Drawn into pictures of either ratio, at its own size and at twice it:
    // the pixels it covers, and whether the stripes are there one for one.
    const struct {
        qreal targetRatio;
        int drawnSize;
        bool striped;
    } cases[] = {{2.0, 4, true}, {1.0, 8, true}, {1.0, 4, false}, {2.0, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "ratio " << c.targetRatio << ", drawn at " << c.drawnSize);
        auto target = Picture::Create(10, 10, 32, c.targetRatio);
        auto g = target->Graphics();
        g.SetForeColor(0xFF0000);
        g.FillRect(0, 0, 10, 10);
        g.DrawPicture(p, 0, 0, c.drawnSize, c.drawnSize, 0, 0, 4, 4);
        // Pixels covered along each side, e.g. 4 at ratio 2.0 gives 8.
        const int covered = qRound(c.drawnSize * c.targetRatio);
        int red = 0;
        int stripes = 0;
        for (int y = 0; y < target->PixelHeight(); ++y) {
            for (int x = 0; x < target->PixelWidth(); ++x) {
                const QRgb pixel = target->Pixel(x, y);
                const bool inside = x < covered && y < covered;
                red += pixel == 0xFF0000u ? 1 : 0;
                if (inside) stripes += pixel == (x % 2 == 0 ? 0x000000u : 0xFFFFFFu) ? 1 : 0;
            }
        }
        // Everything outside the covered square stays red: at ratio 2 the target is 20 x 20 = 400
        // pixels, so 400 - 64 = 336 when 8 are covered.
        EXPECT_EQ(red, target->PixelWidth() * target->PixelHeight() - covered * covered);
        if (c.striped) {
            EXPECT_EQ(stripes, covered * covered);
        } else {
            EXPECT_LT(stripes, covered * covered / 2) << "a shrink averages the stripes";
        }
    }
}

}  // namespace

// --- Deferred pictures and kept PNG bytes ---------------------------------------

namespace {

// A 2 x 2 picture with a mask, made by a deferred picture's maker.
PicturePtr Made(int& calls) {
    // Counted so tests see when, and how often, a maker runs.
    ++calls;
    auto p = Filled(2, 2, 0x336699);
    p->SetPixel(1, 0, 0xFF0000);
    // White at (0, 1) makes that pixel clear.
    p->Mask()->SetPixel(0, 1, 0xFFFFFF);
    return p;
}

}  // namespace

TEST(PictureTest, DeferredPictureIsMadeOnceWhenItsPixelsAreFirstNeeded) {
    int calls = 0;
    auto p = Picture::Deferred(2, 2, [&calls] { return Made(calls); });
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Width(), 2);
    EXPECT_EQ(p->Height(), 2);
    auto mask = p->Mask();
    auto copy = p->Copy();
    EXPECT_EQ(calls, 0) << "size, mask and copy need no pixels";
    // Mask and Copy of a deferred picture are deferred too, so none of the three has made pixels
    // yet.
    EXPECT_TRUE(p->IsDeferred() && mask->IsDeferred() && copy->IsDeferred());

    EXPECT_EQ(mask->Pixel(0, 1), 0xFFFFFFu);
    EXPECT_EQ(mask->Pixel(0, 0), 0x000000u);
    EXPECT_EQ(p->Pixel(1, 0), 0xFF0000u);
    EXPECT_EQ(copy->Pixel(0, 0), 0x336699u);
    EXPECT_EQ(copy->Mask()->Pixel(0, 1), 0xFFFFFFu);
    EXPECT_EQ(calls, 1) << "the picture, its mask and the copy share one making";
    EXPECT_FALSE(p->IsDeferred());

    copy->SetPixel(0, 0, 0x000001);
    EXPECT_EQ(p->Pixel(0, 0), 0x336699u) << "the copy is a picture of its own";
    // Made runs again here for the comparison, so calls grows after the expectations on it.
    EXPECT_EQ(p->ToImage(), Made(calls)->ToImage()) << "drawn as the made picture";
}

TEST(PictureTest, DeferredPictureTakesWhatItsMakerGives) {
    // Nothing made: white, and opaque.
    auto blank = Picture::Deferred(3, 2, [] { return PicturePtr(); });
    EXPECT_EQ(blank->Pixel(2, 1), 0xFFFFFFu);
    EXPECT_EQ(blank->Mask()->Pixel(2, 1), 0x000000u);
    // A picture without a mask: the mask asked for is opaque; one of another size is taken as it is.
    auto other = Picture::Deferred(3, 2, [] { return Filled(4, 4, 0x010203); });
    EXPECT_EQ(other->Mask()->Pixel(3, 3), 0x000000u);
    // Once made, the maker's 4 x 4 picture replaces the 3 x 2 asked for, mask included.
    EXPECT_EQ(other->Mask()->Width(), 4);
    EXPECT_EQ(other->Pixel(3, 3), 0x010203u);
    EXPECT_EQ(other->Width(), 4);
    // A maker that fails leaves the picture blank rather than raising where it is drawn.
    auto failed = Picture::Deferred(1, 1, []() -> PicturePtr { throw fw::RuntimeException(QStringLiteral("no")); });
    EXPECT_EQ(failed->Pixel(0, 0), 0xFFFFFFu);
    // A size that is not positive gives null, as Create does.
    EXPECT_EQ(Picture::Deferred(0, 1, [] { return PicturePtr(); }), nullptr);
}

TEST(PictureTest, KeptPNGBytesLastUntilThePixelsAreWritten) {
    auto p = Filled(2, 2, 0x112233);
    const QByteArray encoded = p->ToPNG();
    // Not what an encoder makes, so a ToPNG returning them proves they came from the kept copy.
    const QByteArray kept = QByteArray("kept: ") + encoded;  // not what an encoder would make
    p->KeepPNG(kept);
    EXPECT_EQ(p->ToPNG(), kept);
    // A copy carries the kept bytes.
    EXPECT_EQ(p->Copy()->KeptPNG(), kept);
    (void)p->Pixel(0, 0);
    EXPECT_EQ(p->KeptPNG(), kept) << "reading changes nothing";
    p->SetPixel(0, 0, 0x445566);
    // Writing a pixel drops the kept bytes, and ToPNG encodes afresh.
    EXPECT_TRUE(p->KeptPNG().isEmpty());
    EXPECT_TRUE(p->ToPNG().startsWith("\x89PNG"));

    int calls = 0;
    auto deferred = Picture::Deferred(2, 2, [&calls] { return Made(calls); });
    deferred->KeepPNG(kept);
    EXPECT_EQ(deferred->ToPNG(), kept);
    // Kept bytes are returned without making the deferred picture.
    EXPECT_EQ(calls, 0) << "kept bytes need no pixels";
    (void)deferred->Pixel(0, 0);
    EXPECT_EQ(deferred->KeptPNG(), kept);
    // Drawing through Graphics drops the kept bytes as a pixel write does.
    deferred->Graphics().FillRect(0, 0, 1, 1);
    EXPECT_TRUE(deferred->KeptPNG().isEmpty());
}

TEST(PictureTest, PicturesDrawnAlikeAreCompressedOnceAndAnyOtherOnItsOwn) {
    // As a list of many items of one kind holds: each its own picture, the same pixels.
    std::vector<PicturePtr> alike;
    for (int i = 0; i < 50; ++i) alike.push_back(Filled(64, 64, 0x2468AC));
    // PNGEncodings counts encoder runs for the whole process, so only the difference is compared.
    const qint64 before = Picture::PNGEncodings();
    const QByteArray first = alike.front()->ToPNG();
    for (const PicturePtr& p : alike) EXPECT_EQ(p->ToPNG(), first);
    // Fifty pictures with the same pixels, one encoding.
    EXPECT_EQ(Picture::PNGEncodings() - before, 1);

    // One pixel apart, in any corner, is another picture with its own bytes.
    for (const QPoint at : {QPoint(0, 0), QPoint(63, 63), QPoint(31, 17)}) {
        auto other = Filled(64, 64, 0x2468AC);
        other->SetPixel(at.x(), at.y(), 0x2468AD);
        const QByteArray png = other->ToPNG();
        ASSERT_NE(png, first);
        const PicturePtr back = Picture::FromPNG(png);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Pixel(at.x(), at.y()) & 0xFFFFFF, 0x2468ADu);
        // The changed pixel decodes as written, and a neighbour in row 0 keeps the fill colour.
        EXPECT_EQ(back->Pixel(at.x() == 0 ? 1 : 0, 0) & 0xFFFFFF, 0x2468ACu);
    }
    // Another size of the same colour too.
    EXPECT_NE(Filled(64, 63, 0x2468AC)->ToPNG(), first);
}

TEST(PictureTest, PNGHeaderTellsSizeAndTranslucency) {
    // Encodes with Qt's own PNG writer, so each header comes from a real encoder.
    const auto png = [](const QImage& image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    QImage opaque(5, 3, QImage::Format_RGB32);
    opaque.fill(Qt::blue);
    QImage alpha(5, 3, QImage::Format_ARGB32);
    alpha.fill(qRgba(1, 2, 3, 4));
    QImage grey(5, 3, QImage::Format_Grayscale8);
    grey.fill(7);
    QImage indexed(5, 3, QImage::Format_Indexed8);
    // Index 0 is fully clear, and that palette entry alone is expected to mark the image as
    // possibly translucent, though every pixel uses index 1.
    indexed.setColorTable({qRgba(0, 0, 0, 0), qRgb(9, 9, 9)});
    indexed.fill(1);
    const struct {
        const char* what;
        QByteArray bytes;
        bool translucent;
    } cases[] = {
        {"opaque colours", png(opaque), false},
        {"alpha channel", png(alpha), true},
        {"grey", png(grey), false},
        {"palette with a clear colour", png(indexed), true},
    };
    for (const auto& c : cases) {
        // PeekPNG reads the header only, returning an empty optional for bytes it can't read.
        const auto header = Picture::PeekPNG(c.bytes);
        ASSERT_TRUE(header) << c.what;
        EXPECT_EQ(header->size, QSize(5, 3)) << c.what;
        EXPECT_EQ(header->mayBeTranslucent, c.translucent) << c.what;
    }
    EXPECT_FALSE(Picture::PeekPNG(QByteArray("not a picture")));
    // The first 20 bytes stop inside the IHDR chunk, before its width and height are complete.
    EXPECT_FALSE(Picture::PeekPNG(png(opaque).left(20)));
}
