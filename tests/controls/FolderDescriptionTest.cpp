/*
 * Tests the FolderDescription preview: how it lays out a title in one or two centred lines under a
 * 128-pixel icon, followed by an info line; the mask it builds; its hover and click events;
 * dragging it out of its window with an overlay and poof; and the cross-fade that Hide and Show
 * run. FakeRecord stands in for a Veilnest with a fixed icon and counts each read of its
 * disk-backed fields. Preview subclasses FolderDescription only to expose protected layout and
 * state. The fixture places a 150 by 180 preview at x 400 in a 600 by 260 window and counts every
 * event the preview raises.
 */
#include "support/ControlsTestSupport.h"

#include "controls/FolderDescription.h"
#include "controls/IconOverlay.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Locale.h"
#include "framework/core/Testing.h"
#include "framework/ui/Desktop.h"
#include "framework/ui/Keyboard.h"
#include "model/GraphicModule.h"
#include "model/Veilnest.h"
#include "platform/EventSound.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

using controlstest::Grey;

// A record with a fixed title, state and icon: a black 100-pixel square in
// the middle of a clear 128-pixel icon.
class FakeRecord : public Veilnest {
public:
    // The icon is black on the 100-pixel square from 14 to 113. In its mask, white marks the clear
    // pixels and black the square, so clicks and hover only hit the square.
    explicit FakeRecord(QString name = QStringLiteral("Projects"), bool folder = true)
        : title(std::move(name)) {
        FolderXImage = fw::Picture::Create(128, 128);
        fw::Graphics image(*FolderXImage);
        image.SetForeColor(QRgb(0));
        image.FillRect(14, 14, 100, 100);
        fw::Graphics mask(*FolderXImage->Mask());
        mask.SetForeColor(QRgb(0xFFFFFF));
        mask.FillRect(0, 0, 128, 128);
        mask.SetForeColor(QRgb(0));
        mask.FillRect(14, 14, 100, 100);
        FolderXImageMask = FolderXImage->Mask();
        // DimPicture's result is the icon a hidden record shows; the cross-fade tests find about
        // grey 130 in its middle.
        FolderXImageDimmed = GraphicModule::DimPicture(FolderXImage);
        // FolderDirectory chooses between the folder and file wordings of the info line in
        // InfoLineFollowsTheRecord.
        FolderDirectory = folder;
    }
    // Each of these reads the disk in a real record.
    QString FolderTitle() override {
        // Each read is counted, so OnlyAssigningOrUpdatingReadsTheRecord can check which calls
        // reach the record.
        ++reads;
        return title;
    }
    bool FolderVisible() override {
        ++reads;
        return visible;
    }
    qint32 ItemCount() override {
        ++reads;
        return count;
    }

    QString title;
    bool visible = true;
    qint32 count = 0;
    int reads = 0;
};

// Opens up the preview's layout and state to the tests.
class Preview : public FolderDescription {
public:
    using FolderDescription::FolderDescription;
    using FolderDescription::FitString;
    using FolderDescription::InfoHeight;
    using FolderDescription::InfoX;
    using FolderDescription::InfoY;
    using FolderDescription::Name1;
    using FolderDescription::Name2;
    using FolderDescription::NameHeight;
    using FolderDescription::NameWidth1;
    using FolderDescription::NameWidth2;
    using FolderDescription::NameX1;
    using FolderDescription::NameX2;
    using FolderDescription::NameY1;
    using FolderDescription::NameY2;
    fw::PicturePtr Image() const { return FolderImage; }
    int Frame() const { return frame; }
    // A running cross-fade holds a timer, so null means no animation.
    bool Animating() const { return AnimationTimer != nullptr; }
    // Non-null only while a drag is in progress or its poof is playing.
    IconOverlay* Overlay() const { return io.get(); }
};

// Text measured at ten pixels a character, except "W" at sixty.
class FixedGraphics : public fw::Graphics {
public:
    FixedGraphics() { SetTextSize(12); }
    int StringWidth(const QString& text) const override {
        int width = 0;
        // The fixed widths make FitString's results exact: 14 'a' measure 140, and 'W' adds 60.
        for (QChar c : text) width += c == QLatin1Char('W') ? 60 : 10;
        return width;
    }
};

class MainLikeWindow : public fw::Window {
public:
    // The edge test uses this window's Width and Height, which come from the 600 by 260 bounds.
    MainLikeWindow() : Window(Kind::Document) {
        SetTitle(QStringLiteral("Veilnest"));
        SetBackColor(Qt::white);
        SetBounds(100, 100, 600, 260);
    }
};

class FolderDescriptionTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        preview = std::make_unique<Preview>(window);
        // The 150-pixel width is the one the centring checks use, for example NameX1 = (150 -
        // NameWidth1) / 2.
        preview->SetBounds(400, 25, 150, 180);
        preview->SetLocks(false, true, true, false);
        // Each handler counts its event; tests compare these counts after mouse or clock steps.
        preview->OnMouseOver = [this] { ++overs; };
        preview->OnMouseOutside = [this] { ++outsides; };
        preview->OnAction = [this] { ++actions; };
        preview->OnDraggedOut = [this] { ++draggedOuts; };
        preview->OnAnimationComplete = [this] { ++completions; };
        window.Show();
    }
    void TearDown() override {
        // Destroys the preview before UiTest::TearDown runs; without this the unique_ptr would
        // release it only when the fixture's members are destroyed, after the teardown.
        preview.reset();
        UiTest::TearDown();
    }

    std::shared_ptr<FakeRecord> Show(const QString& title, bool folder = true, qint32 count = 0) {
        // A new record on each call; SetVeilnest replaces whatever the preview showed before.
        auto record = std::make_shared<FakeRecord>(title, folder);
        record->count = count;
        preview->SetVeilnest(record);
        return record;
    }
    QWidget* W() const { return preview->Widget(); }
    QImage Look() const { return controlstest::GrabControl(*preview); }
    // The picture's mask at a point (0xRRGGBB).
    QRgb MaskAt(int x, int y) const { return preview->Image()->Mask()->Pixel(x, y) & 0xFFFFFFu; }
    // Whether any pixel in the rows is darker than the backdrop.
    static bool InkInRows(const QImage& look, int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < look.width(); ++x)
                if (Grey(look.pixel(x, y)) < 160) return true;
        return false;
    }

    MainLikeWindow window;
    std::unique_ptr<Preview> preview;
    int overs = 0, outsides = 0, actions = 0, draggedOuts = 0, completions = 0;
};

TEST_F(FolderDescriptionTest, ShortTitleIsOneCentredLineUnderTheIcon) {
    Show(QStringLiteral("Notes"), true, 7);
    EXPECT_EQ(preview->Name1, "Notes");
    EXPECT_TRUE(preview->Name2.isEmpty());
    EXPECT_EQ(preview->NameX2, -1);
    // 133 = 128 (icon height) + 5.
    EXPECT_EQ(preview->NameY1, 133) << "five pixels under the 128-pixel icon";
    // With NameWidth1 at 40, for example, NameX1 is (150 - 40) / 2 = 55.
    EXPECT_EQ(preview->NameX1, (150 - preview->NameWidth1) / 2);
    EXPECT_EQ(preview->Info(), "7 Items");
    EXPECT_EQ(preview->InfoY, preview->NameY1 + preview->InfoHeight + 3);

    // The whole title rectangle, from right under the icon, is part of the preview.
    EXPECT_EQ(MaskAt(preview->NameX1, 128), 0xFDFDFDu);
    EXPECT_EQ(MaskAt(preview->NameX1 - 1, 128), 0xFFFFFFu);
    const QImage look = Look();
    controlstest::SaveShot(look, QStringLiteral("preview-one-line"));
    EXPECT_LT(Grey(look.pixel(75, 64)), 10) << "the icon";
    EXPECT_TRUE(InkInRows(look, 133, 133 + preview->NameHeight)) << "the title";
    EXPECT_FALSE(InkInRows(look, preview->InfoY + preview->InfoHeight, 180)) << "nothing under the info line";
}

TEST_F(FolderDescriptionTest, LongTitlesBreakOntoTwoLines) {
    struct Case {
        const char* title;
        // A title with blanks breaks after a blank that stays on the first line; a title without
        // any is cut in the middle of a word.
        bool endsFirstLineWithBlank;
    };
    for (const Case& c : {Case{"Quarterly reports and invoices for the year", true},
                          Case{"Averyveryverylongfoldernamewithoutanyspaces", false}}) {
        SCOPED_TRACE(c.title);
        Show(QString::fromUtf8(c.title));
        EXPECT_FALSE(preview->Name2.isEmpty());
        // The two lines together give back the whole title, so the break drops no character.
        EXPECT_EQ(preview->Name1 + preview->Name2, QString::fromUtf8(c.title));
        EXPECT_EQ(preview->Name1.endsWith(QLatin1Char(' ')), c.endsFirstLineWithBlank);
        EXPECT_LE(preview->NameWidth1, 150);
        EXPECT_EQ(preview->NameY2, preview->NameY1 + preview->NameHeight);
        EXPECT_EQ(preview->NameX2, (150 - preview->NameWidth2) / 2);
        EXPECT_EQ(MaskAt(preview->NameX2, preview->NameY2), 0xFDFDFDu);
        EXPECT_EQ(preview->InfoY, preview->NameY2 + preview->InfoHeight + 3);
        const QImage look = Look();
        EXPECT_TRUE(InkInRows(look, preview->NameY2, preview->NameY2 + preview->NameHeight)) << "second line";
        EXPECT_LE(preview->InfoY + preview->InfoHeight, 180) << "the info line still fits";
    }
    controlstest::SaveShot(Look(), QStringLiteral("preview-two-lines"));

    // A second line too long for the preview is shortened in the middle; there is never a third.
    Show(QStringLiteral("Photographs of the garden, the house and the long summer holidays by the sea in 2019"));
    // U+2026 is the ellipsis that replaces the middle of the second line; its width stays within
    // 146, 4 pixels inside the preview.
    EXPECT_TRUE(preview->Name2.contains(QChar(0x2026)));
    EXPECT_LE(preview->NameWidth2, 146);
}

TEST_F(FolderDescriptionTest, FitStringSearchesAPrefixWithinItsTolerance) {
    const FixedGraphics g;
    // 14 characters measure 140, below 150 - 2, and come back whole; 15 measure 150, so the search
    // cuts them to 14.
    EXPECT_EQ(preview->FitString(g, QString(14, QLatin1Char('a')), 150), QString(14, QLatin1Char('a')))
        << "140 pixels fit in 150 - 2";
    EXPECT_EQ(preview->FitString(g, QString(15, QLatin1Char('a')), 150), QString(14, QLatin1Char('a')))
        << "150 pixels go through the search";
    // A wide character right after the last prefix that fits: the search runs out of
    // tolerance on a prefix that is too wide; the answer is the one that fits.
    const QString wide = QString(10, QLatin1Char('a')) + QLatin1Char('W') + QString(4, QLatin1Char('a'));
    const QString fitted = preview->FitString(g, wide, 150);
    // Ten 'a' measure 100; adding the 'W' gives 160, over 150, so the search settles on the ten.
    EXPECT_EQ(fitted, QString(10, QLatin1Char('a')));
    EXPECT_LT(g.StringWidth(fitted), 150);
}

TEST_F(FolderDescriptionTest, InfoLineFollowsTheRecord) {
    struct Case {
        bool folder;
        qint32 count;
        bool missing;
        bool noticed;
        const char* info;
    };
    const Case cases[] = {
        {true, 0, false, false, "No Items"},
        {true, 1, false, false, "1 Item"},
        {true, 2, false, false, "2 Items"},
        {false, 0, false, false, ""},
        {true, 3, true, true, "The folder is missing."},
        {false, 0, true, true, "The file is missing."},
        {true, 3, true, false, "3 Items"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        auto record = std::make_shared<FakeRecord>(QStringLiteral("Item"), c.folder);
        record->count = c.count;
        record->FolderMissing = c.missing;
        record->NoticeMissingFolder = c.noticed;
        preview->SetVeilnest(record);
        EXPECT_EQ(preview->Info(), QString::fromUtf8(c.info));
        // The bottom-left pixel at row 179 tells whether the blue band under the info line was
        // painted.
        const QRgb bottom = preview->Image()->Pixel(0, 179) & 0xFFFFFFu;
        if (*c.info == '\0') {
            EXPECT_EQ(preview->InfoY, -1);
            EXPECT_EQ(bottom, 0u) << "no blue without an info line";
        } else {
            EXPECT_EQ(bottom, 0x3075D8u);
            // The pixel just above InfoY is still clear, so the blue begins at the info line's
            // row.
            EXPECT_EQ(preview->Image()->Pixel(0, preview->InfoY - 1) & 0xFFFFFFu, 0u);
            EXPECT_EQ(MaskAt(preview->InfoX, preview->InfoY), 0xFDFDFDu);
        }
    }
}

TEST_F(FolderDescriptionTest, InfoLineIsTranslatedUnderThePreviewsKeys) {
    // Reinstalls an empty table when the test ends, so later tests get the English wording again.
    const auto english = qScopeGuard([] { fw::Locale::InstallTable({}); });
    // Keys are named after the class; the count is put in front of the translated word, giving "4
    // elementi".
    fw::Locale::InstallTable({{QStringLiteral("FolderDescription.kItems"), QStringLiteral("elementi")},
                              {QStringLiteral("FolderDescription.kStatusNotFoundFile"), QStringLiteral("Manca.")}});
    auto record = std::make_shared<FakeRecord>(QStringLiteral("Item"), true);
    record->count = 4;
    preview->SetVeilnest(record);
    EXPECT_EQ(preview->Info(), QStringLiteral("4 elementi"));
    auto file = std::make_shared<FakeRecord>(QStringLiteral("Item"), false);
    file->FolderMissing = file->NoticeMissingFolder = true;
    preview->SetVeilnest(file);
    EXPECT_EQ(preview->Info(), QStringLiteral("Manca."));
}

TEST_F(FolderDescriptionTest, MissingReportedItemShowsTheQuestionMarkDimmedWhenHidden) {
    auto record = Show(QStringLiteral("Gone"));
    const QImage normal = Look();
    record->FolderMissing = true;
    record->NoticeMissingFolder = true;
    // Update rereads the record and redraws the picture with the question mark.
    preview->Update();
    // The picture is laid over white at the preview's size so it can be compared with Look's grab.
    const QImage missing = controlstest::Composite(preview->Image(), Qt::white, 150, 180);
    EXPECT_GT(controlstest::DifferentPixels(normal, missing), 200) << "the question mark is drawn over the icon";
    controlstest::SaveShot(missing, QStringLiteral("preview-missing"));
    record->visible = false;
    preview->Update();
    const QImage dimmed = controlstest::Composite(preview->Image(), Qt::white, 150, 180);
    // A hidden record's icon at (40, 40) must be more than 60 greys lighter than the missing one.
    EXPECT_GT(Grey(dimmed.pixel(40, 40)), Grey(missing.pixel(40, 40)) + 60);
}

TEST_F(FolderDescriptionTest, UnderlinedTextsMoveTheInfoLineUpAPixel) {
    Show(QStringLiteral("Notes"), true, 4);
    const int plain = preview->InfoY;
    preview->SetTextUnderline(true);
    // Underlining moves InfoY up one pixel; clearing the record then sets InfoY to -1 but keeps
    // the old picture.
    EXPECT_EQ(preview->InfoY, plain - 1);
    preview->SetVeilnest(nullptr);
    EXPECT_EQ(preview->InfoY, -1);
    EXPECT_NE(preview->Image(), nullptr) << "the last picture stays";
}

TEST_F(FolderDescriptionTest, HoverRaisesOnceEachCrossing) {
    Show(QStringLiteral("Notes"));
    // (2, 2) is clear; moving onto the icon raises MouseOver, and the title rectangle and the icon
    // again keep it set without raising it a second time.
    fw::testing::MoveMouse(W(), QPoint(2, 2));
    fw::testing::MoveMouse(W(), QPoint(75, 60));
    fw::testing::MoveMouse(W(), QPoint(80, 140));  // the title's rectangle
    fw::testing::MoveMouse(W(), QPoint(70, 50));
    EXPECT_EQ(overs, 1);
    EXPECT_EQ(outsides, 0);
    // Leaving for the clear corner raises MouseOutside once; a second move over clear pixels
    // raises nothing more.
    fw::testing::MoveMouse(W(), QPoint(2, 2));
    fw::testing::MoveMouse(W(), QPoint(3, 2));
    EXPECT_EQ(outsides, 1);
}

TEST_F(FolderDescriptionTest, ClicksRaiseActionOnlyOnTheDrawnPart) {
    auto record = Show(QStringLiteral("Notes"));
    fw::testing::MoveMouse(W(), QPoint(2, 2));
    // The press lands on a clear pixel, so neither Action nor MouseOutside is raised.
    fw::testing::Click(W(), QPoint(2, 2));
    EXPECT_EQ(actions + outsides, 0) << "a press on the clear part is declined";

    fw::testing::MoveMouse(W(), QPoint(75, 60));
    fw::testing::Click(W(), QPoint(75, 60));
    EXPECT_EQ(actions, 1);

    // Pressed on the icon and released off it: MouseOutside, and Over stays set.
    fw::testing::PressMouse(W(), QPoint(75, 60));
    fw::testing::ReleaseMouse(W(), QPoint(2, 2));
    EXPECT_EQ(outsides, 1);
    // The next move over clear pixels raises MouseOutside again, giving 2.
    fw::testing::MoveMouse(W(), QPoint(2, 3));
    EXPECT_EQ(outsides, 2);

    // A hidden item takes a press only with Option, and is never dragged.
    record->visible = false;
    preview->Update();
    fw::testing::MoveMouse(W(), QPoint(75, 60));
    fw::testing::Click(W(), QPoint(75, 60));
    EXPECT_EQ(actions, 1);
    // Alt stands for Option while the scope lasts, so the press on the hidden item is taken but
    // the move does not start a drag.
    fw::testing::KeyboardScope option(Qt::AltModifier);
    fw::testing::PressMouse(W(), QPoint(75, 60));
    fw::testing::MoveMouse(W(), QPoint(90, 70), Qt::LeftButton);
    EXPECT_FALSE(preview->Dragged());
    EXPECT_TRUE(preview->Visible());
    fw::testing::ReleaseMouse(W(), QPoint(75, 60));
    EXPECT_EQ(actions, 2);
}

// Samples the overlay's surface whenever it changes while the drop runs.
class OverlayFilm {
public:
    // Samples every 10 ms and keeps a frame only when it differs from the last one. In
    // DragOutOfTheWindowEndsInThePoof the timer fires while ReleaseMouse plays the poof, so the
    // frames it shows are caught.
    explicit OverlayFilm(const Preview& preview) {
        mTimer.setInterval(10);
        // The lambda holds the preview by reference, so the film must not outlive it; each test
        // keeps it as a local.
        QObject::connect(&mTimer, &QTimer::timeout, [this, &preview] {
            if (preview.Overlay() == nullptr) return;
            const QImage now = preview.Overlay()->Surface();
            if (frames.empty() || now != frames.back()) frames.push_back(now);
        });
        mTimer.start();
    }
    std::vector<QImage> frames;

private:
    QTimer mTimer;
};

TEST_F(FolderDescriptionTest, DragOutOfTheWindowEndsInThePoof) {
    Show(QStringLiteral("Notes"), true, 3);
    plat::EventSound::Recorder sounds;
    // The cursor set before the drag is the one expected back once the poof ends.
    preview->SetMouseCursor(fw::Cursors::PointingHand());
    const QPoint origin = W()->mapToGlobal(QPoint(0, 0));

    fw::testing::MoveMouse(W(), QPoint(75, 60));
    fw::testing::PressMouse(W(), QPoint(75, 60));
    // A one-pixel move with the button held is enough to start the drag.
    fw::testing::MoveMouse(W(), QPoint(76, 60), Qt::LeftButton);
    ASSERT_TRUE(preview->Dragged()) << "one pixel starts the drag";
    ASSERT_NE(preview->Overlay(), nullptr);
    QWidget* overlay = preview->Overlay()->Window();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(overlay->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(preview->Visible()) << "only the overlay shows";
    EXPECT_EQ(W()->cursor().shape(), Qt::ClosedHandCursor);

    // The ghost: the black icon washed towards white, at 65 % opacity.
    const QRgb ghost = preview->Overlay()->Surface().pixel(75, 60);
    // 65 % of 255 is 165.75, so alpha 166 within 2; the clear corner stays fully transparent.
    EXPECT_NEAR(qAlpha(ghost), 166, 2);
    EXPECT_EQ(qAlpha(preview->Overlay()->Surface().pixel(2, 2)), 0);

    // It follows the pointer, even though the preview is hidden now.
    fw::testing::MoveMouse(W(), QPoint(-450, 90), Qt::LeftButton);
    // The overlay keeps the grab point under the pointer: origin plus (-450, 90) minus the press
    // offset (75, 60).
    EXPECT_EQ(overlay->pos(), origin + QPoint(-450 - 75, 90 - 60));

    OverlayFilm film(*preview);
    QElapsedTimer clock;
    clock.start();
    fw::testing::ReleaseMouse(W(), QPoint(-450, 90));
    // Five frames of five ticks make 25 ticks; at 60 ticks a second that is 25 * 1000 / 60 = 416
    // ms, so ReleaseMouse returns only after the poof has played.
    EXPECT_GE(clock.elapsed(), 5 * 5 * 1000 / 60) << "five frames of five ticks";
    EXPECT_EQ(sounds.Names(), QStringList{IconOverlay::PoofSoundName()});
    EXPECT_EQ(draggedOuts, 1);
    EXPECT_GE(film.frames.size(), 5u) << "the poof frames were shown";
    EXPECT_EQ(preview->Overlay(), nullptr);
    EXPECT_FALSE(preview->Dragged());
    EXPECT_TRUE(preview->Visible());
    EXPECT_EQ(W()->cursor().shape(), Qt::PointingHandCursor) << "the cursor from before the drag";
}

TEST_F(FolderDescriptionTest, DragThroughTheWindowSystemAndDropInsideDoesNotPoof) {
    Show(QStringLiteral("Notes"));
    plat::EventSound::Recorder sounds;
    QWindow* handle = window.Widget()->windowHandle();
    ASSERT_NE(handle, nullptr);
    auto at = [&](QPoint local) { return W()->mapTo(window.Widget(), local); };
    // Events go through the window's QWindow handle and are delivered by Qt's window system path
    // instead of straight to the widget.
    QTest::mouseMove(handle, at(QPoint(75, 60)));
    QTest::mousePress(handle, Qt::LeftButton, {}, at(QPoint(75, 60)));
    QTest::mouseMove(handle, at(QPoint(60, 60)));
    ASSERT_TRUE(preview->Dragged());
    QTest::mouseMove(handle, at(QPoint(-200, 40)));
    ASSERT_NE(preview->Overlay(), nullptr);
    // The overlay's left edge is the pointer's global x minus the 75-pixel press offset.
    EXPECT_EQ(preview->Overlay()->Left(), W()->mapToGlobal(QPoint(-200 - 75, 0)).x());
    // Local x -200 on a preview at x 400 is x 200 in the window, inside it, so nothing is dragged
    // out and no sound plays.
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at(QPoint(-200, 40)));
    EXPECT_EQ(draggedOuts, 0);
    EXPECT_TRUE(sounds.Names().isEmpty());
    EXPECT_EQ(preview->Overlay(), nullptr);
    EXPECT_TRUE(preview->Visible());
}

// A drop on the window's own edge is inside it, on every side; one pixel
// beyond, the item is dragged out.
TEST_F(FolderDescriptionTest, TheWindowsEdgesCountAsInside) {
    Show(QStringLiteral("Notes"));
    plat::EventSound::Recorder sounds;
    // With no poof picture there are no frames to play, so drops end at once and without a sound.
    const IconOverlay::PoofPicturePathOverride noFrames(QStringLiteral("/nonexistent/poof.png"));
    // At a point of the window's content.
    auto dropAt = [&](QPoint inWindow) {
        fw::testing::MoveMouse(W(), QPoint(75, 60));
        fw::testing::PressMouse(W(), QPoint(75, 60));
        fw::testing::MoveMouse(W(), QPoint(80, 60), Qt::LeftButton);
        // Turns a window point into preview coordinates by subtracting the preview's Left and Top.
        fw::testing::ReleaseMouse(W(), inWindow - QPoint(preview->Left(), preview->Top()));
    };
    const int width = window.Width(), height = window.Height();
    const struct {
        const char* edge;
        QPoint on;
        QPoint beyond;
    } cases[] = {
        {"right", {width, 60}, {width + 1, 60}},
        {"left", {0, 60}, {-1, 60}},
        {"bottom", {450, height}, {450, height + 1}},
        {"top", {450, 0}, {450, -1}},
    };
    for (const auto& c : cases) {
        draggedOuts = 0;
        dropAt(c.on);
        EXPECT_EQ(draggedOuts, 0) << c.edge;
        dropAt(c.beyond);
        EXPECT_EQ(draggedOuts, 1) << c.edge << ": without the poof frames the drop still drags the item out";
        EXPECT_TRUE(preview->Visible()) << c.edge;
    }
    EXPECT_TRUE(sounds.Names().isEmpty()) << "no frames, no sound";
}

TEST_F(FolderDescriptionTest, ARecordChangedDuringThePoofIsNotDraggedOut) {
    auto dragged = Show(QStringLiteral("Notes"));
    plat::EventSound::Recorder sounds;
    fw::testing::MoveMouse(W(), QPoint(75, 60));
    fw::testing::PressMouse(W(), QPoint(75, 60));
    fw::testing::MoveMouse(W(), QPoint(80, 60), Qt::LeftButton);
    // The window selects another row while the poof plays.
    auto other = std::make_shared<FakeRecord>(QStringLiteral("Other"));
    // Fires 20 ms into the poof that ReleaseMouse plays, replacing the dragged record before the
    // drop ends.
    QTimer::singleShot(20, [&] { preview->SetVeilnest(other); });
    fw::testing::ReleaseMouse(W(), QPoint(-450, 60));
    EXPECT_EQ(draggedOuts, 0);
    EXPECT_TRUE(preview->Visible());
}

// A window's handler that fails on the drop is reported like any other
// event's; the preview still comes back.
TEST_F(FolderDescriptionTest, AFailingDragOutIsReportedAndThePreviewComesBack) {
    Show(QStringLiteral("Notes"));
    plat::EventSound::Recorder sounds;
    // Held in an optional so the override ends right after the drop instead of at the end of the
    // test.
    std::optional<IconOverlay::PoofPicturePathOverride> noFrames(QStringLiteral("/nonexistent/poof.png"));
    // Gathers the reported failures; the handler's exception is reported there instead of leaving
    // ReleaseMouse.
    controlstest::CollectedErrors collected;
    preview->OnDraggedOut = [] { throw fw::NilObjectException(QStringLiteral("the list lost the item")); };
    fw::testing::MoveMouse(W(), QPoint(75, 60));
    fw::testing::PressMouse(W(), QPoint(75, 60));
    fw::testing::MoveMouse(W(), QPoint(80, 60), Qt::LeftButton);
    ASSERT_TRUE(preview->Dragged());
    EXPECT_NO_THROW(fw::testing::ReleaseMouse(W(), QPoint(-450, 60)));
    noFrames.reset();
    EXPECT_EQ(collected.errors.size(), 1u);
    EXPECT_FALSE(preview->Dragged());
    EXPECT_TRUE(preview->Visible());
    EXPECT_EQ(preview->Overlay(), nullptr);
}

// The colour of the icon's middle as the preview shows it.
int IconGrey(const Preview& preview) {
    // (75, 64) lies inside the icon's black square, which spans 14 to 113.
    return Grey(controlstest::GrabControl(preview).pixel(75, 64));
}

TEST_F(FolderDescriptionTest, HideCrossFadesInFourSteps) {
    Show(QStringLiteral("Notes"), true, 2);
    // Timers advance only through clock.Advance, so each step of the cross-fade can be checked in
    // turn.
    fw::testing::ManualClock clock;
    preview->Hide();
    std::vector<int> greys;
    for (int tick = 0; tick < 4; ++tick) {
        clock.Advance(FolderDescription::kAnimationPeriod);
        greys.push_back(IconGrey(*preview));
        if (tick == 1) controlstest::SaveShot(Look(), QStringLiteral("preview-fading"));
        // AnimationComplete is raised only after the fourth step.
        EXPECT_EQ(completions, tick == 3 ? 1 : 0);
    }
    ASSERT_EQ(greys.size(), 4u);
    EXPECT_NEAR(greys[0], 34, 3);   // 13 % white
    EXPECT_NEAR(greys[1], 102, 3);  // 40 %
    EXPECT_NEAR(greys[2], 130, 3);  // 51 %
    EXPECT_NEAR(greys[3], 130, 3);  // the dimmed icon
    EXPECT_FALSE(preview->Animating());
    // Once finished, the timer is gone and the frame is back to 0; another 400 ms raises nothing
    // more.
    EXPECT_EQ(preview->Frame(), 0);
    clock.Advance(400);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(preview->Info(), "2 Items") << "every step draws the texts too";
}

// Animation steps and text styles redraw what was read; a slow disk can't
// hold up the cross-fade or the hover underline.
TEST_F(FolderDescriptionTest, OnlyAssigningOrUpdatingReadsTheRecord) {
    auto record = Show(QStringLiteral("Notes"), true, 2);
    // SetVeilnest reads the record; after the counter is reset, animation steps and style changes
    // must not read it.
    EXPECT_GT(record->reads, 0);
    record->reads = 0;
    record->title = QStringLiteral("Renamed");
    record->count = 5;
    fw::testing::ManualClock clock;
    preview->Hide();
    clock.Advance(4 * FolderDescription::kAnimationPeriod);
    preview->SetTextUnderline(true);
    preview->SetTextUnderline(false);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(record->reads, 0);
    // The old title and count remain because nothing reread the changed record.
    EXPECT_EQ(preview->Name1, "Notes");
    EXPECT_EQ(preview->Info(), "2 Items");

    record->visible = false;
    // Update rereads the record, bringing in the new title and count.
    preview->Update();
    EXPECT_GT(record->reads, 0);
    EXPECT_EQ(preview->Name1, "Renamed");
    EXPECT_EQ(preview->Info(), "5 Items");
}

// The window redraws the texts (the hover underline) after a cross-fade:
// the icon stays the one the cross-fade ended with.
TEST_F(FolderDescriptionTest, ATextStyleRedrawAfterAHideOrShowKeepsItsIcon) {
    Show(QStringLiteral("Notes"));
    fw::testing::ManualClock clock;
    preview->Hide();
    clock.Advance(4 * FolderDescription::kAnimationPeriod);
    // The cross-fade ended on the dimmed icon, grey about 130; style redraws must keep that icon.
    ASSERT_NEAR(IconGrey(*preview), 130, 3);
    for (bool underline : {true, false}) {
        preview->SetTextUnderline(underline);
        EXPECT_NEAR(IconGrey(*preview), 130, 3) << "still the dimmed icon, underline " << underline;
    }
    preview->Show();
    clock.Advance(4 * FolderDescription::kAnimationPeriod);
    ASSERT_LT(IconGrey(*preview), 5);
    preview->SetTextBold(true);
    EXPECT_LT(IconGrey(*preview), 5) << "the normal icon again";
}

TEST_F(FolderDescriptionTest, ShowDuringAHideGoesOnFromTheStepReached) {
    auto record = Show(QStringLiteral("Notes"));
    fw::testing::ManualClock clock;
    preview->Hide();
    // One 80 ms step of Hide gives grey 34; after Show the next three steps give 102, then 34,
    // then the normal black icon, and completion is raised once.
    clock.Advance(80);
    EXPECT_NEAR(IconGrey(*preview), 34, 3);
    preview->Show();
    clock.Advance(80);
    EXPECT_NEAR(IconGrey(*preview), 102, 3);
    clock.Advance(80);
    EXPECT_NEAR(IconGrey(*preview), 34, 3);
    clock.Advance(80);
    EXPECT_LT(IconGrey(*preview), 5) << "the normal icon";
    clock.Advance(400);
    EXPECT_EQ(completions, 1);

    // Without a record nothing starts.
    preview->SetVeilnest(nullptr);
    // With no record, Hide starts no timer.
    preview->Hide();
    EXPECT_FALSE(preview->Animating());
}

// A step that can't be drawn is reported once and ends the cross-fade: the
// timer must not raise the same failure every 80 ms.
TEST_F(FolderDescriptionTest, AStepThatCantBeDrawnIsReportedOnceAndEndsTheAnimation) {
    auto record = Show(QStringLiteral("Notes"));
    fw::testing::ManualClock clock;
    controlstest::CollectedErrors collected;
    // Without an icon, the first step fails; the failure is reported once, the timer stops, and
    // AnimationComplete is never raised.
    record->FolderXImage = nullptr;  // no icon to wash
    preview->Hide();
    clock.Advance(FolderDescription::kAnimationPeriod);
    EXPECT_EQ(collected.errors.size(), 1u);
    EXPECT_FALSE(preview->Animating());
    EXPECT_EQ(preview->Frame(), 0);
    clock.Advance(10 * FolderDescription::kAnimationPeriod);
    EXPECT_EQ(collected.errors.size(), 1u);
    EXPECT_EQ(completions, 0);
}

TEST_F(FolderDescriptionTest, AnotherRecordEndsARunningAnimation) {
    Show(QStringLiteral("Notes"));
    fw::testing::ManualClock clock;
    preview->Hide();
    // 160 ms is two steps into the hide; assigning another record stops the fade without raising
    // completion.
    clock.Advance(160);
    auto next = Show(QStringLiteral("Letters"));
    EXPECT_FALSE(preview->Animating());
    EXPECT_EQ(preview->Frame(), 0);
    clock.Advance(400);
    EXPECT_EQ(completions, 0);
    EXPECT_LT(IconGrey(*preview), 5) << "the new visible item keeps its normal icon";

    // A record cleared in the middle of a Show also leaves no timer running.
    preview->Show();
    clock.Advance(80);
    preview->SetVeilnest(nullptr);
    EXPECT_FALSE(preview->Animating()) << "no record, no animation left running";
}

TEST_F(FolderDescriptionTest, ARealFolderLooksFinished) {
    testsupport::ScratchFolder scratch;
    const QString path = scratch.FilePath(QStringLiteral("Holiday photographs and travel notes"));
    ASSERT_TRUE(QDir().mkpath(path));
    // mkpath creates all three entries as folders, so the real record counts "3 Items".
    for (const char* name : {"a.txt", "b.txt", "c"}) QDir(path).mkpath(QString::fromUtf8(name));
    auto record = std::make_shared<Veilnest>(fw::FolderItem::FromPath(path));
    // The icon is loaded from the disk before the record is assigned to the preview.
    record->SetFolderIcon();
    preview->SetVeilnest(record);
    EXPECT_EQ(preview->Info(), "3 Items");
    controlstest::SaveShot(Look(), QStringLiteral("preview-real-folder"));
}

}  // namespace
