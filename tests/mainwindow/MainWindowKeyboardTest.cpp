// The main window without a mouse: Tab reaches every button, in the order
// they stand, each showing a focus ring; Space, Return or Enter press them;
// the list takes Delete as Backspace and Space for its rows' buttons. Every
// step here is a key event.
#include "support/DesktopKeys.h"
#include "support/MainWindowFixture.h"

#include "mainwindow/MainWindowTexts.h"
#include "model/AEFinder.h"
#include "support/FileSystemTestSupport.h"
#include "support/ReaderTestSupport.h"
#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

std::string Joined(const QStringList& names) { return names.join(QLatin1Char(' ')).toStdString(); }

class MainWindowKeyboardTest : public MainWindowTest {
protected:
    // The name of the control with the focus, or what has it instead.
    QString Focused() const {
        if (fw::Control* control = window->FocusControl()) return control->Name();
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr ? QString::fromLatin1(focus->metaObject()->className()) : QStringLiteral("<none>");
    }
    // A key pressed where the focus is, as the keyboard sends it.
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString()) {
        fw::testing::PressKey(nullptr, key, modifiers, text);
    }
    static void Space() { Key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")); }
    // Tab until the named control has the focus; false when it never comes.
    bool TabTo(const char* name) {
        for (int i = 0; i < 12 && Focused() != QLatin1String(name); ++i) Key(Qt::Key_Tab);
        return Focused() == QLatin1String(name);
    }
    // The desktop gives the window the focus back once a dialog has closed
    // (the offscreen one needs to be asked).
    void BackInFront() {
        window->Widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window->Widget(), 60000));
    }
    // Pixels the control draws in the desktop's highlight colour.
    static int RingPixels(const fw::Control& control) { return HighlightPixels(control.Widget()->grab().toImage()); }
};

}  // namespace

// From the list Tab goes through what stands under it, left to right, then
// through the item's switch and info triangle, and round again; Shift+Tab
// goes back. Each button the program draws shows a ring while it has the
// keyboard, and tells a screen reader it has the focus.
TEST_F(MainWindowKeyboardTest, TabReachesEveryButtonInTurnAndShowsItsFocusRing) {
    AddItem(QStringLiteral("Letters"));
    AddItem(QStringLiteral("Kept"), true, true);
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    EXPECT_EQ(Focused().toStdString(), "FoldersList") << "the window opens with the focus on the list";

    const QStringList order{"AddButton",  "RemoveButton", "RequirePasswordcheckbox",
                            "SwitchButton", "InfoTriangle", "FoldersList"};
    const std::vector<const fw::Control*> drawn{&AddButton(), &RemoveButton(), &SwitchButton(), &InfoTriangle()};
    std::vector<int> unfocused;
    for (const fw::Control* control : drawn) unfocused.push_back(RingPixels(*control));

    QStringList reached;
    for (int i = 0; i < order.size(); ++i) {
        Key(Qt::Key_Tab);
        reached << Focused();
        for (std::size_t c = 0; c < drawn.size(); ++c) {
            const fw::Control& control = *drawn[c];
            const bool focused = control.Name() == Focused();
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(control.Widget());
            ASSERT_NE(node, nullptr);
            EXPECT_TRUE(node->state().focusable) << control.Name().toStdString();
            EXPECT_EQ(bool(node->state().focused), focused) << control.Name().toStdString();
            if (focused) {
                EXPECT_GT(RingPixels(control), unfocused[c] + 15) << "a ring round " << control.Name().toStdString();
            } else {
                EXPECT_EQ(RingPixels(control), unfocused[c]) << control.Name().toStdString();
            }
        }
        if (reached.back() == "AddButton" || reached.back() == "InfoTriangle") {
            if (const QString path = testsupport::ShotPath(QStringLiteral("main-window-focus-%1.png").arg(reached.back()));
                !path.isEmpty()) {
                Grab(window->Widget()).save(path);
            }
        }
    }
    EXPECT_EQ(Joined(reached), Joined(order));

    QStringList back;
    for (int i = 0; i < order.size(); ++i) {
        Key(Qt::Key_Backtab, Qt::ShiftModifier);
        back << Focused();
    }
    EXPECT_EQ(Joined(back), "InfoTriangle SwitchButton RequirePasswordcheckbox RemoveButton AddButton FoldersList");

    // Another window in front and back again: the focus and its ring are
    // where they were, also on the triangle, which the window disables while
    // it is in the background.
    for (const char* name : {"AddButton", "InfoTriangle"}) {
        ASSERT_TRUE(TabTo(name));
        auto other = std::make_shared<RecordingMenuWindow>(QStringLiteral("Other"));
        ASSERT_NO_FATAL_FAILURE(ShowActive(*other));
        other->Close();
        ASSERT_NO_FATAL_FAILURE(BackInFront());
        EXPECT_EQ(Focused().toStdString(), name);
        EXPECT_TRUE(window->FocusControl() != nullptr && window->FocusControl()->KeyboardFocused()) << name;
    }

    // While a long count shows its progress, its cancel button comes next.
    Probe::ShowInfoControls(*window, true);
    const int plainCancel = RingPixels(CancelCalcButton());
    ASSERT_TRUE(TabTo("InfoTriangle"));
    Key(Qt::Key_Tab);
    EXPECT_EQ(Focused().toStdString(), "CancelCalcButton");
    EXPECT_GT(RingPixels(CancelCalcButton()), plainCancel + 15);
    Key(Qt::Key_Tab);
    EXPECT_EQ(Focused().toStdString(), "FoldersList");
}

// The list shows the keyboard's focus round its frame, as the buttons do
// round themselves: once Tab or Shift+Tab brings it there, also while the
// list is empty; not for the focus the window gives it as it opens, nor for
// a click.
TEST_F(MainWindowKeyboardTest, TheListShowsAFocusRingWhenTheKeyboardBringsItTheFocusAlsoEmpty) {
    AddItem(QStringLiteral("Letters"));
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    const auto ring = [&] { return EdgeHighlightPixels(Grab(FoldersList().Widget()), 2); };
    const int band = 4 * (FoldersList().Width() + FoldersList().Height());
    ASSERT_EQ(Focused().toStdString(), "FoldersList");
    EXPECT_EQ(ring(), 0) << "the focus the window gives as it opens";

    ASSERT_TRUE(TabTo("AddButton"));
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(Focused().toStdString(), "FoldersList");
    EXPECT_GT(ring(), band * 9 / 10);
    if (const QString path = testsupport::ShotPath(QStringLiteral("main-window-focus-FoldersList.png"));
        !path.isEmpty()) {
        Grab(window->Widget()).save(path);
    }
    Key(Qt::Key_Tab);
    EXPECT_EQ(ring(), 0);
    fw::testing::Click(FoldersList().Viewport(), FoldersList().CellBounds(0, 0).center());
    ASSERT_EQ(Focused().toStdString(), "FoldersList");
    EXPECT_EQ(ring(), 0) << "the focus a click gives";

    ASSERT_TRUE(TabTo("RemoveButton"));
    Space();
    ASSERT_EQ(FoldersList().ListCount(), 0);
    ASSERT_TRUE(TabTo("FoldersList"));
    EXPECT_GT(ring(), band * 9 / 10) << "round the empty list";
}

// Held down, Space turns the item's switch once: the item is hidden on disk
// once, not hidden, shown and hidden again with each repeat of the key,
// however the keyboard reports the repeats; the next hold shows it once.
TEST_F(MainWindowKeyboardTest, SpaceHeldOnTheSwitchHidesTheItemOnce) {
    using Repeats = testsupport::HeldKey::Repeats;
    AddItem(QStringLiteral("Letters"));
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    ASSERT_TRUE(SwitchButton().Value());
    ASSERT_TRUE(TabTo("SwitchButton"));
    fstest::ListRenames renames(scratch.Path());
    ASSERT_TRUE(renames.Usable());
    const struct {
        Repeats how;
        bool visible;
        const char* renamed;
    } holds[] = {{Repeats::Marked, false, ".Letters"},
                 {Repeats::Marked, true, "Letters"},
                 {Repeats::AsFreshPresses, false, ".Letters"},
                 {Repeats::AsFreshPresses, true, "Letters"}};
    for (const auto& hold : holds) {
        SCOPED_TRACE(hold.renamed);
        testsupport::HeldKey space(Qt::Key_Space, QStringLiteral(" "));
        space.Press();
        space.Repeat(30, hold.how);
        space.Release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return SwitchButton().Value() == hold.visible; }, 60000));
        QApplication::processEvents();
        EXPECT_EQ(Joined(renames.Take()), hold.renamed) << "one change on disk per hold";
        EXPECT_EQ(app->sf.front()->FolderVisible(), hold.visible);
        EXPECT_TRUE(QFileInfo::exists(scratch.FilePath(QString::fromLatin1(hold.renamed))));
    }
}

// Space, Return and Enter press the focused button: "+" opens the add dialog
// (in the home folder), the triangle closes and opens the item info, "-"
// removes the selected item; a key held down presses once.
TEST_F(MainWindowKeyboardTest, SpaceReturnOrEnterPressTheFocusedButton) {
    AddItem(QStringLiteral("Letters"));
    AddItem(QStringLiteral("Notes"));
    ASSERT_NO_FATAL_FAILURE(OpenWindow());

    ASSERT_TRUE(TabTo("AddButton"));
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        QString opened;
        fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal.widget);
            ASSERT_NE(dialog, nullptr);
            opened = dialog->directory().absolutePath();
            EXPECT_TRUE(modal.Click(QStringLiteral("Cancel")));
        });
        const int before = fw::testing::ModalCount();
        Key(key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return fw::testing::ModalCount() == before + 1 && window->cfm == nullptr; },
                                    60000))
            << key;
        EXPECT_EQ(opened.toStdString(), QDir::homePath().toStdString()) << key;
        ASSERT_NO_FATAL_FAILURE(BackInFront());
        EXPECT_EQ(Focused().toStdString(), "AddButton") << "the focus comes back to \"+\"";
        EXPECT_TRUE(AddButton().KeyboardFocused()) << "with its ring";
    }

    ASSERT_TRUE(TabTo("InfoTriangle"));
    ASSERT_TRUE(InfoTriangle().Value());
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_FALSE(InfoTriangle().Value());
    EXPECT_FALSE(InfoGroup().Visible());
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(QApplication::focusWidget(), &held);
    EXPECT_FALSE(InfoTriangle().Value()) << "a key held down turns it once";
    Space();
    EXPECT_TRUE(InfoTriangle().Value());
    EXPECT_TRUE(InfoGroup().Visible());

    FoldersList().SetListIndex(1);
    ASSERT_TRUE(TabTo("RemoveButton"));
    Key(Qt::Key_Enter, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_EQ(FoldersList().ListCount(), 1);
    EXPECT_EQ(FoldersList().Cell(0, 0), "Letters");
    QApplication::sendEvent(QApplication::focusWidget(), &held);
    EXPECT_EQ(FoldersList().ListCount(), 1) << "a key held down removes once";
    Space();
    EXPECT_EQ(FoldersList().ListCount(), 0);
    EXPECT_FALSE(RemoveButton().Enabled());

    // With the list empty the item's controls are gone and "-" is off: the
    // focus it had goes on, and Tab passes them by.
    EXPECT_EQ(Focused().toStdString(), "RequirePasswordcheckbox");
    QStringList reached;
    for (int i = 0; i < 3; ++i) {
        Key(Qt::Key_Tab);
        reached << Focused();
    }
    EXPECT_EQ(Joined(reached), "FoldersList AddButton RequirePasswordcheckbox");
}

// In the list, Delete removes the selected item as Backspace does, asking
// what Backspace asks; Space reveals the selected row's item, as its Reveal
// button does, and a hidden row, which has no such button, reveals nothing.
TEST_F(MainWindowKeyboardTest, DeleteRemovesAndSpaceRevealsTheSelectedRow) {
    AddItem(QStringLiteral("Letters"));
    AddItem(QStringLiteral("Kept"), true, true);
    AddItem(QStringLiteral("Notes"));
    std::vector<QString> revealed;
    const AEFinder::SendHookOverride sendHook([&](const AEFinder::AppleEvent& event) {
        if (event.eventID == "slct" && event.directObject) revealed.push_back(event.directObject->Name());
        return true;
    });
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    ASSERT_EQ(Focused().toStdString(), "FoldersList");

    Key(Qt::Key_Home);
    Space();
    EXPECT_EQ(revealed, std::vector<QString>{"Letters"});
    Key(Qt::Key_Down);
    ASSERT_EQ(FoldersList().ListIndex(), 1);
    Space();
    EXPECT_EQ(revealed.size(), 1u) << "a hidden row has no Reveal button";

    QString asked;
    fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
        asked = modal.Texts().join(QLatin1Char('|'));
        modal.Click(QStringLiteral("OK"));
    });
    Key(Qt::Key_Delete);
    EXPECT_TRUE(asked.contains(MainWindowTexts::KRemoveHiddenFolderAlert())) << asked.toStdString();
    EXPECT_EQ(FoldersList().ListCount(), 3);
    ASSERT_NO_FATAL_FAILURE(BackInFront());
    ASSERT_EQ(Focused().toStdString(), "FoldersList");

    Key(Qt::Key_Down);
    Key(Qt::Key_Delete);
    ASSERT_EQ(FoldersList().ListCount(), 2);
    EXPECT_EQ(app->sf.size(), 2u);
    EXPECT_EQ(FoldersList().Cell(FoldersList().ListCount() - 1, 0), "Kept");
}

// Delete on a hidden item that has gone from the disk asks before forgetting
// it, and the question opens on "Cancel", the safe answer and the default
// button, its focus ring showing: Space pressed at once keeps the item, listed
// and in the saved catalog as it was.
TEST_F(MainWindowKeyboardTest, TheRemovalOfAMissingItemAsksWithTheFocusOnCancelAndSpaceKeepsIt) {
    AddItem(QStringLiteral("Letters"));
    AddItem(QStringLiteral("Kept"), true, true);
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    Probe::Saveit(*window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Probe::Save(*window) == nullptr; }, 60000));
    const auto saved = [] {
        QFile file(FoldersManagement::GetFolderInfoCatalog()->NativePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = saved();
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(QDir(scratch.FilePath(QStringLiteral(".Kept"))).removeRecursively());
    ASSERT_EQ(Focused().toStdString(), "FoldersList");
    Key(Qt::Key_Down);
    ASSERT_EQ(FoldersList().ListIndex(), 1);
    ASSERT_TRUE(Probe::Current(*window)->FolderMissing);

    QString asked;
    QString focused;
    int ring = -1;
    fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(modal.widget, 60000));
        asked = modal.Texts().join(QLatin1Char('|'));
        auto* focus = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        ASSERT_NE(focus, nullptr);
        focused = focus->text();
        const QImage atOpen = Grab(focus);
        Space();
        EXPECT_FALSE(modal.widget->isVisible()) << "Space answered nothing";
        // The same button without the focus: what changed is its ring.
        focus->clearFocus();
        ring = PixelsChangedVisibly(atOpen, Grab(focus));
    });
    Key(Qt::Key_Delete);
    EXPECT_TRUE(asked.contains(MainWindowTexts::KRemoveMissingFolderAlert())) << asked.toStdString();
    EXPECT_EQ(focused.toStdString(), "Cancel");
    EXPECT_GT(ring, 100) << "no focus ring shows on the button Space presses";
    ASSERT_EQ(FoldersList().ListCount(), 2) << "Space removed the item";
    EXPECT_EQ(FoldersList().Cell(1, 0), "Kept");
    EXPECT_EQ(app->sf.size(), 2u);
    EXPECT_EQ(Probe::Save(*window), nullptr);
    EXPECT_EQ(saved(), before) << "the saved catalog changed";
}

// A key held down in the list acts once, however the keyboard reports its
// repeats and whether or not a screen reader listens: Delete and Backspace
// remove the selected item alone, and the list saved is the rest; Return
// opens the selected item and Space reveals it once. A key that moves (Down,
// Page Down) goes on moving the selection: held, Page Down goes past where
// one press takes it, however many rows the list shows (it holds more than
// it shows). A letter held while a name is typed repeats in the name, as in
// a field.
TEST_F(MainWindowKeyboardTest, AKeyHeldInTheListActsOnceUnlessItMovesOrTypesAName) {
    QStringList names;
    for (int i = 0; i < 40; ++i) names << QStringLiteral("Item %1").arg(i);
    names << QStringLiteral("Xa") << QStringLiteral("Xxxxx");
    const auto without = [&](const QStringList& gone) {
        QStringList rest = names;
        for (const QString& name : gone) rest.removeOne(name);
        return Joined(rest) + " | saved: " + Joined(rest);
    };
    QStringList requests;
    const AEFinder::SendHookOverride sendHook([&](const AEFinder::AppleEvent& event) {
        if (event.directObject && (event.eventID == "odoc" || event.eventID == "slct"))
            requests << QString::fromLatin1(event.eventID) + QLatin1Char(' ') + event.directObject->Name();
        return true;
    });
    const auto rowsAndSaved = [&] {
        QStringList rows;
        for (int row = 0; row < FoldersList().ListCount(); ++row) rows << FoldersList().Cell(row, 0);
        EXPECT_TRUE(QTest::qWaitFor([] { return fw::testing::RunningThreadCount() == 0; }, 60000));
        return Joined(rows) + " | saved: " + Joined(testsupport::SavedTitles());
    };
    const auto asked = [&] { return Joined(std::exchange(requests, {})); };
    const auto selected = [&] {
        // A name typed is looked for once typing has paused.
        EXPECT_TRUE(QTest::qWaitFor([&] { return FoldersList().KeyTyped.isEmpty(); }, 60000));
        return FoldersList().Cell(FoldersList().ListIndex(), 0).toStdString();
    };
    const struct {
        const char* name;
        Qt::Key key;
        QString text;
        int row;  // selected before the key goes down
        int repeats;
        std::function<std::string()> seen;
        std::function<std::string()> expected;  // asked before the key goes down
    } cases[] = {
        {"Delete", Qt::Key_Delete, QString(QChar(127)), 2, 20, rowsAndSaved, [&] { return without({"Item 2"}); }},
        {"Backspace", Qt::Key_Backspace, QStringLiteral("\b"), 2, 20, rowsAndSaved,
         [&] { return without({"Item 2", "Item 3"}); }},
        {"Return", Qt::Key_Return, QStringLiteral("\r"), 1, 20, asked, [] { return std::string("odoc Item 1"); }},
        {"Space", Qt::Key_Space, QStringLiteral(" "), 1, 20, asked, [] { return std::string("slct Item 1"); }},
        {"Down", Qt::Key_Down, QString(), 0, 4, selected, [] { return std::string("Item 7"); }},
        // Five pages down, as far as the list goes: each one press takes.
        {"Page Down", Qt::Key_PageDown, QString(), 0, 4, selected,
         [&] {
             testsupport::HeldKey once(Qt::Key_PageDown);
             once.Press();
             once.Release();
             testsupport::ListeningReader::HandOn();
             const int page = FoldersList().ListIndex();
             const int last = FoldersList().ListCount() - 1;
             EXPECT_LT(page, last) << "the list shows every row it holds";
             FoldersList().SetListIndex(0);
             return FoldersList().Cell(std::min(5 * page, last), 0).toStdString();
         }},
        {"a letter of a name", Qt::Key_X, QStringLiteral("x"), 0, 4, selected, [] { return std::string("Xxxxx"); }},
    };
    for (const testsupport::Hold& hold : testsupport::HoldsWithAndWithoutAReader()) {
        SCOPED_TRACE(hold.Describe());
        fw::testing::ForgetKeys();  // each way starts as a program just started
        if (window != nullptr) CloseWindow();
        app->sf.clear();
        for (const QString& name : names) AddItem(name);
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        ASSERT_EQ(Focused().toStdString(), "FoldersList");
        std::optional<testsupport::ListeningReader> reader;
        if (hold.listening) reader.emplace();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            FoldersList().SetListIndex(c.row);
            const std::string expected = c.expected();
            requests.clear();
            testsupport::HeldKey held(c.key, c.text);
            held.Press();
            held.Repeat(c.repeats, hold.repeats);
            held.Release();
            testsupport::ListeningReader::HandOn();
            EXPECT_EQ(c.seen(), expected);
        }
        if (reader) {
            EXPECT_GT(reader->Heard(), 0) << "the reader heard no key";
        }
    }
}
