/*
 * Drives the main window through the shared fixture: each test makes folders or files in the
 * scratch folder as list items, opens the window hidden, fills it and usually shows it, then
 * checks layout, list rows, icons, selection and initialisation against fixed numbers. Controls
 * are reached by name through accessor helpers and the fixture's Probe, and screenshots grabbed
 * from the live widgets show that things are really drawn. Tests that build windows themselves
 * close them with the application's Kill flag set around the close.
 */
#include "support/MainWindowFixture.h"

#include "mainwindow/MainWindowTexts.h"
#include "support/FileSystemTestSupport.h"

#include "controls/ButtonList.h"
#include "controls/EmbossedText.h"
#include "controls/FolderDescription.h"
#include "controls/InfoCanvas.h"
#include "controls/PictButton.h"
#include "controls/Switch.h"
#include "framework/core/Timer.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/DisclosureTriangle.h"
#include "framework/ui/PagePanel.h"
#include "framework/ui/ProgressWheel.h"
#include "framework/ui/StaticText.h"
#include "model/GraphicModule.h"
#include "model/IconGetter.h"
#include "model/MyFolderNotification.h"

#include <QMenuBar>
#include <QRect>

namespace {

// Packs a control's left, top, width and height into one QRect so a whole rectangle can be
// compared in a single assertion.
QRect BoundsOf(const fw::Control& c) { return QRect(c.Left(), c.Top(), c.Width(), c.Height()); }

// Dark pixels in a rectangle of a picture: something is drawn there.
int DarkPixels(const QImage& image, const QRect& area) {
    // Counts pixels with a grey level under 120, stopping at the image's right and bottom edges so
    // an area reaching past the picture counts only what exists; e.g. a 10-wide area at x 645 on a
    // 650-wide image reads columns 645 to 649.
    int dark = 0;
    for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y) {
        for (int x = area.left(); x <= area.right() && x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 120) ++dark;
        }
    }
    return dark;
}

}  // namespace

TEST_F(MainWindowTest, TheWindowIsBuiltWithItsControlsWhereTheyBelong) {
    AddItem(QStringLiteral("Projects"));
    AddItem(QStringLiteral("notes.txt"), false);
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    // The minimum size equals the starting size, so the window opens at its smallest.
    EXPECT_EQ(window->Title(), "Veilnest");
    EXPECT_EQ(window->Width(), 650);
    EXPECT_EQ(window->Height(), 480);
    EXPECT_EQ(window->MinWidth(), 650);
    EXPECT_EQ(window->MinHeight(), 480);
    // Each name is looked up with ControlByName; a missing control fails fatally before its bounds
    // are compared.
    const struct {
        const char* name;
        QRect bounds;
    } table[] = {
        {"FolderPanel", {300, 0, 350, 483}},       {"foldericon", {400, 25, 150, 180}},
        {"InfoTriangle", {310, 275, 12, 12}},      {"Hideandshow", {330, 270, 185, 20}},
        {"InfoGroup", {304, 295, 340, 181}},       {"Separator1", {319, 296, 310, 5}},
        {"CalcText", {322, 452, 307, 22}},         {"CalcArrows", {614, 449, 16, 16}},
        {"CancelCalcButton", {592, 448, 16, 16}},  {"EmptyListPrompt", {329, 182, 293, 57}},
        {"SwitchButton", {429, 210, 93, 28}},      {"EmbossedText1", {325, 210, 94, 28}},
        {"EmbossedText2", {532, 210, 94, 28}},     {"FoldersList", {20, 15, 273, 420}},
        {"RemoveButton", {42, 445, 23, 20}},       {"AddButton", {20, 445, 23, 20}},
        {"RequirePasswordcheckbox", {121, 445, 172, 24}},
    };
    for (const auto& row : table) {
        const fw::Control* c = window->ControlByName(QString::fromLatin1(row.name));
        ASSERT_NE(c, nullptr) << row.name;
        EXPECT_EQ(BoundsOf(*c), row.bounds) << row.name;
    }
    // The info table takes the width of its scroll bar while the bar is hidden.
    EXPECT_EQ(FolderInfo().Left(), 319);
    EXPECT_EQ(FolderInfo().Top(), 303);
    EXPECT_EQ(FolderInfo().Height(), 149);
    EXPECT_EQ(window->Controls().size(), 19u);  // and four that are not visual
    EXPECT_EQ(FolderPanel().Value(), 0);
    EXPECT_FALSE(CalcText().Visible());
    EXPECT_FALSE(CalcArrows().Visible());
    EXPECT_FALSE(CancelCalcButton().Visible());
    // The delay timer has its 500 ms period set but stays off until something starts it.
    EXPECT_EQ(Probe::CursorTimer(*window).Period(), 100);
    EXPECT_EQ(Probe::DelayTimer(*window).Period(), 500);
    EXPECT_EQ(Probe::DelayTimer(*window).Mode(), fw::Timer::ModeOff);
    EXPECT_EQ(EmbossedText1().Text(), "Invisible");
    EXPECT_EQ(EmbossedText2().Text(), "Visible");
    EXPECT_EQ(RequirePasswordcheckbox().Caption(), "Require password");
    EXPECT_EQ(FoldersList().Heading(0), "Items");
    EXPECT_EQ(FoldersList().Heading(1), "Status");
    EXPECT_EQ(FoldersList().DefaultRowHeight(), 40);
    EXPECT_TRUE(FoldersList().DisableHeader);
    EXPECT_TRUE(FoldersList().Striped);

    const QImage shot = Grab(window->Widget());
    SaveShot(shot, QStringLiteral("main-window.png"));
    // Where the menu bar sits inside the window, content starts below it, so control rectangles
    // are shifted down by the content's y before counting; with no bar in the window the shift is
    // 0.
    const int bar = window->Widget()->findChild<QMenuBar*>() ? window->Content()->y() : 0;
    // The list, the preview and the emboss labels all draw something.
    EXPECT_GT(DarkPixels(shot, BoundsOf(FoldersList()).translated(0, bar)), 100);
    EXPECT_GT(DarkPixels(shot, BoundsOf(EmbossedText1()).translated(0, bar)), 20);
    EXPECT_GT(DarkPixels(shot, BoundsOf(foldericon()).translated(0, bar)), 50);
}

TEST_F(MainWindowTest, ResizingKeepsThePanelRightAndStretchesTheList) {
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    // Growing by 100 by 60: the list widens 273 to 373 and lengthens 420 to 480, the panel and all
    // on it move 100 right, and controls at the foot move 60 down (445 to 505, 452 to 512).
    window->SetSize(650 + 100, 480 + 60);
    // Lets the resize and its layout run before bounds are read.
    QApplication::processEvents();
    EXPECT_EQ(BoundsOf(FoldersList()), QRect(20, 15, 373, 480));
    EXPECT_EQ(BoundsOf(FolderPanel()), QRect(400, 0, 350, 543));
    EXPECT_EQ(BoundsOf(foldericon()), QRect(500, 25, 150, 180));
    EXPECT_EQ(BoundsOf(SwitchButton()), QRect(529, 210, 93, 28));
    EXPECT_EQ(BoundsOf(InfoGroup()), QRect(404, 295, 340, 241));
    EXPECT_EQ(FolderInfo().Left(), 419);
    EXPECT_EQ(FolderInfo().Height(), 209);
    EXPECT_EQ(BoundsOf(CalcText()), QRect(422, 512, 307, 22));
    EXPECT_EQ(BoundsOf(CancelCalcButton()), QRect(692, 508, 16, 16));
    EXPECT_EQ(BoundsOf(AddButton()), QRect(20, 505, 23, 20));
    EXPECT_EQ(BoundsOf(RequirePasswordcheckbox()), QRect(121, 505, 172, 24));
    // Asking for less than the minimum leaves the window at 650 by 480 and the list back at its
    // starting bounds.
    window->SetSize(300, 200);  // not below the minimum
    QApplication::processEvents();
    EXPECT_EQ(window->Width(), 650);
    EXPECT_EQ(window->Height(), 480);
    EXPECT_EQ(BoundsOf(FoldersList()), QRect(20, 15, 273, 420));
}

TEST_F(MainWindowTest, RowsShowEachItemsTitleStatusAndIcon) {
    AddItem(QStringLiteral("Projects"));
    AddItem(QStringLiteral("Secret"), true, true);
    AddItem(QStringLiteral("notes.txt"), false);
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    ButtonList& list = FoldersList();
    ASSERT_EQ(list.ListCount(), 3);
    const struct {
        const char* title;
        const char* status;
        bool button;
    } rows[] = {{"Projects", "Visible", true}, {"Secret", "Invisible", false}, {"notes.txt", "Visible", true}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.Cell(i, 0), rows[i].title) << i;
        EXPECT_EQ(list.Cell(i, 1), rows[i].status) << i;
        EXPECT_EQ(list.RowHasButton(i), rows[i].button) << i;
        ASSERT_NE(list.BigIcon(i), nullptr) << i;
        EXPECT_EQ(list.BigIcon(i)->Width(), 32) << i;
    }
    // A one-row refresh after the item was hidden outside the program.
    ASSERT_TRUE(QFile::rename(scratch.FilePath("Projects"), scratch.FilePath(".Projects")));
    Probe::UpdateListItem(*window, 0);
    EXPECT_EQ(list.Cell(0, 1), "Invisible");
    EXPECT_FALSE(list.RowHasButton(0));
    Probe::UpdateListItem(*window, 7);  // outside the list: nothing
    EXPECT_EQ(list.ListCount(), 3);
}

TEST_F(MainWindowTest, RowIconsAreMadeWhenTheirRowsAreFirstDrawn) {
    std::vector<std::shared_ptr<Veilnest>> items;
    // Every third item is a folder and rows with i % 4 == 1 are hidden: row 1 is a hidden file,
    // row 2 a visible file, row 39 a visible folder.
    for (int i = 0; i < 40; ++i) {
        items.push_back(AddItem(QStringLiteral("Item %1.txt").arg(i), i % 3 == 0, i % 4 == 1));
    }
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    ButtonList& list = FoldersList();
    ASSERT_EQ(list.ListCount(), 40);
    // Row 39 is out of view, so its icon waits, yet its width already reads 32.
    EXPECT_TRUE(list.BigIcon(39)->IsDeferred()) << "a row out of view needs no icon yet";
    EXPECT_EQ(list.BigIcon(39)->Width(), 32);

    // Painting the list through the grab makes the icons of the rows in view, rows 1 and 2 among
    // them.
    const QImage drawn = Grab(list.Widget());
    EXPECT_FALSE(list.BigIcon(1)->IsDeferred());
    EXPECT_FALSE(list.BigIcon(2)->IsDeferred());
    // Made when drawn or asked for, each is the item's 32-pixel icon in the
    // look of its state (the selected row's was refreshed from its 128-pixel one).
    for (const int row : {1, 2, 39}) {
        // Same rule as the hidden flag passed to AddItem above.
        const bool visible = row % 4 != 1;
        const fw::PicturePtr icon = items[size_t(row)]->FolderIcon(32, visible);
        EXPECT_EQ(list.BigIcon(row)->Image(), icon->Image()) << row;
        EXPECT_EQ(list.BigIconMask(row)->Image(), icon->Mask()->Image()) << row;
    }
    // And it is on screen: a row's icon stands out from the row's background.
    const QRect cell = list.CellBounds(2, 0);
    // The background is sampled two pixels from the cell's right edge at mid height, away from the
    // icon; pixels in the 32 by 32 square starting 4 down (4 + 32 + 4 fills the 40-pixel row) that
    // differ from it count as icon.
    const QImage row = drawn.copy(cell);
    const QRgb background = row.pixel(row.width() - 2, row.height() / 2);
    int drawnOver = 0;
    for (int y = 4; y < 36; ++y) {
        for (int x = 0; x < 32; ++x) drawnOver += row.pixel(x, y) != background ? 1 : 0;
    }
    EXPECT_GT(drawnOver, 100);
}

TEST_F(MainWindowTest, HidingAndShowingKeepsAnItemsIconsUntilItsTypeChangesAndTheRowFollows) {
    AddItem(QStringLiteral("Projects"));
    const auto photo = AddItem(QStringLiteral("photo.png"), false);  // a picture by its name, text inside
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    ButtonList& list = FoldersList();
    // Cache keys identify the image data itself, so an unchanged key means the icon was kept, not
    // just redrawn alike.
    const fw::PicturePtr icon = photo->FolderXImage;
    const QImage iconPixels = icon->Image();
    const qint64 iconKey = iconPixels.cacheKey();
    const qint64 dimmedKey = photo->FolderXImageDimmed->Image().cacheKey();
    // The list's expected row icon: the picture scaled to 32 by 32 with ScalePict.
    const auto scaled = [](const fw::PicturePtr& p) {
        return GraphicModule::ScalePict(p, 32, 32, true, false, QString())->Image();
    };

    // The photo is row 1, having been added second.
    Probe::HideFolder(*window, photo);
    Probe::UpdateListItem(*window, 1);
    ASSERT_FALSE(photo->FolderVisible());
    // The same pixels, not drawn again: hiding doesn't change what the icon shows.
    EXPECT_EQ(photo->FolderXImage->Image().cacheKey(), iconKey);
    EXPECT_EQ(photo->FolderXImageDimmed->Image().cacheKey(), dimmedKey);
    EXPECT_EQ(list.Cell(1, 1), "Invisible");
    EXPECT_EQ(list.BigIcon(1)->Image(), scaled(photo->FolderXImageDimmed));
    EXPECT_EQ(list.BigIconMask(1)->Image(), scaled(photo->FolderXImageMask));

    // Shown under a numbered name, the item is known by its contents: text.
    ASSERT_TRUE(QFile(scratch.FilePath("photo.png")).open(QIODevice::WriteOnly));
    Probe::ShowFolder(*window, photo);
    Probe::UpdateListItem(*window, 1);
    ASSERT_EQ(photo->Folder()->Name(), QStringLiteral("photo.png 2"));
    // IconGetter's thumbnails, normal and dimmed, are the expected new icons.
    const fw::PicturePtr now = IconGetter().ThumbNail(photo->Folder(), true);
    EXPECT_EQ(photo->FolderXImage->Image(), now->Image());
    EXPECT_EQ(photo->FolderXImageDimmed->Image(), IconGetter().ThumbNail(photo->Folder(), false)->Image());
    EXPECT_NE(now->Image(), iconPixels) << "a text document's icon is not a picture's";
    EXPECT_EQ(list.Cell(1, 0), "photo.png 2");
    EXPECT_EQ(list.BigIcon(1)->Image(), scaled(photo->FolderXImage));
}

TEST_F(MainWindowTest, SelectingARowMakesItsItemCurrentInThePreviewAndTheWatcher) {
    const auto first = AddItem(QStringLiteral("Projects"));
    const auto second = AddItem(QStringLiteral("Music"));
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    // Right after opening, the first row's item is current and previewed.
    EXPECT_EQ(Probe::Current(*window), first);
    EXPECT_EQ(foldericon().Veilnest(), first);
    const QImage before = Grab(foldericon().Widget());
    // A click on the second row.
    ButtonList& list = FoldersList();
    const QRect cell = list.CellBounds(1, 0);
    // Cell bounds are in viewport coordinates, so the click goes to the scroll area's viewport
    // when there is one, else to the list widget.
    QTest::mouseClick(list.Widget()->findChild<QWidget*>(QStringLiteral("qt_scrollarea_viewport"))
                          ? list.Widget()->findChild<QWidget*>(QStringLiteral("qt_scrollarea_viewport"))
                          : list.Widget(),
                      Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_EQ(Probe::Current(*window), second);  // the row's own record, not a copy
    EXPECT_EQ(foldericon().Veilnest(), second);
    // The watcher follows the selection to the Music folder's path.
    ASSERT_NE(Probe::Watcher(*window).Directory(), nullptr);
    EXPECT_EQ(Probe::Watcher(*window).Directory()->NativePath(), scratch.FilePath("Music"));
    EXPECT_NE(Grab(foldericon().Widget()), before);
    // Nothing selected (a stored row of -1 does it): a fresh empty item,
    // nothing watched, no preview, the file table with nothing in it, and a
    // switch that takes no click.
    list.SetListIndex(-1);
    EXPECT_NE(Probe::Current(*window), second);
    EXPECT_EQ(Probe::Current(*window)->Folder(), nullptr);
    EXPECT_EQ(Probe::Watcher(*window).Directory(), nullptr);
    EXPECT_FALSE(foldericon().Visible());
    const InfoCanvas::Rows& table = FolderInfo().Data;
    EXPECT_EQ(table.Keys(), (QStringList{QStringLiteral("Sep1"), MainWindowTexts::kCreated(), MainWindowTexts::kModified(),
                                         QStringLiteral("Sep3"), MainWindowTexts::kSize(), MainWindowTexts::kWhere()}));
    for (const QString& key : {MainWindowTexts::kCreated(), MainWindowTexts::kModified(), MainWindowTexts::kSize(), MainWindowTexts::kWhere()}) {
        EXPECT_EQ(table.Value(key), "") << key.toStdString();
    }
    EXPECT_FALSE(SwitchButton().Enabled());
    const bool stood = SwitchButton().Value();
    // The disabled switch ignores the click, and the Music folder is left unhidden on disk.
    fw::testing::Click(SwitchButton());
    EXPECT_EQ(SwitchButton().Value(), stood);
    EXPECT_TRUE(QDir(scratch.FilePath(QStringLiteral("Music"))).exists());
}

TEST_F(MainWindowTest, InitWinSelectsTheStoredRowOrRowZero) {
    // Each case is items, stored row, expected row: a stored row inside the list is selected (2 of
    // 3), one past the end falls back to 0 (5 of 3), -1 selects nothing, and an empty list selects
    // nothing whatever is stored.
    const struct {
        int items;
        qint32 stored;
        int selected;
    } cases[] = {{3, 2, 2}, {3, 5, 0}, {3, -1, -1}, {0, 0, -1}, {0, 4, -1}};
    for (const auto& c : cases) {
        app->sf.clear();
        // Names carry the stored row so each case's items differ from the last case's in the same
        // scratch folder.
        for (int i = 0; i < c.items; ++i) AddItem(QStringLiteral("Item%1-%2").arg(c.stored).arg(i));
        app->SelectedItem = c.stored;
        app->RequirePassword = true;
        // Built without SetMainWin, unlike OpenWindow, and filled while hidden.
        window = std::make_shared<MainWindow>();
        window->Hide();
        window->InitWin();
        EXPECT_EQ(FoldersList().ListIndex(), c.selected) << c.items << " " << c.stored;
        // The panel shows page 1 only for an empty list, and Remove is enabled only when there are
        // items.
        EXPECT_EQ(FolderPanel().Value(), c.items == 0 ? 1 : 0);
        EXPECT_EQ(RemoveButton().Enabled(), c.items != 0);
        // Restoring the setting asks for no new password.
        EXPECT_TRUE(RequirePasswordcheckbox().Value());
        EXPECT_EQ(fw::testing::ModalCount(), 0);
        EXPECT_TRUE(Probe::Inited(*window));
        // Kill is set just for this close and cleared so the next case starts as the first did.
        app->Kill = true;
        window->Close();
        app->Kill = false;
    }
}

TEST_F(MainWindowTest, FillingTheListReadsTheFoldersHiddenListOnce) {
    constexpr int kItems = 12;
    // Even-numbered items are folders; none has a leading dot, so only the .hidden list can make
    // one Invisible.
    for (int i = 0; i < kItems; ++i) AddItem(QStringLiteral("Item%1").arg(i), i % 2 == 0);
    ASSERT_TRUE(fstest::WriteFile(scratch.FilePath(QStringLiteral(".hidden")), "Item1\n"));
    fstest::ListOpenings openings(scratch.Path());
    ASSERT_TRUE(openings.Usable());
    // Not shown, so only the fill and the selection of the current row read the folder.
    OpenWindow(false);
    // The fill, and the current item's refresh as its row is selected.
    EXPECT_LE(openings.Take(), 2);
    EXPECT_EQ(FoldersList().Cell(1, 1), "Invisible");
    EXPECT_EQ(FoldersList().Cell(2, 1), "Visible");

    // What the fill kept is gone with it: the next fill reads the list again.
    ASSERT_TRUE(fstest::WriteFile(scratch.FilePath(QStringLiteral(".hidden")), "Item2\n"));
    // The .hidden list now names Item2 instead; refilling reads it again, so rows 1 and 2 swap
    // status.
    window->InitWin();
    EXPECT_GE(openings.Take(), 1);
    EXPECT_EQ(FoldersList().Cell(1, 1), "Visible");
    EXPECT_EQ(FoldersList().Cell(2, 1), "Invisible");
}
