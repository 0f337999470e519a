/*
 * Tests the picture helpers of GraphicModule: scaling into a box, dimming, merging masks and the
 * format conversions. Filled makes a solid picture, and DrawnArea measures where colour landed on
 * a result that starts white, so a scaled picture's placement can be read back as a rectangle.
 * Several tests also check a side effect on the argument: asking a picture for its mask leaves
 * HasMask true afterwards.
 */
#include "model/GraphicModule.h"

#include "framework/core/Exceptions.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

using fw::Picture;
using fw::PicturePtr;

// Pixels are compared as plain RGB values with no alpha bits, which is also why the tests compare
// against 0x000000u.
constexpr QRgb kRed = 0xFF0000;
constexpr QRgb kWhite = 0xFFFFFF;

// Only the picture itself is filled; its mask is left as Create made it.
PicturePtr Filled(int w, int h, QRgb colour) {
    PicturePtr p = Picture::Create(w, h);
    auto g = p->Graphics();
    g.SetForeColor(colour);
    g.FillRect(0, 0, w, h);
    return p;
}

// The bounding box of the pixels that are not white.
QRect DrawnArea(const PicturePtr& p) {
    // Uniting an empty QRect with each 1x1 cell grows it into the bounding box, so an all-white
    // picture gives an empty rectangle.
    QRect area;
    for (int y = 0; y < p->Height(); ++y)
        for (int x = 0; x < p->Width(); ++x)
            if (p->Pixel(x, y) != kWhite) area |= QRect(x, y, 1, 1);
    return area;
}

TEST(ScalePictTest, NilGivesNilWhateverTheFormat) {
    EXPECT_EQ(GraphicModule::ScalePict(nullptr, 32, 32, true, false, QString()), nullptr);
    EXPECT_EQ(GraphicModule::ScalePict(nullptr, 32, 32, true, false, QStringLiteral("PICT")), nullptr);
}

// Each of these sizes fits the 32x32 box on at least one side exactly and exceeds neither, so no
// new picture is made.
TEST(ScalePictTest, PictureThatFitsIsReturnedItself) {
    const struct { int w, h; } fitting[] = {{32, 20}, {20, 32}, {32, 32}};
    for (const auto& size : fitting) {
        PicturePtr p = Filled(size.w, size.h, kRed);
        EXPECT_EQ(GraphicModule::ScalePict(p, 32, 32, true, false, QString()), p) << size.w << "x" << size.h;
        EXPECT_FALSE(p->HasMask()) << "nothing was drawn, so no mask was asked for";
    }
}

TEST(ScalePictTest, ScaledImageLandsWhereItShould) {
    // Worked numbers: 40x32 into a 32 box gives a height of 25, and centring puts it at (32-25)/2
    // = 3 with integer division. 64x128 gives a width of 16, centred at (32-16)/2 = 8.
    const struct {
        int W, H, box;
        bool keep, centre;
        QRect expected;
    } cases[] = {
        {40, 32, 32, true, false, QRect(0, 0, 32, 25)},   // factor 0.8, 25.6 truncated
        {40, 32, 32, true, true, QRect(0, 3, 32, 25)},
        {64, 128, 32, true, false, QRect(0, 0, 16, 32)},
        {64, 128, 32, true, true, QRect(8, 0, 16, 32)},
        {64, 128, 32, false, false, QRect(0, 0, 32, 32)},  // stretched
        {64, 128, 32, false, true, QRect(0, 0, 32, 32)},
        {16, 16, 32, true, false, QRect(0, 0, 32, 32)},    // scaled up to touch the box
        {49, 49, 16, true, false, QRect(0, 0, 16, 16)},    // 16/49*49 is a hair under 16 in floating point
        {128, 128, 32, true, false, QRect(0, 0, 32, 32)},
    };
    for (const auto& c : cases) {
        PicturePtr p = Filled(c.W, c.H, kRed);
        PicturePtr r = GraphicModule::ScalePict(p, c.box, c.box, c.keep, c.centre, QString());
        ASSERT_TRUE(r);
        // A new picture is returned whenever any scaling happens, even upward as in the 16x16
        // case.
        ASSERT_NE(r, p);
        EXPECT_EQ(r->Width(), c.box);
        EXPECT_EQ(r->Height(), c.box);
        EXPECT_EQ(r->Depth(), 32);
        EXPECT_EQ(DrawnArea(r), c.expected) << c.W << "x" << c.H << " keep " << c.keep << " centre " << c.centre;
        // The centre check confirms the drawn area is the source's red and not some other colour
        // that differs from white.
        EXPECT_EQ(r->Pixel(c.expected.center().x(), c.expected.center().y()), kRed);
        EXPECT_TRUE(p->HasMask()) << "the source was asked for its mask";
    }
}

// The scale is min(32/64, 16/64) = 0.25, so the image is 16x16 placed at x = 8. Mask column 10
// maps back to source column 8, which is opaque, and column 20 maps to column 48, in the cleared
// half.
TEST(ScalePictTest, MaskIsScaledIntoTheSameRectangle) {
    PicturePtr p = Filled(64, 64, kRed);
    auto clear = p->Mask()->Graphics();
    clear.SetForeColor(kWhite);
    clear.FillRect(32, 0, 32, 64);  // right half transparent
    PicturePtr r = GraphicModule::ScalePict(p, 32, 16, true, true, QString());
    ASSERT_TRUE(r->HasMask());
    // 16 x 16 image centred at x = 8
    EXPECT_EQ(r->Mask()->Pixel(10, 8), 0x000000u);
    EXPECT_EQ(r->Mask()->Pixel(20, 8), kWhite);
    EXPECT_EQ(r->Mask()->Pixel(2, 8), 0x000000u) << "outside the image the new mask keeps its opaque start";
    EXPECT_EQ(r->Pixel(2, 8), kWhite) << "and the new picture its white one";
}

// The blue channel must stay within 6 of 0xCC after each conversion, a tolerance that leaves room
// for lossy JPEG.
TEST(ScalePictTest, FormatNamesPickAConversion) {
    PicturePtr p = Filled(40, 32, 0x3366CC);
    for (const char* name : {"PICT", "pict", "JPEG", "jpeg", "GRPH"}) {
        PicturePtr r = GraphicModule::ScalePict(p, 32, 32, true, false, QString::fromLatin1(name));
        ASSERT_TRUE(r) << name;
        EXPECT_EQ(r->Width(), 32) << name;
        const QRgb pixel = r->Pixel(16, 10);
        EXPECT_NEAR(qBlue(pixel), 0xCC, 6) << name;
    }
    PicturePtr plain = GraphicModule::ScalePict(p, 32, 32, true, false, QStringLiteral("PNG"));
    // The mask surviving shows that no conversion ran on the result, because the lossless pass
    // tested below yields a picture without one.
    EXPECT_TRUE(plain->HasMask()) << "an unknown format leaves the scaled picture as it is";
    PicturePtr fitting = Filled(32, 20, kRed);
    PicturePtr converted = GraphicModule::ScalePict(fitting, 32, 32, true, false, QStringLiteral("PICT"));
    ASSERT_TRUE(converted);
    EXPECT_NE(converted, fitting) << "a picture that needs no scaling is converted too";
    EXPECT_EQ(converted->Pixel(5, 5), kRed);
}

// A zero-sized box gives no result picture, and the call reports that as a nil-object exception
// instead of returning null.
TEST(ScalePictTest, BoxThatCannotHoldAPictureRaisesNilObject) {
    PicturePtr p = Filled(10, 10, kRed);
    EXPECT_THROW(GraphicModule::ScalePict(p, 0, 0, true, false, QString()), fw::NilObjectException);
}

// Black moves to about 130 in each channel, a channel already at 255 stays there, and white is
// unchanged.
TEST(DimPictureTest, MovesEveryPixelTowardsWhite) {
    PicturePtr p = Filled(3, 1, 0x000000);
    p->SetPixel(1, 0, 0xFF0000);
    p->SetPixel(2, 0, kWhite);
    PicturePtr dim = GraphicModule::DimPicture(p);
    ASSERT_NE(dim, p);
    EXPECT_EQ(dim->Depth(), 32);
    EXPECT_NEAR(qRed(dim->Pixel(0, 0)), 130, 1);
    EXPECT_NEAR(qGreen(dim->Pixel(0, 0)), 130, 1);
    EXPECT_EQ(qRed(dim->Pixel(1, 0)), 255);
    EXPECT_NEAR(qGreen(dim->Pixel(1, 0)), 130, 1);
    EXPECT_EQ(dim->Pixel(2, 0), kWhite);
    EXPECT_EQ(p->Pixel(0, 0), 0x000000u) << "the argument keeps its colours";
    EXPECT_TRUE(p->HasMask()) << "but gains a mask";
}

// The shape is preserved by copying the mask: the transparent pixel at x = 1 stays white in the
// dimmed picture's own mask.
TEST(DimPictureTest, KeepsTheShape) {
    PicturePtr p = Filled(2, 1, 0x000000);
    p->Mask()->SetPixel(1, 0, kWhite);
    PicturePtr dim = GraphicModule::DimPicture(p);
    ASSERT_TRUE(dim->HasMask());
    EXPECT_NE(dim->Mask(), p->Mask()) << "a copy of the mask, not the same one";
    EXPECT_EQ(dim->Mask()->Pixel(0, 0), 0x000000u);
    EXPECT_EQ(dim->Mask()->Pixel(1, 0), kWhite);
}

TEST(DimPictureTest, NilRaisesNilObject) {
    EXPECT_THROW(GraphicModule::DimPicture(nullptr), fw::NilObjectException);
}

// Brightness is the sum r+g+b. For example, 0xFEFEFE sums to 762, below white's 765, so it is
// written, while a tie of 384 against 384 leaves dst alone.
TEST(CombineMasksTest, DarkerPixelWinsAndWhiteIsSkipped) {
    const struct {
        QRgb src, dst, expected;
    } cases[] = {
        {0x404040, 0x808080, 0x404040},
        {0x808080, 0x808080, 0x808080},  // a tie keeps dst
        {0xFEFEFE, 0xFFFFFF, 0xFEFEFE},
        {0xFFFFFF, 0x808080, 0x808080},  // pure white is never written
        {0xC0C0C0, 0x000000, 0x000000},
        {0x0000FF, 0x606060, 0x0000FF},  // brightness is the plain sum: 255 < 288
    };
    for (const auto& c : cases) {
        PicturePtr dst = Filled(1, 1, c.dst);
        GraphicModule::CombineMasks(dst, Filled(1, 1, c.src), 0, 0);
        EXPECT_EQ(dst->Pixel(0, 0), c.expected) << std::hex << c.src << " over " << c.dst;
    }
}

TEST(CombineMasksTest, AllWhiteSourceChangesNothing) {
    PicturePtr dst = Filled(4, 4, 0x808080);
    dst->SetPixel(1, 2, 0x101010);
    GraphicModule::CombineMasks(dst, Filled(4, 4, kWhite), 0, 0);
    EXPECT_EQ(dst->Pixel(1, 2), 0x101010u);
    EXPECT_EQ(dst->Pixel(3, 3), 0x808080u);
}

// With offset (2,2), source pixel (0,0) lands on dst (2,2), and source pixels past dst's 4x4 edge
// are dropped.
TEST(CombineMasksTest, OffsetPlacesSourceAndSkipsWhatFallsOutside) {
    PicturePtr dst = Filled(4, 4, kWhite);
    PicturePtr src = Filled(3, 3, 0x000000);
    GraphicModule::CombineMasks(dst, src, 2, 2);
    EXPECT_EQ(dst->Pixel(1, 1), kWhite);
    EXPECT_EQ(dst->Pixel(2, 2), 0x000000u);
    EXPECT_EQ(dst->Pixel(3, 3), 0x000000u);

    // With offset (-2,-2), only source pixel (2,2) lands inside, on (0,0).
    PicturePtr left = Filled(2, 2, kWhite);
    GraphicModule::CombineMasks(left, src, -2, -2);
    EXPECT_EQ(left->Pixel(0, 0), 0x000000u);
    EXPECT_EQ(left->Pixel(1, 1), kWhite);
}

TEST(CombineMasksTest, NilRaisesNilObject) {
    EXPECT_THROW(GraphicModule::CombineMasks(nullptr, Filled(1, 1, 0), 0, 0), fw::NilObjectException);
    EXPECT_THROW(GraphicModule::CombineMasks(Filled(1, 1, 0), nullptr, 0, 0), fw::NilObjectException);
}

TEST(ConversionTest, NilGivesNil) {
    EXPECT_EQ(GraphicModule::GetPict(nullptr), nullptr);
    EXPECT_EQ(GraphicModule::GetJpeg(nullptr), nullptr);
    EXPECT_EQ(GraphicModule::GetGraphicPict(nullptr), nullptr);
}

// The temp folder's listing is taken before any conversion, and the same listing must be there at
// the end.
TEST(ConversionTest, PassesLeaveNoFileBehindAndDrawThroughTheMask) {
    const QDir temp(QDir::tempPath());
    const QStringList before = temp.entryList(QDir::Files | QDir::Hidden);

    PicturePtr p = Filled(8, 8, 0x204080);
    // Making mask pixel (0,0) white makes that pixel transparent, so it shows the new picture's
    // white background after the pass.
    p->Mask()->SetPixel(0, 0, kWhite);
    PicturePtr pict = GraphicModule::GetPict(p);
    PicturePtr jpeg = GraphicModule::GetJpeg(p);
    ASSERT_TRUE(pict);
    ASSERT_TRUE(jpeg);
    EXPECT_NE(pict, p);
    EXPECT_EQ(pict->Pixel(4, 4), 0x204080u) << "the lossless pass keeps every colour";
    EXPECT_EQ(pict->Pixel(0, 0), kWhite) << "drawn through the mask onto a new picture";
    EXPECT_FALSE(pict->HasMask());
    EXPECT_NEAR(qBlue(jpeg->Pixel(4, 4)), 0x80, 8);

    EXPECT_EQ(temp.entryList(QDir::Files | QDir::Hidden), before);
    // GetGraphicPict returns the very same pointer, not a copy.
    EXPECT_EQ(GraphicModule::GetGraphicPict(p), p) << "a bitmap is its own bitmap copy";
}

}  // namespace
