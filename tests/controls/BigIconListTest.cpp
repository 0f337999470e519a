/*
 * Checks a list that draws a picture, optionally masked, at the left of column 0 with the text
 * beside it, by grabbing the viewport and testing single pixels. Every test gets a two-column list
 * with 40-pixel rows shown in an active form. Other tests cover the per-row picture and mask
 * lists: how they grow, copy, shift when rows go and empty, along with ellipsis trimming and which
 * columns receive the custom font.
 */
#include "support/ListTestSupport.h"

#include "controls/BigIconList.h"
#include "framework/core/Exceptions.h"

namespace {

fw::PicturePtr SolidPicture(int width, int height, QRgb colour) {
    fw::PicturePtr picture = fw::Picture::Create(width, height);
    picture->Image().fill(colour);
    return picture;
}

class BigIconListTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        list = &form.Make<BigIconList>();
        list->SetBounds(10, 10, 380, 250);
        list->SetColumnCount(2);
        list->SetColumnWidths("65%,*");
        list->SetDefaultRowHeight(40);
        list->OnChange = [this] { ++changes; };
        ShowActive(form);
    }

    // Gives each row an opaque grey that steps with the index, 0x101010 for row 0 up to 0x505050
    // for row 4, so a test can tell which picture landed where, plus an all-black mask.
    void AddRows(int count) {
        for (int i = 0; i < count; ++i) {
            list->AddRow(QStringList{QString("Item %1").arg(i), "Visible"});
            list->BigIcon(i, SolidPicture(32, 32, 0xFF000000u | static_cast<QRgb>(0x101010 * (i + 1))));
            list->BigIconMask(i, SolidPicture(32, 32, 0xFF000000u));
        }
    }

    ListForm form;
    BigIconList* list = nullptr;
    int changes = 0;
};

TEST_F(BigIconListTest, IconSitsCentredAtTheLeftAndTextStartsBesideIt) {
    list->AddRow(QStringList{"Documents", "Visible"});
    list->BigIcon(0, SolidPicture(32, 32, 0xFF3070C0u));
    fw::PicturePtr mask = SolidPicture(32, 32, 0xFF000000u);
    mask->SetPixel(0, 0, 0xFFFFFF);  // one clear pixel
    list->BigIconMask(0, mask);
    const QImage image = Grab(list->Viewport());
    const int top = list->CellBounds(0, 0).top();
    // The 32-pixel icon is centred in the 40-pixel row, (40 - 32) / 2 = 4, so it spans top + 4 to
    // top + 35 and the line above it stays white.
    EXPECT_EQ(PixelAt(image, 16, top + 4), QColor(0x30, 0x70, 0xC0));
    EXPECT_EQ(PixelAt(image, 16, top + 35), QColor(0x30, 0x70, 0xC0));
    EXPECT_EQ(PixelAt(image, 16, top + 3), QColor(Qt::white));
    // The mask's white pixel at (0, 0) lands on (0, top + 4), so white here shows that white in a
    // mask hides the picture while black lets it through.
    EXPECT_EQ(PixelAt(image, 0, top + 4), QColor(Qt::white)) << "the mask is applied";
    // Finds the first non-white column right of the icon anywhere in the row; the text must begin
    // at x 38 to 40.
    int firstInk = -1;
    for (int x = 32; x < 80 && firstInk < 0; ++x) {
        for (int y = top; y < top + 40; ++y) {
            if (PixelAt(image, x, y) != QColor(Qt::white)) {
                firstInk = x;
                break;
            }
        }
    }
    EXPECT_GE(firstInk, 38);
    EXPECT_LE(firstInk, 40);
}

TEST_F(BigIconListTest, TallPictureStartsAtTheTop) {
    // Centring a 60-pixel picture in a 40-pixel row would start it 10 pixels above the row, so
    // colour on the row's top line shows it is top-aligned instead.
    list->AddRow("Tall");
    list->BigIcon(0, SolidPicture(20, 60, 0xFFC03030u));
    const QImage image = Grab(list->Viewport());
    EXPECT_EQ(PixelAt(image, 10, list->CellBounds(0, 0).top()), QColor(0xC0, 0x30, 0x30));
}

TEST_F(BigIconListTest, TwoLineTextDrawsASmallGreySecondLine) {
    list->AddRow(QStringList{"Title\nsecond line here", ""});
    list->AddRow(QStringList{"Only a title\n", ""});
    list->BigIcon(0, SolidPicture(32, 32, 0xFF808080u));
    list->BigIcon(1, SolidPicture(32, 32, 0xFF808080u));
    // Searches only below the row's first 20 pixels and right of the icon, where a second line
    // would draw, grabbing afresh so each call sees the current selection.
    const auto hasColour = [&](int row, const QColor& colour) {
        const QImage image = Grab(list->Viewport());
        const QRect cell = list->CellBounds(row, 0);
        for (int y = cell.top() + 20; y < cell.bottom(); ++y) {
            for (int x = 38; x < cell.right(); ++x) {
                if (PixelAt(image, x, y) == colour) return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(hasColour(0, QColor(117, 126, 114)));
    EXPECT_FALSE(hasColour(1, QColor(117, 126, 114))) << "an empty second line draws nothing";
    list->SetFocus();
    list->SetListIndex(0);
    EXPECT_TRUE(hasColour(0, QColor(224, 224, 224)));
}

TEST_F(BigIconListTest, LongTitlesEndWithAnEllipsis) {
    const fw::Graphics g;
    const int line = g.TextHeight();
    EXPECT_EQ(BigIconList::TrimText(g, "Short", 200, 2 * line), "Short");
    const QString longText = QString("word ").repeated(40).trimmed();
    const QString cut = BigIconList::TrimText(g, longText, 120, 2 * line);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026)));
    EXPECT_LE(g.StringHeight(cut, 120), 2 * line);
    // Without its ellipsis the cut must be a prefix of the original, so trimming only drops text
    // from the end.
    EXPECT_TRUE(longText.startsWith(cut.chopped(1)));
    // With room for less than one line, only the ellipsis comes back.
    EXPECT_EQ(BigIconList::TrimText(g, longText, 120, line / 2), QString(QChar(0x2026)));
}

TEST_F(BigIconListTest, PicturesFollowRemovedRows) {
    AddRows(5);
    const QImage third = list->BigIcon(3)->Image();
    list->RemoveRow(2);
    EXPECT_EQ(list->BigIconCount(), 4);
    EXPECT_EQ(list->BigIcon(2)->Image(), third);
    // The fifth row has no picture, so removing row 4 leaves the picture list at four.
    list->AddRow("no picture");
    list->RemoveRow(4);
    EXPECT_EQ(list->BigIconCount(), 4) << "a row beyond the pictures removes only the row";
    EXPECT_EQ(list->ListCount(), 4);
}

TEST_F(BigIconListTest, ChangeDuringRemovalSeesThePicturesMoved) {
    AddRows(5);
    list->SetListIndex(2);
    const QImage fourth = list->BigIcon(3)->Image();
    QImage seen;
    // The handler runs inside RemoveRow, because the selected row goes; it must already find the
    // old row 3's picture at index 2.
    list->OnChange = [&] { seen = list->BigIcon(2)->Image(); };
    list->RemoveRow(2);
    EXPECT_EQ(seen, fourth);
}

TEST_F(BigIconListTest, SettersGrowCopyAndRefuseNil) {
    fw::PicturePtr source = SolidPicture(8, 8, 0xFF00FF00u);
    // Setting index 5 on an empty list pads indices 0 to 4 with null, and the list stores its own
    // copy, so later edits to the source stay out.
    list->BigIcon(5, source);
    EXPECT_EQ(list->BigIconCount(), 6);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list->BigIcon(i), nullptr);
    EXPECT_NE(list->BigIcon(5), source);
    source->SetPixel(0, 0, 0xFF0000);
    EXPECT_EQ(list->BigIcon(5)->Pixel(0, 0), 0x00FF00u) << "later changes to the caller's picture stay out";
    // The null mask throws, yet the mask list is expected to have grown to three entries.
    EXPECT_THROW(list->BigIconMask(2, nullptr), fw::NilObjectException);
    EXPECT_EQ(list->BigIconMaskCount(), 3);
}

TEST_F(BigIconListTest, DeleteAllRowsEmptiesEverythingQuietly) {
    AddRows(3);
    list->SetListIndex(1);
    changes = 0;
    list->DeleteAllRows();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(list->BigIconCount(), 0);
    EXPECT_EQ(list->BigIconMaskCount(), 0);
}

TEST_F(BigIconListTest, CustomFontReachesOtherColumnsOnly) {
    list->AddRow(QStringList{"no picture", "status"});
    std::vector<std::pair<int, int>> sizes;
    list->OnCellTextPaint = [&](fw::Graphics& g, int, int column, int, int) {
        sizes.emplace_back(column, g.TextSize());
        return false;
    };
    list->CustomTextFont = "System";
    list->CustomTextSize = 15;
    Grab(list->Viewport());
    // Column 0 reaches the handler here because the row has no picture; it keeps text size 0, and
    // only column 1 gets the custom size 15.
    ASSERT_EQ(sizes.size(), 2u) << "a column-0 cell without a picture is the owner's too";
    EXPECT_EQ(sizes[0], std::make_pair(0, 0));
    EXPECT_EQ(sizes[1], std::make_pair(1, 15));
}

}  // namespace
