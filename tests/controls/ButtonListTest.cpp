/*
 * Drives a list whose rows may carry a button at the right of column 1, comparing grabbed pixels
 * inside each button's box with images built from the Reveal pictures. The fixture fills five
 * folder rows under a heading with striped backgrounds; OnDrawButton gives a button to rows whose
 * column 1 reads "Visible", so row 1 has none. OnButtonAction records the rows pressed and
 * OnChange counts selection changes. The tests cover the space key, hover, press, drag and release
 * looks, the exact hit box with heading and scrolling, presses after the rows change under a still
 * pointer, and leaving the list.
 */
#include "support/ListTestSupport.h"

#include "controls/ButtonList.h"
#include "framework/core/Testing.h"
#include "model/BundlePictures.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

#include <functional>

namespace {

// Background expected on even rows of the unselected striped list; odd rows are white.
const QColor kStripe(236, 243, 254);

// A small folder drawn for the rows' icons.
fw::PicturePtr FolderIcon(QColor colour) {
    fw::PicturePtr picture = fw::Picture::Create(32, 32);
    fw::PicturePtr mask = picture->Mask();
    mask->Image().fill(Qt::white);
    // The same two rounded rectangles, a tab and a body, go into the picture in colour and into
    // the white mask in black, so only the folder shape shows.
    for (QImage* image : {&picture->Image(), &mask->Image()}) {
        QPainter p(image);
        p.setRenderHint(QPainter::Antialiasing);
        const bool isMask = image == &mask->Image();
        p.setPen(Qt::NoPen);
        p.setBrush(isMask ? QColor(Qt::black) : colour.darker(115));
        p.drawRoundedRect(QRectF(2, 5, 13, 6), 2, 2);
        p.setBrush(isMask ? QColor(Qt::black) : colour);
        p.drawRoundedRect(QRectF(2, 8, 28, 20), 3, 3);
    }
    return picture;
}

class ButtonListTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // ButtonBox takes its size from RevealMask, so every test depends on it.
        ASSERT_NE(RevealMask(), nullptr);
        list = &form.Make<ButtonList>();
        list->SetBounds(10, 10, 420, 230);
        list->SetColumnCount(2);
        list->SetColumnWidths("65%,*");
        list->SetHasHeading(true);
        list->SetHeading(0, "Items");
        list->SetHeading(1, "Status");
        list->DisableHeader = true;
        list->Striped = true;
        list->SetDefaultRowHeight(40);
        list->CustomTextFont = "System";
        const QStringList titles = {"Documents", "Secret plans", "Music", "Photos", "Projects"};
        for (int i = 0; i < titles.size(); ++i) {
            list->AddRow(QStringList{titles[i], i == 1 ? "Invisible" : "Visible"});
            const fw::PicturePtr icon = FolderIcon(i == 1 ? QColor(0xB8, 0xC8, 0xDC) : QColor(0x4A, 0x90, 0xD9));
            list->BigIcon(i, icon);
            list->BigIconMask(i, icon->Mask());
        }
        list->OnDrawButton = [this](int row) { return list->Cell(row, 1) == "Visible"; };
        list->OnButtonAction = [this](int row) { actions.push_back(row); };
        list->OnChange = [this] { ++changes; };
        ShowActive(form);
    }

    QRect ButtonBox(int row) const {
        const QRect cell = list->CellBounds(row, 1);
        const int width = RevealMask()->Width();
        const int height = RevealMask()->Height();
        // QRect's right() is inclusive, so right() + 1 is the cell's outer edge; the box sits 5
        // pixels in from it and is centred vertically, e.g. a 40-pixel cell and an h-pixel mask
        // give a top of cell.top() + (40 - h) / 2.
        return {cell.right() + 1 - 5 - width, cell.top() + (cell.height() - height) / 2, width, height};
    }

    // How the button should look on a row of an unselected striped list.
    QImage Expected(const fw::PicturePtr& picture, int row) const {
        // Builds the unselected look: the row's stripe or white background with the picture drawn
        // over it, in the same 32-bit format the grab is compared against.
        QImage image(picture->Width(), picture->Height(), QImage::Format_RGB32);
        image.fill(row % 2 == 0 ? kStripe : QColor(Qt::white));
        QPainter p(&image);
        picture->DrawOn(p, image.rect(), image.rect());
        return image;
    }

    bool Shows(const fw::PicturePtr& picture, int row) {
        const QImage shown = Grab(list->Viewport()).copy(ButtonBox(row));
        return shown == Expected(picture, row);
    }

    ListForm form;
    ButtonList* list = nullptr;
    std::vector<int> actions;
    int changes = 0;
};

TEST_F(ButtonListTest, ButtonsStandOnChosenRowsOnly) {
    EXPECT_TRUE(Shows(Reveal(), 0));
    EXPECT_TRUE(Shows(Reveal(), 2));
    const QImage plain(Grab(list->Viewport()).copy(ButtonBox(1)));
    // Row 1 is odd, so plain white at the box's place shows no button was drawn there.
    EXPECT_EQ(plain.pixel(10, 10), QColor(Qt::white).rgb()) << "no button on an invisible item's row";
    SaveShot(Grab(list->Widget()), "button-list.png");
}

// Space presses the selected row's button, as it presses a focused button:
// once however long it is held, nothing on a row without one, and inside a
// name being typed it is part of the name.
TEST_F(ButtonListTest, SpacePressesTheSelectedRowsButton) {
    // The manual clock lets the test decide when the type-ahead search may act, by advancing it
    // 1000 ms.
    fw::testing::ManualClock clock;
    list->SetFocus();
    const auto space = [&](bool held = false) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), held);
        QApplication::sendEvent(list->Widget(), &press);
    };
    list->SetListIndex(2);
    space();
    EXPECT_EQ(actions, std::vector<int>{2});
    EXPECT_EQ(list->ListIndex(), 2);
    // The auto-repeat flag marks these presses as a held key, which must not press the button
    // again.
    space(true);
    space(true);
    EXPECT_EQ(actions, std::vector<int>{2}) << "held down, it pressed once";
    // A space taken as a button press never enters the typed name.
    EXPECT_TRUE(list->KeyTyped.isEmpty());

    list->SetListIndex(1);
    space();
    EXPECT_EQ(actions, std::vector<int>{2}) << "the row has no button";
    EXPECT_TRUE(list->KeyTyped.isEmpty());
    clock.Advance(1000);
    EXPECT_EQ(list->ListIndex(), 1) << "no search for a space alone";

    list->SetListIndex(0);
    // Once a name is being typed the space belongs to it, so row 0's button is not pressed, and
    // the search reaches "Secret plans" only after the clock moves on.
    fw::testing::TypeText(list->Widget(), QStringLiteral("Secret p"));
    EXPECT_EQ(list->KeyTyped, "Secret p");
    EXPECT_EQ(actions, std::vector<int>{2});
    clock.Advance(1000);
    EXPECT_EQ(list->ListIndex(), 1);
}

TEST_F(ButtonListTest, HoverPressDragAndReleaseLooks) {
    list->SetListIndex(3);
    changes = 0;
    QWidget* view = list->Viewport();
    const QPoint button = ButtonBox(0).center();
    fw::testing::MoveMouse(view, button);
    EXPECT_TRUE(Shows(RevealRollover(), 0));
    SaveShot(Grab(list->Widget()), "button-list-hover.png");
    fw::testing::PressMouse(view, button);
    EXPECT_TRUE(Shows(RevealPressed(), 0));
    SaveShot(Grab(list->Widget()), "button-list-pressed.png");
    // Holding the mouse off the button drops it to the hover look and moving back restores
    // pressed; only the release on the button fires the action.
    fw::testing::MoveMouse(view, button + QPoint(-60, 0), Qt::LeftButton);
    EXPECT_TRUE(Shows(RevealRollover(), 0)) << "held away from the button: hover look";
    fw::testing::MoveMouse(view, button, Qt::LeftButton);
    EXPECT_TRUE(Shows(RevealPressed(), 0));
    fw::testing::ReleaseMouse(view, button);
    EXPECT_EQ(actions, std::vector<int>{0});
    EXPECT_TRUE(Shows(RevealRollover(), 0));
    EXPECT_EQ(list->ListIndex(), 3) << "a click on a button selects nothing";
    EXPECT_EQ(changes, 0);
    fw::testing::MoveMouse(view, QPoint(40, button.y()));
    EXPECT_TRUE(Shows(Reveal(), 0));
}

TEST_F(ButtonListTest, ReleaseAwayOrOnAnotherButtonDoesNothing) {
    QWidget* view = list->Viewport();
    const QPoint first = ButtonBox(0).center();
    const QPoint other = ButtonBox(2).center();
    fw::testing::MoveMouse(view, first);
    fw::testing::PressMouse(view, first);
    // The press began on row 0's button, so releasing on row 2's button fires nothing and clears
    // the hot row to -1.
    fw::testing::MoveMouse(view, other, Qt::LeftButton);
    fw::testing::ReleaseMouse(view, other);
    EXPECT_TRUE(actions.empty());
    EXPECT_TRUE(Shows(Reveal(), 0));
    EXPECT_EQ(list->HotButtonRow(), -1);
    fw::testing::Click(view, list->CellBounds(4, 0).center());
    EXPECT_EQ(list->ListIndex(), 4) << "the next click on a row selects it";
}

TEST_F(ButtonListTest, HoverMovesFromButtonToButton) {
    QWidget* view = list->Viewport();
    fw::testing::MoveMouse(view, ButtonBox(0).center());
    fw::testing::MoveMouse(view, ButtonBox(2).center());
    EXPECT_TRUE(Shows(Reveal(), 0));
    EXPECT_TRUE(Shows(RevealRollover(), 2));
}

TEST_F(ButtonListTest, SelectedRowShowsTheSelectedLook) {
    list->SetFocus();
    list->SetListIndex(2);
    // The gradient under the button, as the focused selection paints it.
    const QRect box = ButtonBox(2);
    const int top = list->CellBounds(2, 1).top();
    QImage expected(box.size(), QImage::Format_RGB32);
    for (int y = 0; y < box.height(); ++y) {
        const int cy = box.top() - top + y;
        // Blends linearly over the 40-pixel row from the top colour to the bottom one, e.g. cy 20
        // gives 0.5 * 70 + 0.5 * 117 = 93.5, truncated to 93 red; the row's last line, cy 39,
        // takes a fixed colour instead.
        const auto blend = [cy](int a, int b) { return static_cast<int>(cy / 40.0 * b + (40 - cy) / 40.0 * a); };
        const QColor colour = cy == 39 ? QColor(96, 126, 210)
                                       : QColor(blend(117, 70), blend(150, 102), blend(214, 202));
        for (int x = 0; x < box.width(); ++x) expected.setPixel(x, y, colour.rgb());
    }
    QPainter p(&expected);
    // The selected picture is drawn over that gradient, as the list draws it on a focused
    // selection.
    Reveal_Selected()->DrawOn(p, expected.rect(), expected.rect());
    p.end();
    EXPECT_EQ(Grab(list->Viewport()).copy(box), expected);
    SaveShot(Grab(list->Widget()), "button-list-selected.png");
}

TEST_F(ButtonListTest, HitBoxEdgesHeadingAndScrolling) {
    const QRect box = ButtonBox(0);
    // The test takes the heading to be 17 pixels tall; dropping the heading below moves the box up
    // by the same 17.
    EXPECT_EQ(box.top(), 17 + (40 - box.height()) / 2) << "below the heading";
    const int right = box.left() + box.width();
    const int bottom = box.top() + box.height();
    // left + width and top + height lie one past QRect's inclusive edges, yet they still hit, so
    // the hit test includes both far edges; one more pixel misses.
    EXPECT_TRUE(list->isOverButton(right, bottom)) << "edges count";
    EXPECT_TRUE(list->isOverButton(box.left(), box.top()));
    EXPECT_FALSE(list->isOverButton(right + 1, bottom));
    EXPECT_FALSE(list->isOverButton(right, bottom + 1));
    EXPECT_FALSE(list->isOverButton(box.center().x(), ButtonBox(1).center().y())) << "no button on row 1";
    EXPECT_FALSE(list->isOverButton(box.center().x(), list->InnerHeight() - 2)) << "below the last row";

    list->SetHasHeading(false);
    EXPECT_EQ(ButtonBox(0).top(), box.top() - 17);
    EXPECT_TRUE(list->isOverButton(box.center().x(), box.center().y() - 17));

    for (int i = 0; i < 5; ++i) list->AddRow(QStringList{"More", "Visible"});
    // Processing events lets the list lay out the five extra rows and show its vertical bar before
    // the box is measured.
    QApplication::processEvents();
    ASSERT_TRUE(list->VerticalBarShowing());
    // What the inner width and 4 leave of the widget's width is taken as the bar's width, by which
    // the box shifts left.
    const int bar = list->Widget()->width() - 4 - list->InnerWidth();
    EXPECT_GT(bar, 0);
    EXPECT_EQ(ButtonBox(0).left(), box.left() - bar) << "the box moves left of the bar";
    list->SetScrollPosition(2);
    EXPECT_TRUE(list->isOverButton(ButtonBox(2).center().x(), ButtonBox(2).center().y()));
    EXPECT_EQ(list->RowFromXY(ButtonBox(2).center().x(), ButtonBox(2).center().y()), 2);
    // With row 2 scrolled to the top and no heading, its box starts at (40 - h) / 2.
    EXPECT_EQ(ButtonBox(2).top(), (40 - box.height()) / 2) << "the box follows ScrollPosition";
}

// The rows move, lose or gain their buttons under a pointer that stays
// still, and no move tells the list: the press goes by what is under the
// pointer when it is pressed, never by what the last move found there.
TEST_F(ButtonListTest, APressGoesByWhatIsUnderThePointerNowNotAtTheLastMove) {
    QWidget* view = list->Viewport();
    // Refills ten rows with exactly one row lacking a button, so each case starts from known rows.
    const auto fill = [this](int invisibleRow) {
        list->DeleteAllRows();
        for (int i = 0; i < 10; ++i) {
            list->AddRow(QStringList{QStringLiteral("Item %1").arg(i), i == invisibleRow ? "Invisible" : "Visible"});
        }
    };
    const auto wheelNotch = [this, view] {
        // Three rows a notch: row 3 comes under a pointer on row 0.
        const QPoint at = ButtonBox(0).center();
        // A delta of -120 is one notch down the wheel.
        QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
    };
    const struct {
        const char* label;
        int invisibleRow;  // the one row without a button
        int pointerRow;    // whose button's place the pointer rests on
        bool moved;        // whether a move found the pointer there first
        std::function<void()> change;
        bool reveals;      // the press is on a button: else it selects the row
    } cases[] = {
        {"a wheel notch brings a row without a button", 3, 0, true, wheelNotch, false},
        {"a wheel notch brings another row's button", 1, 0, true, wheelNotch, true},
        {"the End key scrolls the rows", 1, 0, true, [&] { fw::testing::PressKey(list->Widget(), Qt::Key_End); }, true},
        {"the row loses its button", 1, 0, true, [this] { list->SetCell(0, 1, "Invisible"); }, false},
        {"the row gains a button", 1, 1, true, [this] { list->SetCell(1, 1, "Visible"); }, true},
        {"the list is filled again with other rows", 1, 0, true, [&] { fill(0); }, false},
        {"the window came up under the pointer", 1, 0, false, [] {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fill(c.invisibleRow);
        list->SetScrollPosition(0);
        list->SetListIndex(-1);
        QApplication::processEvents();
        // The pointer first rests on column 0 of the row to settle the last look; only when moved
        // is set does a move then reach the button's place before the change.
        const QPoint at = ButtonBox(c.pointerRow).center();
        fw::testing::MoveMouse(view, list->CellBounds(c.pointerRow, 0).center());  // settles the last look
        if (c.moved) fw::testing::MoveMouse(view, at);
        c.change();
        QApplication::processEvents();
        // Asks what is under the pointer only after the change, and checks that the case really
        // put a row with or without a button there.
        const int under = list->RowFromXY(at.x(), at.y());
        ASSERT_GE(under, 0);
        ASSERT_EQ(list->RowHasButton(under), c.reveals) << "the case sets up what it says";
        const int selected = list->ListIndex();
        actions.clear();
        fw::testing::PressMouse(view, at);
        fw::testing::ReleaseMouse(view, at);
        // A press on a button fires the action for the row now under the pointer and leaves the
        // selection; otherwise the press selects that row.
        if (c.reveals) {
            EXPECT_EQ(actions, std::vector<int>{under});
            EXPECT_EQ(list->ListIndex(), selected) << "a click on a button selects nothing";
        } else {
            EXPECT_TRUE(actions.empty());
            EXPECT_EQ(list->ListIndex(), under) << "a click on a row without a button selects it";
        }
    }
}

TEST_F(ButtonListTest, WithoutDrawButtonEveryClickReachesTheList) {
    list->OnDrawButton = nullptr;
    // Invalidates before grabbing so the grab shows the list painted without the handler.
    list->InvalidateCell(-1, -1);
    const QImage plain = Grab(list->Viewport()).copy(ButtonBox(0));
    // Pixel (10, 10) shows the even-row stripe with no button drawn over it.
    EXPECT_EQ(plain.pixel(10, 10), kStripe.rgb());
    fw::testing::MoveMouse(list->Viewport(), ButtonBox(0).center());
    fw::testing::Click(list->Viewport(), ButtonBox(0).center());
    EXPECT_EQ(list->ListIndex(), 0);
    EXPECT_TRUE(actions.empty());
}

TEST_F(ButtonListTest, LeavingTheListChangesNothingUntilThePointerMovesInside) {
    int exits = 0;
    list->OnMouseExit = [&exits] { ++exits; };
    fw::testing::MoveMouse(list->Viewport(), ButtonBox(0).center());
    QEvent leave(QEvent::Leave);
    // Leave is sent to the list's widget, not the viewport; the owner's handler fires, yet the
    // hover state, hot row and look stay until the pointer moves again inside.
    QApplication::sendEvent(list->Widget(), &leave);
    EXPECT_EQ(exits, 1) << "the owner still hears of it";
    EXPECT_EQ(list->ButtonState(), ButtonList::StateHover);
    EXPECT_EQ(list->HotButtonRow(), 0);
    EXPECT_TRUE(Shows(RevealRollover(), 0));

    // Back in the list away from the button: the next move settles the look.
    fw::testing::MoveMouse(list->Viewport(), list->CellBounds(2, 0).center());
    EXPECT_EQ(list->ButtonState(), ButtonList::StateIdle);
    EXPECT_TRUE(Shows(Reveal(), 0));
}

}  // namespace
