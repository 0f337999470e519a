/*
 * Exercises fw::ListBox inside a shown document window: column-width splitting, batched row adds
 * and the scroll range, rows, cells and tags, selection by mouse and keys, heading clicks, Return
 * and Enter, the focus ring, the wheel, file drops, cell paint callbacks and edit-menu commands.
 * Each test starts from the fixture's 300×200 two-column list with a heading and 20 rows of height
 * 20. The fixture counts OnChange calls in `changes`, and RowPoint gives a point inside a row for
 * the mouse helpers, in the viewport's coordinates.
 */
#include "support/DesktopKeys.h"
#include "support/UiTestSupport.h"

#include "framework/core/Exceptions.h"
#include "framework/ui/ListBox.h"
#include "support/FileDrop.h"
#include "support/TestEnvironment.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QUrl>
#include <QWheelEvent>

#include <memory>
#include <utility>
#include <vector>

namespace {

class Form : public fw::Window {
public:
    Form() : Window(Kind::Document) {
        SetTitle("List");
        SetBounds(60, 60, 420, 260);
    }
};

class ListBoxTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The form makes the list as its child control; the fixture keeps only a pointer to it.
        list = &form.Make<fw::ListBox>();
        list->SetBounds(10, 10, 300, 200);
        list->SetColumnCount(2);
        // "65%,*" gives the first column 65% of the inner width and the star column what is left.
        list->SetColumnWidths("65%,*");
        list->SetHasHeading(true);
        list->SetHeading(0, "Items");
        list->SetHeading(1, "Status");
        list->SetDefaultRowHeight(20);
        // The handler is set before the rows are added; tests expect `changes` to stay 0
        // afterwards, so adding rows raises no change.
        list->OnChange = [this] { ++changes; };
        for (int i = 0; i < 20; ++i) list->AddRow(QStringList{QString("Row %1").arg(i), "Visible"});
        // The form is shown and active before any test clicks or types into it.
        ShowActive(form);
    }

    // The centre of a row in the list's own coordinates (the viewport's).
    QPoint RowPoint(int row) const {
        const QRect cell = list->CellBounds(row, 0);
        return cell.center();
    }

    Form form;
    fw::ListBox* list = nullptr;
    int changes = 0;
};

TEST_F(ListBoxTest, ColumnWidthsSplitTheInnerWidth) {
    const int inner = list->InnerWidth();
    // For example, an inner width of 281 gives 182 for column 0, with the integer division
    // truncating. The star column takes the remaining 99, so the two always sum to the inner
    // width.
    EXPECT_EQ(list->WidthActual(0), inner * 65 / 100);
    EXPECT_EQ(list->WidthActual(0) + list->WidthActual(1), inner);
    // The fixed 100 comes first, then "2*" and "*" share the rest 2:1. The widths are set before
    // the count that uses all three.
    list->SetColumnWidths("100, 2*, *");
    list->SetColumnCount(3);
    EXPECT_EQ(list->WidthActual(0), 100);
    EXPECT_EQ(list->WidthActual(1) + list->WidthActual(2), inner - 100);
    // A tolerance of 2 covers rounding when the remainder is split.
    EXPECT_NEAR(list->WidthActual(1), 2 * list->WidthActual(2), 2);
    // A zero-width column is kept as zero.
    list->SetColumnWidths("0,*,*");
    EXPECT_EQ(list->WidthActual(0), 0);
    // The split follows the list's width.
    list->SetColumnWidths("65%,*");
    list->SetColumnCount(2);
    ASSERT_EQ(list->WidthActual(0), inner * 65 / 100);
    list->SetBounds(10, 10, 200, 200);
    // Lets the resize reach the widget before the split is read again.
    QApplication::processEvents();
    ASSERT_LT(list->InnerWidth(), inner);
    EXPECT_EQ(list->WidthActual(0), list->InnerWidth() * 65 / 100);
    // The last column ends on the last inner pixel.
    EXPECT_EQ(list->CellBounds(3, 1).right(), list->InnerWidth() - 1);
}

// A fill adds thousands of rows: within a batch the scroll bar's range is set
// when something reads it and at the end, not once per row, and what reads it
// meanwhile sees every row.
TEST_F(ListBoxTest, ABatchOfRowsSetsTheScrollRangeOnlyWhenItIsRead) {
    // The list's widget is a scroll area, so its vertical bar can be watched directly.
    QScrollBar* bar = static_cast<QAbstractScrollArea*>(list->Widget())->verticalScrollBar();
    int rangeChanges = 0;
    QObject::connect(bar, &QScrollBar::rangeChanged, [&] { ++rangeChanges; });
    const int visible = list->VisibleRowCount();
    {
        // While the batch object lives, adding rows doesn't update the scroll range; the range is
        // set when the batch ends or when something reads it.
        const fw::ListBox::RowBatch batch(*list);
        for (int i = 0; i < 500; ++i) list->AddRow(QStringList{QString("More %1").arg(i), "Visible"});
        EXPECT_EQ(rangeChanges, 0);
        // Reading the position forces one range update mid-batch. There are 20 + 500 = 520 rows,
        // so the top row is clamped to 520 − visible.
        list->SetScrollPosition(100000);
        EXPECT_EQ(list->ScrollPosition(), 520 - visible) << "a read in the middle sees every row";
        EXPECT_EQ(rangeChanges, 1);
        // Later adds and the removal are deferred again, so the range-change count stays at 1.
        for (int i = 0; i < 100; ++i) list->AddRow(QStringList{QString("Last %1").arg(i), "Visible"});
        list->RemoveRow(0);
        EXPECT_EQ(rangeChanges, 1);
    }
    // The end of the batch sets the range once more: 520 + 100 − 1 = 619 rows, so the maximum is
    // 619 − visible.
    EXPECT_EQ(rangeChanges, 2);
    EXPECT_EQ(bar->maximum(), 619 - visible);
    list->AddRow("Alone");
    // Outside a batch, each AddRow updates the bar at once, giving 620 rows.
    EXPECT_EQ(bar->maximum(), 620 - visible) << "outside a batch the bar follows each row";
    EXPECT_EQ(rangeChanges, 3);
    QApplication::processEvents();
    EXPECT_TRUE(list->VerticalBarShowing());

    // A list that goes while a batch is open takes nothing down with it.
    auto other = std::make_unique<fw::ListBox>(form);
    {
        const fw::ListBox::RowBatch batch(*other);
        other->AddRow("Gone soon");
        // The list is destroyed before the batch's scope ends; the test passes as long as nothing
        // fails when the batch then closes.
        other.reset();
    }
}

TEST_F(ListBoxTest, RowsCellsAndTags) {
    EXPECT_EQ(list->ListCount(), 20);
    EXPECT_EQ(list->LastIndex(), 19);
    // A single string fills column 0 and leaves column 1 empty. LastIndex follows the last row
    // added or inserted: 19 after the fill, 1 after this insert.
    list->InsertRow(1, "Inserted");
    EXPECT_EQ(list->LastIndex(), 1);
    EXPECT_EQ(list->Cell(1, 0), "Inserted");
    EXPECT_EQ(list->Cell(1, 1), "");
    list->SetCellTag(1, 1, 42);
    list->SetRowTag(1, "tag");
    EXPECT_EQ(list->CellTag(1, 1).toInt(), 42);
    EXPECT_EQ(list->RowTag(1).toString(), "tag");
    list->RemoveRow(1);
    EXPECT_EQ(list->Cell(1, 0), "Row 1");
    // After the removal the rows are 0..19 again, so row 20 is out of range, as is −1.
    EXPECT_THROW(list->Cell(20, 0), fw::OutOfBoundsException);
    EXPECT_THROW(list->RemoveRow(-1), fw::OutOfBoundsException);
    // Inserting, tagging and removing unselected rows raises no OnChange.
    EXPECT_EQ(changes, 0) << "no selection was touched";
}

TEST_F(ListBoxTest, ClickSelectsAndRaisesChangeEachTime) {
    int clicks = 0;
    list->OnCellClick = [&](int row, int column, int, int) {
        EXPECT_EQ(row, 2);
        EXPECT_EQ(column, 0);
        ++clicks;
        // Returning false lets the click go on to select the row.
        return false;
    };
    fw::testing::Click(list->Viewport(), RowPoint(2));
    EXPECT_EQ(list->ListIndex(), 2);
    EXPECT_TRUE(list->HasFocus());
    // A second click on the already selected row still raises OnChange, which makes 2.
    fw::testing::Click(list->Viewport(), RowPoint(2));
    EXPECT_EQ(changes, 2) << "the framework reports every selection; filtering is the owner's choice";
    EXPECT_EQ(clicks, 2);
    // Below the last row the selection goes.
    list->DeleteAllRows();
    EXPECT_EQ(changes, 3) << "removing the selected rows changes the selection";
    list->AddRow("only");
    list->SetListIndex(0);
    // The click at y = 150 lands below the only row, so the selection goes. SetListIndex(0)
    // counted 4 and this click counts 5.
    fw::testing::Click(list->Viewport(), QPoint(20, 150));
    EXPECT_EQ(list->ListIndex(), -1);
    EXPECT_EQ(changes, 5);
}

TEST_F(ListBoxTest, MultipleSelectionWithControlAndShift) {
    list->SetSelectionType(fw::ListBox::SelectionKind::Multiple);
    fw::testing::Click(list->Viewport(), RowPoint(1));
    // Control adds row 3 and makes it the anchor.
    fw::testing::Click(list->Viewport(), RowPoint(3), Qt::ControlModifier);
    EXPECT_EQ(list->SelCount(), 2);
    // Shift selects from anchor 3 to row 5 and replaces the earlier selection, so row 1 is
    // dropped. ListIndex still reports 3.
    fw::testing::Click(list->Viewport(), RowPoint(5), Qt::ShiftModifier);
    EXPECT_EQ(list->SelCount(), 3) << "rows 3 to 5 from the last anchor";
    EXPECT_TRUE(list->Selected(4));
    EXPECT_FALSE(list->Selected(1));
    EXPECT_EQ(list->ListIndex(), 3);
}

TEST_F(ListBoxTest, ClaimedPressBringsDragAndUpButNoSelection) {
    std::vector<QString> seen;
    list->OnMouseDown = [&](int, int) {
        seen.push_back("down");
        // Returning true claims the press: the list doesn't select, and the drag and release go to
        // the handlers.
        return true;
    };
    list->OnMouseDrag = [&](int, int) { seen.push_back("drag"); };
    list->OnMouseUp = [&](int, int) { seen.push_back("up"); };
    list->OnMouseMove = [&](int, int) { seen.push_back("move"); };
    const QPoint at = RowPoint(1);
    // A move without a button reports "move"; the move with the button held reports "drag"
    // instead.
    fw::testing::MoveMouse(list->Viewport(), at);
    fw::testing::PressMouse(list->Viewport(), at);
    fw::testing::MoveMouse(list->Viewport(), at + QPoint(30, 0), Qt::LeftButton);
    fw::testing::ReleaseMouse(list->Viewport(), at + QPoint(30, 0));
    EXPECT_EQ(seen, (std::vector<QString>{"move", "down", "drag", "up"}));
    EXPECT_EQ(list->ListIndex(), -1);
    EXPECT_EQ(changes, 0);
}

TEST_F(ListBoxTest, HeadingClickRaisesHeaderPressedNotSelection) {
    std::vector<int> columns;
    list->OnHeaderPressed = [&](int column) {
        columns.push_back(column);
        return true;
    };
    // The heading spans y 0..16, and row 0 starts at y = 17, as RowFromXY below shows.
    fw::testing::Click(list->Viewport(), QPoint(10, 8));
    // An x just past column 0's width hits column 1's heading.
    fw::testing::Click(list->Viewport(), QPoint(list->WidthActual(0) + 10, 16));
    EXPECT_EQ(columns, (std::vector<int>{0, 1}));
    EXPECT_EQ(list->ListIndex(), -1);
    EXPECT_EQ(list->RowFromXY(10, 16), -1);
    EXPECT_EQ(list->RowFromXY(10, 17), 0);
}

TEST_F(ListBoxTest, DoubleClickOnlyOnARow) {
    int doubles = 0;
    list->OnDoubleClick = [&] {
        ++doubles;
        EXPECT_EQ(list->ListIndex(), 4) << "the row is selected before DoubleClick";
    };
    // EventModifiers reports the Alt held during the double click, after the row has been
    // selected.
    QTest::mouseDClick(list->Viewport(), Qt::LeftButton, Qt::AltModifier, RowPoint(4));
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(list->EventModifiers(), Qt::AltModifier);
    list->DeleteAllRows();
    list->AddRow("one");
    // Below the last row a double click neither selects nor raises DoubleClick.
    QTest::mouseDClick(list->Viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 150));
    EXPECT_EQ(doubles, 1) << "a double click below the rows selects nothing and opens nothing";
}

TEST_F(ListBoxTest, AClickBelowTheRowsClearsTheSelectionUnlessOneIsRequired) {
    list->DeleteAllRows();
    list->AddRow("one");
    list->AddRow("two");
    const QPoint below(20, 150);
    for (const bool required : {false, true}) {
        SCOPED_TRACE(required);
        list->SetRequiresSelection(required);
        fw::testing::Click(list->Viewport(), RowPoint(1));
        ASSERT_EQ(list->ListIndex(), 1);
        // The count is reset after the selecting click, so only the click below is measured.
        changes = 0;
        fw::testing::Click(list->Viewport(), below);
        EXPECT_EQ(list->ListIndex(), required ? 1 : -1);
        EXPECT_EQ(changes, required ? 0 : 1);
    }
}

// The ring shows the keyboard's focus as the other controls' do: round the
// frame in the desktop's highlight colour, only while Tab brought the focus.
TEST_F(ListBoxTest, TheFrameShowsAFocusRingWhileTheKeyboardBroughtTheFocus) {
    // Counts pixels in the desktop highlight colour within a 2-pixel band around the widget's
    // edge.
    const auto ring = [&] { return EdgeHighlightPixels(Grab(list->Widget()), 2); };
    // The band's area is perimeter × depth: for 300×200 that is 2 × 500 × 2 = 2000 pixels. The 90%
    // threshold leaves room for the rounded corners.
    const int band = 2 * (list->Width() + list->Height()) * 2;
    ASSERT_EQ(ring(), 0);
    list->SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->Widget()->hasFocus(); }, 60000));
    EXPECT_EQ(ring(), 0) << "focus the program gives";
    // Focus goes back to the form so that the click gives the list focus anew.
    form.Widget()->setFocus();
    fw::testing::Click(list->Viewport(), RowPoint(1));
    ASSERT_TRUE(list->HasFocus());
    EXPECT_EQ(ring(), 0) << "focus a click gives";

    form.Widget()->setFocus();
    // Tab from the form moves focus to the list, which counts as keyboard focus.
    QTest::keyClick(form.Widget(), Qt::Key_Tab);
    ASSERT_TRUE(list->KeyboardFocused());
    EXPECT_GT(ring(), band * 9 / 10) << "all round, but for the rounded corners";
    list->DeleteAllRows();
    EXPECT_GT(ring(), band * 9 / 10) << "also round an empty list";
    list->SetFocusRing(false);
    EXPECT_EQ(ring(), 0) << "unless the owner wants none";
}

// Return and Enter (the keypad's) do what a double-click on the selected row
// does, with the modifier keys they come with: not without a selected row,
// once for a key held down, and not when KeyDown takes the key.
TEST_F(ListBoxTest, ReturnAndEnterDoWhatADoubleClickOnTheSelectedRowDoes) {
    std::vector<std::pair<int, Qt::KeyboardModifiers>> opened;
    list->OnDoubleClick = [&] { opened.emplace_back(list->ListIndex(), list->EventModifiers()); };
    list->SetFocus();
    // With no selected row, Return does nothing.
    QTest::keyClick(list->Widget(), Qt::Key_Return);
    EXPECT_TRUE(opened.empty()) << "no row is selected";

    list->SetListIndex(4);
    QTest::keyClick(list->Widget(), Qt::Key_Return, Qt::AltModifier);
    // The keypad's Enter reports KeypadModifier to DoubleClick.
    QTest::keyClick(list->Widget(), Qt::Key_Enter, Qt::KeypadModifier);
    // Held down: the first press opens, its repeats don't, however the
    // keyboard reports them.
    using Repeats = testsupport::HeldKey::Repeats;
    // Marked repeats carry the auto-repeat flag; AsFreshPresses come as release-and-press pairs.
    // Either way each of the four holds opens once.
    for (const Repeats how : {Repeats::Marked, Repeats::AsFreshPresses}) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            testsupport::HeldKey held(key, QStringLiteral("\r"), Qt::NoModifier, list->Widget());
            held.Press();
            held.Repeat(30, how);
            held.Release();
        }
    }
    // KeyDown now takes only character 13. Return is swallowed, while Enter still opens, giving
    // the seventh entry below.
    list->OnKeyDown = [](const QString& key) { return key == QString(QChar(13)); };
    QTest::keyClick(list->Widget(), Qt::Key_Return);
    QTest::keyClick(list->Widget(), Qt::Key_Enter);
    const std::vector<std::pair<int, Qt::KeyboardModifiers>> expected{
        {4, Qt::AltModifier},  {4, Qt::KeypadModifier}, {4, Qt::NoModifier}, {4, Qt::NoModifier},
        {4, Qt::NoModifier}, {4, Qt::NoModifier},     {4, Qt::NoModifier}};
    EXPECT_EQ(opened, expected);
    // The only change comes from SetListIndex(4).
    EXPECT_EQ(changes, 1) << "only SetListIndex changed the selection";
}

TEST_F(ListBoxTest, KeysMoveTheSelectionUnlessKeyDownTakesThem) {
    list->SetFocus();
    QStringList keys;
    list->OnKeyDown = [&](const QString& key) {
        keys << key;
        return key == "x";
    };
    // With nothing selected, Down selects row 0.
    QTest::keyClick(list->Widget(), Qt::Key_Down);
    EXPECT_EQ(list->ListIndex(), 0);
    // End selects row 19 and scrolls it to the bottom visible row.
    QTest::keyClick(list->Widget(), Qt::Key_End);
    EXPECT_EQ(list->ListIndex(), 19);
    EXPECT_EQ(list->ScrollPosition() + list->VisibleRowCount() - 1, 19) << "the new row is scrolled into view";
    // PageUp moves one page less one row: with 9 visible rows, 19 − 8 = 11.
    QTest::keyClick(list->Widget(), Qt::Key_PageUp);
    EXPECT_EQ(list->ListIndex(), 19 - (list->VisibleRowCount() - 1));
    QTest::keyClick(list->Widget(), Qt::Key_Home);
    EXPECT_EQ(list->ListIndex(), 0);
    EXPECT_EQ(list->ScrollPosition(), 0);
    QTest::keyClick(list->Widget(), Qt::Key_Up);
    // Down, End, PageUp and Home changed the selection four times; Up on row 0 changes nothing.
    EXPECT_EQ(changes, 4) << "Up on the first row changes nothing";
    QTest::keyClicks(list->Widget(), "x");
    ASSERT_GE(keys.size(), 6);
    EXPECT_EQ(keys.back(), "x");
    // Keys reach KeyDown as classic character codes, so Down comes as character 31.
    EXPECT_EQ(keys.front(), QString(QChar(31))) << "Down arrives as its classic code";
}

TEST_F(ListBoxTest, WheelScrollsWholeRows) {
    ASSERT_TRUE(list->VerticalBarShowing());
    const QPoint at = RowPoint(1);
    // A delta of −120 is one notch of the wheel turned toward the user, which scrolls down.
    QWheelEvent wheel(at, list->Viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->Viewport(), &wheel);
    EXPECT_GT(list->ScrollPosition(), 0);
    const int top = list->ScrollPosition();
    // y = 17 is the first row below the heading, so it reports the new top row.
    EXPECT_EQ(list->RowFromXY(5, 17), top) << "the rows under the pointer follow the scroll";
    list->SetScrollPosition(1000);
    // The position is clamped to 20 − visible.
    EXPECT_EQ(list->ScrollPosition(), 20 - list->VisibleRowCount());
    list->SetScrollBarVertical(false);
    QApplication::processEvents();
    EXPECT_FALSE(list->VerticalBarShowing());
}

TEST_F(ListBoxTest, DropsTakeLocalFilesOnly) {
    testsupport::ScratchFolder scratch;
    QFile file(scratch.FilePath("dropped.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    std::vector<QString> paths;
    list->OnDropObject = [&](const std::vector<fw::FolderItemPtr>& items, int, int) {
        for (const auto& item : items) paths.push_back(item->AbsolutePath());
    };
    // Sends a drag-enter and then a drop to the viewport, and returns whether the enter was
    // accepted.
    auto drop = [&](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = RowPoint(2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->Viewport(), &enter);
        const bool accepted = enter.isAccepted();
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->Viewport(), &dropped);
        // The drop is answered before anything of it is handled; its items
        // come from the event loop.
        EXPECT_TRUE(paths.empty());
        // Delivers the queued handling of the drop, which fills `paths`.
        QApplication::processEvents();
        return accepted;
    };
    const QUrl local = QUrl::fromLocalFile(scratch.FilePath("dropped.txt"));
    const QUrl folder = QUrl::fromLocalFile(scratch.Path() + "/");
    // A list that hasn't called AcceptFileDrop refuses files.
    EXPECT_FALSE(drop({local})) << "a list that accepts no files refuses the drop";
    EXPECT_TRUE(paths.empty());

    // "special/any" accepts any type of file.
    list->AcceptFileDrop("special/any");
    // An http URL and a file URL with a host name are not local files, so the drop is refused.
    EXPECT_FALSE(drop({QUrl("https://example.org/a.txt"), QUrl("file://server/share/b.txt")}));
    EXPECT_TRUE(paths.empty()) << "no local file: nothing dropped";
    // In a mixed drop, only the local file and the folder are handed on, in order. cleanPath
    // removes the folder's trailing slash.
    EXPECT_TRUE(drop({QUrl("https://example.org/a.txt"), local, folder}));
    EXPECT_EQ(paths, (std::vector<QString>{scratch.FilePath("dropped.txt"), QDir::cleanPath(scratch.Path())}));
}

// The list keeps a reference to what is dropped on it: it answers a link
// or a copy, never a move, whatever the source proposes, so that a source
// deleting what it moved can't lose the user's original; a source that
// offers only a move is refused.
TEST_F(ListBoxTest, DropsAreTakenAsALinkOrACopyNeverAMove) {
    testsupport::ScratchFolder scratch;
    const QList<QUrl> urls{QUrl::fromLocalFile(scratch.Path())};
    int dropped = 0;
    list->OnDropObject = [&](const std::vector<fw::FolderItemPtr>&, int, int) { ++dropped; };
    list->AcceptFileDrop("special/any");
    const auto all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    const struct {
        const char* name;
        Qt::DropActions offered;
        Qt::KeyboardModifiers keys;
        bool accepted;
        Qt::DropAction action;
    } cases[] = {
        {"all three, a move proposed", all, Qt::ShiftModifier, true, Qt::LinkAction},
        {"all three", all, Qt::NoModifier, true, Qt::LinkAction},
        {"copy or move, a move proposed", Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier, true, Qt::CopyAction},
        {"copy only", Qt::CopyAction, Qt::NoModifier, true, Qt::CopyAction},
        {"link only", Qt::LinkAction, Qt::NoModifier, true, Qt::LinkAction},
        {"move only", Qt::MoveAction, Qt::NoModifier, false, Qt::IgnoreAction},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dropped = 0;
        // AnswerDrop reports the action the source proposed, whether the list accepted, and the
        // action it answered.
        const testsupport::DropAnswer answer = testsupport::AnswerDrop(list->Viewport(), urls, c.offered, c.keys);
        // Shift makes the source propose a move; the assert confirms the case really tests that.
        if (c.keys == Qt::ShiftModifier) {
            ASSERT_EQ(answer.proposed, Qt::MoveAction);
        }
        EXPECT_EQ(answer.accepted, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(answer.action, c.action);
        }
        // The accepted drop is handled from the event loop, so it is counted only after events are
        // processed.
        QApplication::processEvents();
        EXPECT_EQ(dropped, c.accepted ? 1 : 0);
    }
}

TEST_F(ListBoxTest, CellPaintEventsGetCellSizedContexts) {
    std::vector<QSize> backgrounds;
    int texts = 0;
    list->OnCellBackgroundPaint = [&](fw::Graphics& g, int row, int) {
        backgrounds.emplace_back(g.Width(), g.Height());
        // Row 1 paints its own red background and returns true. The other rows return false and
        // get the default painting.
        if (row == 1) {
            g.SetForeColor(QColor(200, 0, 0));
            g.FillRect(0, 0, g.Width(), g.Height());
            return true;
        }
        return false;
    };
    list->OnCellTextPaint = [&](fw::Graphics&, int row, int, int x, int y) {
        ++texts;
        EXPECT_LT(row, list->ListCount());
        // The text callback receives x = 4 as its inset within the cell.
        EXPECT_EQ(x, 4);
        EXPECT_GT(y, 0);
        return true;
    };
    list->SetListIndex(0);
    const QImage image = Grab(list->Viewport());
    ASSERT_FALSE(backgrounds.empty());
    // Each background context is one row tall: 20 pixels.
    EXPECT_EQ(backgrounds.front().height(), 20);
    const QRect row1 = list->CellBounds(1, 0);
    EXPECT_EQ(QColor(image.pixel(row1.left() + 2, row1.top() + 2)), QColor(200, 0, 0));
    // Row 0 is selected and its background isn't handled, so even column 1 shows the highlight
    // colour.
    const QRect row0 = list->CellBounds(0, 1);
    EXPECT_EQ(QColor(image.pixel(row0.right() - 2, row0.top() + 2)),
              list->Viewport()->palette().highlight().color())
        << "an unhandled selected row shows the selection colour";
    EXPECT_GT(texts, 0);
}

TEST_F(ListBoxTest, EditMenuCommandsGoToTheOwner) {
    // With no OnEditCopy handler, HandleMenuCommand returns false.
    EXPECT_FALSE(list->HandleMenuCommand("EditCopy")) << "without an owner the command goes on";
    int copies = 0;
    list->OnEditCopy = [&] {
        ++copies;
        return true;
    };
    list->OnEditClear = [] { return false; };
    // "editcopy" matches "EditCopy", so command names compare without regard to case. A handler
    // returning false makes HandleMenuCommand return false too.
    EXPECT_TRUE(list->HandleMenuCommand("editcopy"));
    EXPECT_FALSE(list->HandleMenuCommand("EditClear"));
    EXPECT_EQ(copies, 1);
}

TEST_F(ListBoxTest, LooksFinished) {
    list->SetListIndex(2);
    list->SetFocus();
    const QImage image = Grab(list->Widget());
    EXPECT_EQ(image.size(), QSize(300, 200));
    // The image is saved only when ShotPath returns a non-empty path.
    if (const QString path = testsupport::ShotPath(QStringLiteral("listbox.png")); !path.isEmpty()) image.save(path);
    list->SetEnabled(false);
    if (const QString path = testsupport::ShotPath(QStringLiteral("listbox-disabled.png")); !path.isEmpty()) {
        Grab(list->Widget()).save(path);
    }
}

}  // namespace
