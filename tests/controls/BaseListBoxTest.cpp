/*
 * Tests BaseListBox on lists that the fixture builds in a shown, active form: painting, type-ahead
 * search, change notification, mouse and key handling, Edit menu commands and text export. The
 * list's ListBoxTimer is also tested on its own at the end. Type-ahead tests use a ManualClock, so
 * timer ticks come only from clock.Advance. They also read KeyTyped and mTimer directly to see the
 * search state. Painting tests grab the viewport and compare pixels at fixed offsets in the status
 * column, where no text is drawn.
 */
#include "support/ListTestSupport.h"

#include "controls/BaseListBox.h"
#include "framework/core/Testing.h"
#include "framework/ui/Desktop.h"
#include "framework/ui/MenuBar.h"

#include <utility>
#include <vector>

namespace {

class BaseListBoxTest : public UiTest {
protected:
    // Makes a two-column list split 65% and the rest, with rows of the given height, each holding
    // a title and "Visible". It counts OnChange calls and shows the form active, which the
    // selection colours depend on.
    void Build(const QStringList& titles, int rowHeight = 40) {
        list = &form.Make<BaseListBox>();
        list->SetBounds(10, 10, 360, 240);
        list->SetColumnCount(2);
        list->SetColumnWidths("65%,*");
        list->SetDefaultRowHeight(rowHeight);
        for (const QString& title : titles) list->AddRow(QStringList{title, "Visible"});
        list->OnChange = [this] { ++changes; };
        ShowActive(form);
    }

    QImage GrabRows() { return Grab(list->Viewport()); }
    // A point in the status column, right of any text.
    int SampleX() const { return list->InnerWidth() - 3; }

    ListForm form;
    BaseListBox* list = nullptr;
    int changes = 0;
};

const QStringList kAlphabet = {"Alpha", "Beta", "Bravo", "Charlie"};

// With 40-pixel rows, the selection's top, middle and last pixels differ; the last, at top + 39,
// is the closing line. Sampling at WidthActual(0) − 3, inside the first column, shows the gradient
// is not limited to the sampled column.
TEST_F(BaseListBoxTest, SelectedRowIsAGradientClosedByALine) {
    Build(kAlphabet);
    list->SetFocus();
    list->SetListIndex(1);
    const int top = list->CellBounds(1, 1).top();
    QImage image = GrabRows();
    SaveShot(Grab(list->Widget()), "gradient-list-focused.png");
    EXPECT_EQ(PixelAt(image, SampleX(), top), QColor(117, 150, 214));
    EXPECT_EQ(PixelAt(image, SampleX(), top + 20), QColor(93, 126, 208));
    EXPECT_EQ(PixelAt(image, SampleX(), top + 39), QColor(96, 126, 210));
    EXPECT_EQ(PixelAt(image, list->WidthActual(0) - 3, top + 20), QColor(93, 126, 208)) << "the gradient spans every column";

    // Another window in front: the same row in the quiet colours.
    ListForm other;
    other.SetBounds(300, 300, 100, 80);
    ShowActive(other);
    image = GrabRows();
    SaveShot(Grab(list->Widget()), "gradient-list-inactive.png");
    EXPECT_EQ(PixelAt(image, SampleX(), top), QColor(173, 187, 208));
    EXPECT_EQ(PixelAt(image, SampleX(), top + 39), QColor(140, 152, 176));
    other.Close();

    // Disabled: the quiet colours under the disabled veil.
    ShowActive(form);
    list->SetFocus();
    list->SetEnabled(false);
    image = GrabRows();
    SaveShot(Grab(list->Widget()), "gradient-list-disabled.png");
    // veiled moves a channel 0x66/255 of the way toward white with integer division: 173 becomes
    // 173 + 82 × 102 / 255 = 173 + 32 = 205. Near allows 2 units either way.
    const auto veiled = [](int c) { return c + (255 - c) * 0x66 / 255; };
    EXPECT_TRUE(Near(PixelAt(image, SampleX(), top), QColor(veiled(173), veiled(187), veiled(208)), 2))
        << PixelAt(image, SampleX(), top).name().toStdString();
}

TEST_F(BaseListBoxTest, OnePixelRowShowsOnlyTheClosingLine) {
    Build(kAlphabet, 1);
    list->SetFocus();
    list->SetListIndex(0);
    const QImage image = GrabRows();
    // A one-pixel row shows the same colour as the closing line at top + 39 in a 40-pixel row.
    EXPECT_EQ(PixelAt(image, SampleX(), list->CellBounds(0, 1).top()), QColor(96, 126, 210));
}

// Rows 0 and 2 are striped, but selected row 2 shows the gradient instead. OnCellBackgroundPaint
// returns false, row 0 still gets its stripe, and the handler is never called for the selected
// row.
TEST_F(BaseListBoxTest, StripesOnEvenUnselectedRows) {
    Build(kAlphabet);
    list->Striped = true;
    list->SetListIndex(2);
    std::vector<int> painted;
    list->OnCellBackgroundPaint = [&](fw::Graphics& g, int row, int) {
        painted.push_back(row);
        // A handler that paints every row it is given never paints over a selection.
        (void)g;
        return false;
    };
    const QImage image = GrabRows();
    SaveShot(Grab(list->Widget()), "striped-list.png");
    const auto rowColour = [&](int row) { return PixelAt(image, SampleX(), list->CellBounds(row, 1).top() + 5); };
    EXPECT_EQ(rowColour(0), QColor(236, 243, 254));
    EXPECT_EQ(rowColour(1), QColor(Qt::white));
    EXPECT_NE(rowColour(2), QColor(236, 243, 254)) << "a selected even row shows the gradient";
    EXPECT_EQ(rowColour(3), QColor(Qt::white));
    EXPECT_EQ(std::count(painted.begin(), painted.end(), 2), 0) << "the owner never sees the selected row";
    EXPECT_GT(std::count(painted.begin(), painted.end(), 0), 0);
}

TEST_F(BaseListBoxTest, TextIsBoldWhiteOnTheSelectionAndBlackElsewhere) {
    Build(kAlphabet);
    list->SetListIndex(1);
    std::vector<std::tuple<int, QColor, bool>> looks;
    // Only column 0 is recorded; the Graphics passed in already carries the colour and weight the
    // list chose for that row.
    list->OnCellTextPaint = [&](fw::Graphics& g, int row, int column, int, int) {
        if (column == 0) looks.emplace_back(row, g.ForeColor(), g.Bold());
        return false;
    };
    GrabRows();
    ASSERT_GE(looks.size(), 2u);
    for (const auto& [row, colour, bold] : looks) {
        EXPECT_EQ(colour, row == 1 ? QColor(255, 255, 255) : QColor(0, 0, 0)) << row;
        EXPECT_EQ(bold, row == 1) << row;
    }
}

TEST_F(BaseListBoxTest, TypedLettersSelectAfterAPause) {
    Build(kAlphabet);
    fw::testing::ManualClock clock;
    list->SetFocus();
    struct Case {
        const char* typed;
        int row;
    };
    // Cases run in order on one list, so each starts from the row the last one chose. "bz" matches
    // no title yet ends on row 2, and "0" ends on row 0.
    for (const Case& c : {Case{"br", 2}, Case{"a", 0}, Case{"bz", 2}, Case{"0", 0}}) {
        QTest::keyClicks(list->Widget(), c.typed);
        const int before = list->ListIndex();
        // 499 ms after typing, no search may have run; by 1000 ms it has, the letters are cleared
        // and the timer is off.
        clock.Advance(499);
        EXPECT_EQ(list->ListIndex(), before) << c.typed << ": no search while typing may go on";
        clock.Advance(501);
        EXPECT_EQ(list->ListIndex(), c.row) << c.typed;
        EXPECT_TRUE(list->KeyTyped.isEmpty());
        EXPECT_EQ(list->mTimer->Mode(), fw::Timer::ModeOff);
    }
}

TEST_F(BaseListBoxTest, TwoQuickLettersSearchBetweenHalfAndOneSecondAfterTheLast) {
    Build(kAlphabet);
    fw::testing::ManualClock clock;
    QTest::keyClick(list->Widget(), Qt::Key_B);
    clock.Advance(300);
    QTest::keyClick(list->Widget(), Qt::Key_R);
    // Timeline: B at 0 ms and R at 300 ms. The tick at 500 skips because a key came in its period,
    // so the search runs on the 1000 ms tick: at 999 nothing is selected, at 1000 row 2, Bravo.
    clock.Advance(699);  // the tick at 500 found a key in its period
    EXPECT_EQ(list->ListIndex(), -1);
    clock.Advance(1);
    EXPECT_EQ(list->ListIndex(), 2);
}

TEST_F(BaseListBoxTest, AControlKeyStopsTheSearchButKeepsTheLetters) {
    Build({"Alpha", "Charlie", "Hotel"});
    fw::testing::ManualClock clock;
    list->SetFocus();
    QTest::keyClick(list->Widget(), Qt::Key_C);
    // Down stops the pending search and moves the selection from none to row 0, while "c" stays in
    // KeyTyped; H then makes "ch", which leads to Charlie.
    QTest::keyClick(list->Widget(), Qt::Key_Down);
    clock.Advance(5000);
    EXPECT_EQ(list->KeyTyped, "c");
    EXPECT_EQ(list->ListIndex(), 0) << "only the arrow moved";
    QTest::keyClick(list->Widget(), Qt::Key_H);
    clock.Advance(1000);
    EXPECT_EQ(list->ListIndex(), 1) << "CH, not H alone";
}

// Backspace and Delete both ask for the selected row to go, as on a
// desktop's lists; neither ends the name being typed.
TEST_F(BaseListBoxTest, BackspaceAndDeleteBothDelete) {
    Build(kAlphabet);
    fw::testing::ManualClock clock;
    QStringList events;
    list->OnDelete = [&] { events << "delete"; };
    list->OnKeyDown = [&](const QString& key) {
        events << "key " + QString::number(key.at(0).unicode());
        return false;
    };
    QTest::keyClick(list->Widget(), Qt::Key_B);
    QTest::keyClick(list->Widget(), Qt::Key_Backspace);
    // Backspace and Delete raise OnDelete before OnKeyDown sees their codes, 8 and 127, while a
    // letter reaches OnKeyDown only. Both stop the timer yet keep "b".
    EXPECT_EQ(events, (QStringList{"key 98", "delete", "key 8"}));
    EXPECT_EQ(list->mTimer->Mode(), fw::Timer::ModeOff);
    EXPECT_EQ(list->KeyTyped, "b");
    events.clear();
    QTest::keyClick(list->Widget(), Qt::Key_Delete);
    EXPECT_EQ(events, (QStringList{"delete", "key 127"}));
    EXPECT_EQ(list->mTimer->Mode(), fw::Timer::ModeOff);
    EXPECT_EQ(list->KeyTyped, "b");
    // The next letter goes on with the name.
    QTest::keyClick(list->Widget(), Qt::Key_R);
    EXPECT_EQ(list->KeyTyped, "br");
    clock.Advance(1000);
    EXPECT_TRUE(list->KeyTyped.isEmpty());
}

// Notification follows the list's record of the last selection. Re-clicking the selected row is
// silent, and ForceChange notifies without touching the record. DeleteAllRows clears the record
// without notifying. In multiple selection, a Control-click adding row 3 notifies although
// ListIndex stays 1.
TEST_F(BaseListBoxTest, ChangeComesOnlyWhenTheSelectionChanged) {
    Build(kAlphabet);
    const QPoint row1 = list->CellBounds(1, 0).center();
    fw::testing::Click(list->Viewport(), row1);
    EXPECT_EQ(changes, 1);
    fw::testing::Click(list->Viewport(), row1);
    EXPECT_EQ(changes, 1) << "clicking the selected row again";
    list->ForceChange();
    EXPECT_EQ(changes, 2);
    fw::testing::Click(list->Viewport(), row1);
    EXPECT_EQ(changes, 2) << "ForceChange leaves the records";
    list->DeleteAllRows();
    EXPECT_EQ(changes, 2) << "DeleteAllRows raises nothing";
    for (const QString& title : kAlphabet) list->AddRow(title);
    fw::testing::Click(list->Viewport(), row1);
    EXPECT_EQ(changes, 3) << "the same row after DeleteAllRows is a new selection";

    list->SetSelectionType(fw::ListBox::SelectionKind::Multiple);
    fw::testing::Click(list->Viewport(), list->CellBounds(3, 0).center(), Qt::ControlModifier);
    EXPECT_EQ(list->ListIndex(), 1);
    EXPECT_EQ(changes, 4) << "same ListIndex, more rows selected";
}

TEST_F(BaseListBoxTest, ChangeHandlerFindsThePreviousSelection) {
    Build(kAlphabet);
    list->SetListIndex(0);
    int seenLast = -2;
    // During OnChange, LastPosition still holds the previous selection; afterwards it holds the
    // new index.
    list->OnChange = [&] { seenLast = list->LastPosition; };
    list->SetListIndex(3);
    EXPECT_EQ(seenLast, 0);
    EXPECT_EQ(list->LastPosition, 3);
}

TEST_F(BaseListBoxTest, RemoveSelectsTheRecordedRowAgain) {
    Build(kAlphabet);
    list->SetListIndex(3);
    changes = 0;
    // Removing the selected last row leaves row 2 selected and raises exactly one change.
    list->Remove(3);
    EXPECT_EQ(list->ListIndex(), 2) << "the recorded row lies past the end now";
    EXPECT_EQ(changes, 1);
}

// With DisableHeader, the heading band swallows presses: at y 16 neither handler runs. From y 17 a
// press reaches OnMouseDown in viewport coordinates and selects row 0. Once DisableHeader is
// false, a press in the band calls OnHeaderPressed.
TEST_F(BaseListBoxTest, InertHeadingSwallowsPressesAbove17Pixels) {
    Build(kAlphabet);
    list->SetHasHeading(true);
    list->DisableHeader = true;
    int headings = 0;
    int downs = 0;
    list->OnHeaderPressed = [&](int) { return ++headings > 0; };
    list->OnMouseDown = [&](int, int y) {
        ++downs;
        EXPECT_EQ(y, 17);
        return false;
    };
    fw::testing::Click(list->Viewport(), QPoint(30, 16));
    EXPECT_EQ(headings + downs, 0);
    fw::testing::Click(list->Viewport(), QPoint(30, 17));
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(list->ListIndex(), 0);
    list->DisableHeader = false;
    list->OnMouseDown = nullptr;
    fw::testing::Click(list->Viewport(), QPoint(30, 5));
    EXPECT_EQ(headings, 1);
}

TEST_F(BaseListBoxTest, DoubleClickTellsOptionAndControl) {
    Build(kAlphabet);
    std::vector<int> codes;
    list->OnDoubleClick = [&](int code) { codes.push_back(code); };
    const QPoint at = list->CellBounds(1, 0).center();
    for (Qt::KeyboardModifiers held : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::AltModifier),
                                       Qt::KeyboardModifiers(Qt::MetaModifier), Qt::AltModifier | Qt::MetaModifier}) {
        QTest::mouseDClick(list->Viewport(), Qt::LeftButton, held, at);
    }
    // Codes by modifier: none gives 0, Alt 1, Meta alone 0, and Alt with Meta 2.
    EXPECT_EQ(codes, (std::vector<int>{0, 1, 0, 2}));
}

// Return and Enter open the selected row as a double-click does, with the
// same codes for Option and Control. Inside a name being typed, Return ends
// the typing: the row the name leads to is selected at once and opened. Once
// a control key has stopped the search, the letters left over wait for the
// next letter, and Return opens the row selected meanwhile.
TEST_F(BaseListBoxTest, ReturnOpensTheSelectedRowOrTheOneANameBeingTypedLeadsTo) {
    Build({"Alpha", "Charlie", "Hotel", "India"});
    fw::testing::ManualClock clock;
    std::vector<std::pair<int, int>> opened;
    list->OnDoubleClick = [&](int code) { opened.emplace_back(list->ListIndex(), code); };
    list->SetFocus();
    list->SetListIndex(0);
    for (Qt::KeyboardModifiers held : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::AltModifier),
                                       Qt::KeyboardModifiers(Qt::MetaModifier), Qt::AltModifier | Qt::MetaModifier}) {
        QTest::keyClick(list->Widget(), Qt::Key_Return, held);
    }
    QTest::keyClick(list->Widget(), Qt::Key_Enter, Qt::KeypadModifier | Qt::AltModifier);
    // Enter with the keypad and Alt gives code 1, as Return with Alt does.
    EXPECT_EQ(opened, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 0}, {0, 2}, {0, 1}}));

    opened.clear();
    QTest::keyClicks(list->Widget(), "ho");
    clock.Advance(100);
    // Return 100 ms into "ho" runs the search at once: it selects Hotel at row 2, opens it and
    // stops the timer, so no later search moves the selection.
    QTest::keyClick(list->Widget(), Qt::Key_Return);
    EXPECT_EQ(opened, (std::vector<std::pair<int, int>>{{2, 0}})) << "Hotel, found at once";
    EXPECT_TRUE(list->KeyTyped.isEmpty());
    EXPECT_EQ(list->mTimer->Mode(), fw::Timer::ModeOff);
    clock.Advance(2000);
    EXPECT_EQ(list->ListIndex(), 2) << "no search comes after";

    opened.clear();
    QTest::keyClick(list->Widget(), Qt::Key_C);
    QTest::keyClick(list->Widget(), Qt::Key_Down);
    QTest::keyClick(list->Widget(), Qt::Key_Return);
    // Down took the selection from row 2 to row 3, India, which Return opens while the leftover
    // "c" stays.
    EXPECT_EQ(opened, (std::vector<std::pair<int, int>>{{3, 0}})) << "the row the arrow chose";
    EXPECT_EQ(list->KeyTyped, "c");
    QTest::keyClick(list->Widget(), Qt::Key_H);
    clock.Advance(1000);
    EXPECT_EQ(list->ListIndex(), 1) << "CH, not H alone";
}

TEST_F(BaseListBoxTest, EditCopyAndClear) {
    Build(kAlphabet);
    int deletes = 0;
    list->OnDelete = [&] { ++deletes; };
    list->SetSelectionType(fw::ListBox::SelectionKind::Multiple);
    list->SetSelected(0, true);
    list->SetSelected(2, true);
    list->SetSelected(3, true);
    EXPECT_TRUE(list->HandleMenuCommand("EditCopy"));
    // With several rows selected, Copy puts each selected row's first-column text on the
    // clipboard, joined by carriage returns.
    EXPECT_EQ(fw::Clipboard::Text(), "Alpha\rBravo\rCharlie");
    list->SetListIndex(1);
    EXPECT_TRUE(list->HandleMenuCommand("EditCopy"));
    EXPECT_EQ(fw::Clipboard::Text(), "Beta");
    // An OnCopy that returns true takes over copying from the list.
    list->OnCopy = [] {
        fw::Clipboard::SetText("/the/path");
        return true;
    };
    EXPECT_TRUE(list->HandleMenuCommand("EditCopy"));
    EXPECT_EQ(fw::Clipboard::Text(), "/the/path");
    EXPECT_TRUE(list->HandleMenuCommand("EditClear"));
    EXPECT_EQ(deletes, 1);
}

TEST_F(BaseListBoxTest, EditItemsEnabledWhileARowIsSelected) {
    Build(kAlphabet);
    auto bar = std::make_shared<fw::MenuBar>();
    auto edit = std::make_shared<fw::MenuItem>("EditMenu", "Edit", "");
    auto copy = std::make_shared<fw::MenuItem>("EditCopy", "Copy", "Cmd+C");
    auto clear = std::make_shared<fw::MenuItem>("EditClear", "Clear", "");
    edit->Append(copy);
    edit->Append(clear);
    bar->Append(edit);
    // EnableMenuItems acts on the current bar's EditCopy and EditClear, so the bar is made current
    // first and reset at the end.
    fw::MenuBar::SetCurrent(bar);
    copy->SetEnabled(false);
    clear->SetEnabled(false);
    list->EnableMenuItems();
    EXPECT_FALSE(copy->Enabled());
    list->SetListIndex(0);
    list->EnableMenuItems();
    EXPECT_TRUE(copy->Enabled());
    EXPECT_TRUE(clear->Enabled());
    fw::MenuBar::SetCurrent(nullptr);
}

TEST_F(BaseListBoxTest, RowAndListTexts) {
    Build({});
    list->SetColumnCount(3);
    list->SetColumnWidths("0,*,*");
    list->AddRow(QStringList{"hidden", "", "b"});
    list->AddRow(QStringList{"x", "y", "z"});
    // With the last argument false, the zero-width first column is skipped, and tabs join the rest
    // whatever separator is passed. The empty middle cell of row 0 adds no separator, leaving "b".
    // With it true, the separator joins every column, and GetListText ends each row with a
    // newline. With one row selected, GetListText returns that row's visible columns joined by
    // tabs. FindString matches regardless of case.
    EXPECT_EQ(list->GetRowText(0, "", false), "b") << "leading empty cells leave no separator";
    EXPECT_EQ(list->GetRowText(1, "", false), "y\tz");
    EXPECT_EQ(list->GetRowText(1, ";", true), "x;y;z");
    EXPECT_EQ(list->GetRowText(-1, ";", true), "");
    EXPECT_EQ(list->GetListText(false, ",", true), "hidden,,b\nx,y,z\n");
    list->SetListIndex(1);
    EXPECT_EQ(list->GetListText(true, ",", true), "y\tz") << "one selected row: tabs, visible columns";
    EXPECT_EQ(list->FindString("X", 0), 1);
    EXPECT_EQ(list->FindString("w", 0), -1);
}

// With no rows, FindInitials selects nothing and raises no change, yet still clears KeyTyped.
TEST_F(BaseListBoxTest, EmptyListSearchChangesNothing) {
    Build({});
    list->KeyTyped = "a";
    list->FindInitials();
    EXPECT_EQ(list->ListIndex(), -1);
    EXPECT_TRUE(list->KeyTyped.isEmpty());
    EXPECT_EQ(changes, 0);
}

// Counts the FindInitials calls a ListBoxTimer makes on its target.
class CountingTarget : public BaseListboxInterface {
public:
    void FindInitials() override { ++searches; }
    QString GetListText(bool, const QString&, bool) override { return {}; }
    int searches = 0;
};

// The timer stays idle until given a period and a mode. A tick that finds Flag set clears it and
// skips, so the first search comes on the second 500 ms tick.
TEST(ListBoxTimerTest, TicksSkipPeriodsWithAKeyAndNeverStartAlone) {
    fw::testing::ManualClock clock;
    CountingTarget target;
    ListBoxTimer timer(&target);
    clock.Advance(5000);
    EXPECT_EQ(target.searches, 0) << "idle until the list starts it";
    timer.SetPeriod(500);
    timer.SetMode(fw::Timer::ModeMultiple);
    timer.Flag = true;
    clock.Advance(500);
    EXPECT_EQ(target.searches, 0);
    EXPECT_FALSE(timer.Flag);
    clock.Advance(500);
    EXPECT_EQ(target.searches, 1);
}

}  // namespace
