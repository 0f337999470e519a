// What a screen reader finds in the main window and the preferences: every
// control it can focus or use has a name, the program's own controls say
// what they are, what they hold and what state they are in, and what a
// reader does with them acts only where a click could.
#include "support/MainWindowFixture.h"

#include "app/AboutBox.h"
#include "app/Locales.h"
#include "framework/ui/Accessible.h"
#include "mainwindow/MainWindowTexts.h"
#include "model/AEFinder.h"
#include "prefswindow/PrefButton.h"
#include "prefswindow/PrefBackground.h"
#include "prefswindow/PrefsWindow.h"
#include "prefswindow/PrefsWindowTexts.h"

#include <QAccessible>

#include <QImage>

#include <functional>
#include <string>
#include <vector>

namespace {

QAccessibleInterface* Of(const fw::Control& control) { return QAccessible::queryAccessibleInterface(control.Widget()); }

QString NameOf(QAccessibleInterface* node) { return node != nullptr ? node->text(QAccessible::Name) : QString(); }

// The whole text a reader reads of a node; "<none>" when it offers no text.
QString TextOf(QAccessibleInterface* node) {
    QAccessibleTextInterface* text = node != nullptr ? node->textInterface() : nullptr;
    return text != nullptr ? text->text(0, text->characterCount()) : QStringLiteral("<none>");
}

bool Offers(QAccessibleInterface* node, const QString& action) {
    QAccessibleActionInterface* actions = node != nullptr ? node->actionInterface() : nullptr;
    return actions != nullptr && actions->actionNames().contains(action);
}

void Do(QAccessibleInterface* node, const QString& action) {
    ASSERT_TRUE(Offers(node, action)) << NameOf(node).toStdString();
    node->actionInterface()->doAction(action);
}

// The nodes a reader can move to or use (focusable, offering an action, or
// holding a value it can step, as a scroll bar) that have no name, each by
// its path from the root.
QStringList NamelessUsableNodes(QAccessibleInterface* node, const QString& path = QString()) {
    QStringList found;
    if (node == nullptr) return found;
    const QString name = NameOf(node);
    const QString here = path + QLatin1Char('/') + QString::number(node->role(), 16) + QLatin1Char(':') + name;
    QAccessibleActionInterface* actions = node->actionInterface();
    const bool usable = node->state().focusable || (actions != nullptr && !actions->actionNames().isEmpty()) ||
                        node->valueInterface() != nullptr;
    if (usable && name.trimmed().isEmpty()) found << here;
    for (int i = 0; i < node->childCount(); ++i) found << NamelessUsableNodes(node->child(i), here);
    return found;
}

// While one lives, assistive technology counts as listening, and what the
// program tells it is kept.
class HeardEvents {
public:
    struct Heard {
        QAccessible::Event type;
        QAccessible::Role role;
        QString name;
        QAccessible::State changed;
        QAccessible::Id id;
    };

    HeardEvents() : mHook([](QAccessibleEvent& event) { Record(&event); }) { heard().clear(); }
    HeardEvents(const HeardEvents&) = delete;
    HeardEvents& operator=(const HeardEvents&) = delete;

    static std::vector<Heard>& heard() {
        static std::vector<Heard> events;
        return events;
    }
    // How many events of that type came about the node of that role and name.
    static int Count(QAccessible::Event type, QAccessible::Role role, const QString& name) {
        int n = 0;
        for (const Heard& h : heard()) n += h.type == type && h.role == role && h.name == name ? 1 : 0;
        return n;
    }

private:
    static void Record(QAccessibleEvent* event) {
        QAccessibleInterface* node = event->accessibleInterface();
        Heard h{event->type(), node != nullptr ? node->role() : QAccessible::NoRole, NameOf(node), {},
                node != nullptr ? QAccessible::uniqueId(node) : 0};
        if (event->type() == QAccessible::StateChanged) {
            h.changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
        }
        heard().push_back(h);
    }

    fw::AccessibilityHeardOverride mHook;
};

class AccessibilityTest : public MainWindowTest {
protected:
    // A folder holding one file, a visible file and a hidden folder; the
    // first is selected.
    void OpenWithItems() {
        AddItem(QStringLiteral("Projects"));
        QFile inside(scratch.FilePath(QStringLiteral("Projects/plan.txt")));
        ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
        inside.close();
        AddItem(QStringLiteral("notes.txt"), false);
        AddItem(QStringLiteral("Secret"), true, true);
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        ASSERT_EQ(FoldersList().ListIndex(), 0);
    }

    QAccessibleInterface* Row(int row) const { return Of(FoldersList())->child(row); }

    void ClickRow(int row) {
        const QRect cell = FoldersList().CellBounds(row, 0);
        fw::testing::Click(FoldersList().Viewport(), cell.center());
    }
};

}  // namespace

TEST_F(AccessibilityTest, EveryControlAReaderCanReachOrUseInBothWindowsHasAName) {
    ASSERT_NO_FATAL_FAILURE(OpenWithItems());
    QAccessibleInterface* top = QAccessible::queryAccessibleInterface(window->Widget());
    EXPECT_EQ(top->role(), QAccessible::Window);
    EXPECT_EQ(NameOf(top), MainWindowTexts::kTitle());
    EXPECT_EQ(NamelessUsableNodes(top), QStringList());

    // Both panes of the preferences are walked: the hidden one's controls
    // are in the tree too.
    app->ShowPrefs(0);
    ASSERT_NE(app->PrefsWin(), nullptr);
    EXPECT_EQ(NamelessUsableNodes(QAccessible::queryAccessibleInterface(app->PrefsWin()->Widget())), QStringList());
}

TEST_F(AccessibilityTest, TheListNamesItsRowsByTheirItemsAndTellsWhichIsSelected) {
    ASSERT_NO_FATAL_FAILURE(OpenWithItems());
    HeardEvents events;
    QAccessibleInterface* list = Of(FoldersList());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(NameOf(list), MainWindowTexts::kFoldersListHeadingFolder());
    ASSERT_EQ(list->childCount(), 3);
    const struct {
        const char* name;
        const char* status;
        bool selected;
        int buttons;
    } rows[] = {{"Projects", "Visible", true, 1}, {"notes.txt", "Visible", false, 1}, {"Secret", "Invisible", false, 0}};
    for (int row = 0; row < 3; ++row) {
        QAccessibleInterface* item = Row(row);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::ListItem) << row;
        EXPECT_EQ(NameOf(item), rows[row].name);
        EXPECT_EQ(item->text(QAccessible::Description), rows[row].status) << row;
        EXPECT_TRUE(item->state().selectable) << row;
        EXPECT_EQ(item->state().selected, rows[row].selected) << row;
        EXPECT_EQ(item->parent(), list) << row;
        EXPECT_EQ(list->indexOfChild(item), row);
        EXPECT_TRUE(list->rect().contains(item->rect())) << row;
        // The Reveal button of a visible item's row, named by the command it stands for.
        ASSERT_EQ(item->childCount(), rows[row].buttons) << row;
        if (rows[row].buttons == 0) continue;
        QAccessibleInterface* button = item->child(0);
        EXPECT_EQ(button->role(), QAccessible::PushButton) << row;
        EXPECT_EQ(NameOf(button), Locales::kMENUFileReveal()) << row;
        EXPECT_TRUE(item->rect().contains(button->rect())) << row;
        EXPECT_EQ(button->parent(), item) << row;
    }

    // A click selects another row: the reader is told, and the states follow.
    ClickRow(2);
    ASSERT_EQ(FoldersList().ListIndex(), 2);
    EXPECT_TRUE(Row(2)->state().selected);
    EXPECT_FALSE(Row(0)->state().selected);
    EXPECT_EQ(HeardEvents::Count(QAccessible::Selection, QAccessible::ListItem, QStringLiteral("Secret")), 1);
    EXPECT_EQ(HeardEvents::Count(QAccessible::SelectionRemove, QAccessible::ListItem, QStringLiteral("Projects")), 1);

    // A reader selects a row as a click does (its Press opens it).
    Do(Row(1), QAccessibleActionInterface::setFocusAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return FoldersList().ListIndex() == 1; }, 60000));
    EXPECT_TRUE(Row(1)->state().selected);
    EXPECT_FALSE(Row(2)->state().selected);
    EXPECT_EQ(Probe::Current(*window)->FolderTitle(), "notes.txt");
}

TEST_F(AccessibilityTest, ARowsRevealButtonIsPressedAsAClickDoesAndLeavesTheSelection) {
    std::vector<QString> revealed;
    const AEFinder::SendHookOverride sendHook([&](const AEFinder::AppleEvent& event) {
        if (event.eventID == "mvis" && event.directObject) revealed.push_back(event.directObject->Name());
        return true;
    });
    ASSERT_NO_FATAL_FAILURE(OpenWithItems());
    Do(Row(1)->child(0), QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !revealed.empty(); }, 60000));
    EXPECT_EQ(revealed, std::vector<QString>{QStringLiteral("notes.txt")});
    EXPECT_EQ(FoldersList().ListIndex(), 0);
}

// The list tells a reader which row has the focus only while the list has
// it: with the focus on a button, a row selected meanwhile is told as
// selected, never as focused.
TEST_F(AccessibilityTest, WhileAButtonHasTheFocusNoRowIsToldToHaveIt) {
    AddItem(QStringLiteral("Alpha"));
    AddItem(QStringLiteral("Bravo"));
    AddItem(QStringLiteral("Charlie"));
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    HeardEvents events;
    QAccessibleInterface* list = Of(FoldersList());
    ASSERT_TRUE(FoldersList().HasFocus());
    fw::testing::PressKey(nullptr, Qt::Key_Down);
    ASSERT_EQ(FoldersList().ListIndex(), 1);
    EXPECT_EQ(HeardEvents::Count(QAccessible::Focus, QAccessible::ListItem, QStringLiteral("Bravo")), 1)
        << "the list has the focus: its row is told";
    EXPECT_EQ(list->focusChild(), Row(1));
    EXPECT_TRUE(Row(1)->state().focused);

    // "-" by the keyboard: the item goes, and the row after it is selected.
    fw::testing::PressKey(nullptr, Qt::Key_Tab);
    fw::testing::PressKey(nullptr, Qt::Key_Tab);
    ASSERT_TRUE(RemoveButton().HasFocus());
    HeardEvents::heard().clear();
    fw::testing::PressKey(nullptr, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    ASSERT_EQ(FoldersList().ListCount(), 2);
    const int selected = FoldersList().ListIndex();
    ASSERT_GE(selected, 0);
    const QString name = FoldersList().Cell(selected, 0);
    EXPECT_EQ(HeardEvents::Count(QAccessible::Selection, QAccessible::ListItem, name), 1);
    int rowFocus = 0;
    for (const auto& h : HeardEvents::heard()) rowFocus += h.type == QAccessible::Focus && h.role == QAccessible::ListItem;
    EXPECT_EQ(rowFocus, 0);
    EXPECT_EQ(list->focusChild(), nullptr);
    for (int row = 0; row < list->childCount(); ++row) EXPECT_FALSE(Row(row)->state().focused) << row;
    EXPECT_TRUE(Of(RemoveButton())->state().focused);
}

// A row's object, as a reader holds it, stands for its own item: once a row
// before it is removed it is gone at once, so nothing told about the removal
// names the item that moved into its place by it; the row the reader asks for
// at that index is the item there now, and its Press selects and opens that
// item. Rows added after it leave it standing for its item.
TEST_F(AccessibilityTest, ARowAReaderHoldsNeverStandsForAnotherItemOnceRowsComeOrGo) {
    std::vector<QString> opened;
    const AEFinder::SendHookOverride sendHook([&](const AEFinder::AppleEvent& event) {
        if (event.eventID == "odoc" && event.directObject) opened.push_back(event.directObject->Name());
        return true;
    });
    for (const char* name : {"Alpha", "Bravo", "Charlie", "Delta"}) AddItem(QString::fromLatin1(name));
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    HeardEvents events;
    const QAccessible::Id charlie = QAccessible::uniqueId(Row(2));
    ASSERT_EQ(NameOf(QAccessible::accessibleInterface(charlie)), "Charlie");

    ClickRow(1);
    HeardEvents::heard().clear();
    fw::testing::PressKey(nullptr, Qt::Key_Delete);
    ASSERT_EQ(FoldersList().ListCount(), 3);
    const auto held = [](QAccessible::Id id) { return NameOf(QAccessible::accessibleInterface(id)); };
    EXPECT_EQ(held(charlie), "") << "the object the reader held for Charlie";
    for (const auto& h : HeardEvents::heard()) {
        EXPECT_NE(h.id, charlie) << "told of the object held for Charlie, now " << h.name.toStdString();
    }
    EXPECT_EQ(HeardEvents::Count(QAccessible::SelectionRemove, QAccessible::ListItem, QStringLiteral("Charlie")), 0)
        << "Charlie was never selected";
    QApplication::processEvents();
    EXPECT_EQ(held(charlie), "");

    Do(Row(2), QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.empty(); }, 60000));
    EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("Delta")});
    EXPECT_EQ(FoldersList().ListIndex(), 2);

    const QAccessible::Id alpha = QAccessible::uniqueId(Row(0));
    QList<QUrl> dropped;
    for (const char* name : {"Echo", "Foxtrot"}) {
        ASSERT_TRUE(QDir().mkpath(scratch.FilePath(QString::fromLatin1(name))));
        dropped << QUrl::fromLocalFile(scratch.FilePath(QString::fromLatin1(name)));
    }
    testsupport::Drop(FoldersList().Viewport(), dropped);
    ASSERT_TRUE(QTest::qWaitFor([&] { return FoldersList().ListCount() == 5; }, 60000));
    QApplication::processEvents();
    EXPECT_TRUE(held(alpha).isEmpty() || held(alpha) == "Alpha") << held(alpha).toStdString();
    EXPECT_EQ(NameOf(Row(4)), "Foxtrot");
}

TEST_F(AccessibilityTest, TheSwitchIsACheckBoxNamedVisibleThatFollowsTheItem) {
    ASSERT_NO_FATAL_FAILURE(OpenWithItems());
    HeardEvents events;
    QAccessibleInterface* toggle = Of(SwitchButton());
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->role(), QAccessible::CheckBox);
    EXPECT_EQ(NameOf(toggle), MainWindowTexts::kVisible());
    const auto labels = toggle->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front().first, Of(EmbossedText2()));
    EXPECT_TRUE(toggle->state().checkable);
    EXPECT_TRUE(toggle->state().checked);

    // A click hides the item: the switch says off, and tells the reader so.
    fw::testing::Click(SwitchButton());
    ASSERT_TRUE(QDir(scratch.FilePath(QStringLiteral(".Projects"))).exists());
    EXPECT_FALSE(toggle->state().checked);
    int told = 0;
    for (const auto& h : HeardEvents::heard()) told += h.type == QAccessible::StateChanged && h.changed.checked ? 1 : 0;
    EXPECT_EQ(told, 1);

    // The reader's toggle shows it again, as a click would.
    (void)QTest::qWaitFor([&] { return !SwitchButton().IsSliding(); }, 60000);
    Do(toggle, QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return SwitchButton().Value(); }, 60000));
    EXPECT_TRUE(QDir(scratch.FilePath(QStringLiteral("Projects"))).exists());
    EXPECT_TRUE(toggle->state().checked);

    // Another row: the switch tells that item's state.
    ClickRow(2);
    EXPECT_FALSE(toggle->state().checked);
}

// A reader moves the focus for someone at the keyboard: the switch it
// focuses shows its ring and takes Space, as after Tab. A click turns the
// switch and leaves the focus where it was, with no ring.
TEST_F(AccessibilityTest, TheSwitchAReaderFocusesShowsItsRingAndTakesSpaceAsAfterTab) {
    ASSERT_NO_FATAL_FAILURE(OpenWithItems());
    Switch& toggle = SwitchButton();
    const auto settled = [&] { return QTest::qWaitFor([&] { return !toggle.IsSliding(); }, 60000); };
    fw::testing::Click(toggle);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(QDir(scratch.FilePath(QStringLiteral(".Projects"))).exists());
    EXPECT_FALSE(toggle.HasFocus()) << "a click leaves the focus where it was";
    const QImage clicked = Grab(toggle.Widget());

    Do(Of(toggle), QAccessibleActionInterface::setFocusAction());
    EXPECT_FALSE(toggle.HasFocus()) << "focused inside the reader's request";
    ASSERT_NO_FATAL_FAILURE(RunPosted());
    ASSERT_TRUE(toggle.HasFocus());
    const QImage focused = Grab(toggle.Widget());
    SaveShot(focused, QStringLiteral("switch-reader-focus.png"));
    EXPECT_GT(PixelsChangedVisibly(clicked, focused), 30) << "no ring round the switch";
    fw::testing::PressKey(nullptr, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(toggle.Value());
    EXPECT_TRUE(QDir(scratch.FilePath(QStringLiteral("Projects"))).exists()) << "Space did not show the item";
}

// A row a reader focuses gives the list the focus as the keyboard does: its
// ring shows round the frame, as neither the focus the window gives as it
// opens nor a click on a row shows it.
TEST_F(AccessibilityTest, ARowAReaderFocusesRingsTheListAsTheKeyboardsFocus) {
    ASSERT_NO_FATAL_FAILURE(OpenWithItems());
    const auto ring = [&] { return EdgeHighlightPixels(Grab(FoldersList().Widget()), 2); };
    const int band = 4 * (FoldersList().Width() + FoldersList().Height());
    ASSERT_TRUE(FoldersList().HasFocus());
    EXPECT_EQ(ring(), 0) << "the focus the window gives as it opens";
    ClickRow(2);
    EXPECT_EQ(ring(), 0) << "the focus a click gives";

    Do(Row(1), QAccessibleActionInterface::setFocusAction());
    ASSERT_NO_FATAL_FAILURE(RunPosted());
    ASSERT_EQ(FoldersList().ListIndex(), 1);
    EXPECT_GT(ring(), band * 9 / 10);
}

TEST_F(AccessibilityTest, PictureButtonsSayTheirCommandsAndThePreviewAndTheInfoTableTheirText) {
    ASSERT_NO_FATAL_FAILURE(OpenWithItems());
    const struct {
        PictButton& button;
        QString name;
    } buttons[] = {{AddButton(), MainWindowTexts::kAddItems()},
                   {RemoveButton(), MainWindowTexts::KRemove()},
                   {CancelCalcButton(), Locales::kCancel()}};
    for (const auto& b : buttons) {
        QAccessibleInterface* node = Of(b.button);
        EXPECT_EQ(node->role(), QAccessible::PushButton) << b.name.toStdString();
        EXPECT_EQ(NameOf(node), b.name);
        EXPECT_TRUE(Offers(node, QAccessibleActionInterface::pressAction())) << b.name.toStdString();
    }

    // The preview: the item's title, and its info line as description.
    QAccessibleInterface* preview = Of(foldericon());
    EXPECT_EQ(preview->role(), QAccessible::Graphic);
    EXPECT_EQ(NameOf(preview), "Projects");
    EXPECT_EQ(preview->text(QAccessible::Description), "1 Item");
    EXPECT_EQ(TextOf(preview), "Projects\n1 Item");
    EXPECT_TRUE(Offers(preview, QAccessibleActionInterface::pressAction()));

    // The info table reads as its rows, label and value.
    QAccessibleInterface* table = Of(FolderInfo());
    const QStringList lines = TextOf(table).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.size(), 6) << TextOf(table).toStdString();
    EXPECT_TRUE(lines.contains(MainWindowTexts::kWhere() + QLatin1Char(' ') + scratch.Path())) << TextOf(table).toStdString();
    EXPECT_TRUE(lines.value(0).startsWith(MainWindowTexts::kCreated())) << TextOf(table).toStdString();

    // The triangle is named by the words beside it and says whether the info shows.
    QAccessibleInterface* triangle = Of(InfoTriangle());
    EXPECT_EQ(NameOf(triangle), MainWindowTexts::kHideinfolabel());
    EXPECT_TRUE(triangle->state().expanded);
    Do(triangle, QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !InfoTriangle().Value(); }, 60000));
    EXPECT_EQ(NameOf(triangle), MainWindowTexts::kShowinfolabel());
    EXPECT_TRUE(triangle->state().collapsed);
    EXPECT_FALSE(InfoGroup().Visible());

    // A file has no info line; the reader's press on Remove removes it as a click does.
    ClickRow(1);
    EXPECT_EQ(NameOf(preview), "notes.txt");
    EXPECT_EQ(TextOf(preview), "notes.txt");
    Do(Of(RemoveButton()), QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return FoldersList().ListCount() == 2; }, 60000));
    EXPECT_EQ(NameOf(Row(1)), "Secret");
}

// A reader's action acts only where a click could. With the About window up
// modally over the main window, every control there refuses what a reader
// asks of it: the window does nothing it would show or tell, and the check
// box looks as it did. Once About has closed, the same action does its work,
// so the refusal was the modal window's. Each case on a window of its own,
// its items in a folder of its own: a folder, selected, and a file.
TEST_F(AccessibilityTest, AReadersActionDoesNothingWhileAModalWindowIsUpAndWorksOnceItHasClosed) {
    std::vector<QString> opened;
    std::vector<QString> revealed;
    const AEFinder::SendHookOverride sendHook([&](const AEFinder::AppleEvent& event) {
        if (event.directObject && event.eventID == "odoc") opened.push_back(event.directObject->Name());
        if (event.directObject && event.eventID == "mvis") revealed.push_back(event.directObject->Name());
        return true;
    });
    // What the window did, as its user would learn it; the About window is
    // the first modal window of each case, and not counted.
    const auto outcome = [&] {
        const auto names = [](const std::vector<QString>& list) {
            return QStringList(list.begin(), list.end()).join(QLatin1Char(','));
        };
        return QStringLiteral("row %1 of %2, opened [%3], revealed [%4], dialogs %5, info %6, %7, password %8")
            .arg(FoldersList().ListIndex())
            .arg(FoldersList().ListCount())
            .arg(names(opened), names(revealed))
            .arg(fw::testing::ModalCount() - 1)
            .arg(InfoTriangle().Value() ? QStringLiteral("shown") : QStringLiteral("hidden"),
                 SwitchButton().Value() ? QStringLiteral("visible") : QStringLiteral("invisible"),
                 RequirePasswordcheckbox().Value() ? QStringLiteral("on") : QStringLiteral("off"))
            .toStdString();
    };
    const std::string untouched = "row 0 of 2, opened [], revealed [], dialogs 0, info shown, visible, password off";
    const struct {
        const char* control;
        std::function<QAccessibleInterface*()> node;
        QString action;
        // The dialog the action opens once it works, answered.
        std::function<void(fw::testing::Modal&)> answer;
        // A control whose looks are its state: shown as it was while refused.
        std::function<const fw::Control&()> looks;
        std::string worked;
    } cases[] = {
        {"a row's Press", [&] { return Row(1); }, QAccessibleActionInterface::pressAction(), {}, {},
         "row 1 of 2, opened [note.txt], revealed [], dialogs 0, info shown, visible, password off"},
        {"a row's SetFocus", [&] { return Row(1); }, QAccessibleActionInterface::setFocusAction(), {}, {},
         "row 1 of 2, opened [], revealed [], dialogs 0, info shown, visible, password off"},
        {"+", [&] { return Of(AddButton()); }, QAccessibleActionInterface::pressAction(),
         [](fw::testing::Modal& modal) { modal.widget->close(); }, {},
         "row 0 of 2, opened [], revealed [], dialogs 1, info shown, visible, password off"},
        {"-", [&] { return Of(RemoveButton()); }, QAccessibleActionInterface::pressAction(), {}, {},
         "row 0 of 1, opened [], revealed [], dialogs 0, info shown, visible, password off"},
        {"a row's Reveal button", [&] { return Row(1)->child(0); }, QAccessibleActionInterface::pressAction(), {}, {},
         "row 0 of 2, opened [], revealed [note.txt], dialogs 0, info shown, visible, password off"},
        {"the disclosure triangle", [&] { return Of(InfoTriangle()); }, QAccessibleActionInterface::pressAction(), {},
         [&]() -> const fw::Control& { return InfoTriangle(); },
         "row 0 of 2, opened [], revealed [], dialogs 0, info hidden, visible, password off"},
        {"the preview", [&] { return Of(foldericon()); }, QAccessibleActionInterface::pressAction(), {}, {},
         "row 0 of 2, opened [Folder], revealed [], dialogs 0, info shown, visible, password off"},
        // Ticked, it asks for the new password; the sheet's Cancel unticks it.
        {"the require-password check box", [&] { return Of(RequirePasswordcheckbox()); },
         QAccessibleActionInterface::toggleAction(),
         [](fw::testing::Modal& sheet) { EXPECT_TRUE(sheet.Click(QStringLiteral("Cancel"))); },
         [&]() -> const fw::Control& { return RequirePasswordcheckbox(); },
         "row 0 of 2, opened [], revealed [], dialogs 1, info shown, visible, password off"},
        {"the switch", [&] { return Of(SwitchButton()); }, QAccessibleActionInterface::toggleAction(), {},
         [&]() -> const fw::Control& { return SwitchButton(); },
         "row 0 of 2, opened [], revealed [], dialogs 0, info shown, invisible, password off"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        app->sf.clear();
        const QString folder = QString::number(n++) + QLatin1Char('/');
        AddItem(folder + QStringLiteral("Folder"));
        AddItem(folder + QStringLiteral("note.txt"), false);
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        opened.clear();
        revealed.clear();
        fw::testing::ResetModalCount();

        bool cameUp = false;
        fw::testing::AnswerNextModal([&](fw::testing::Modal& about) {
            cameUp = true;
            // The main window has gone to the background, and looks it.
            ASSERT_TRUE(QTest::qWaitForWindowActive(about.widget, 60000));
            ASSERT_NO_FATAL_FAILURE(RunPosted());
            ASSERT_EQ(outcome(), untouched);
            const QImage looked = c.looks ? Grab(c.looks().Widget()) : QImage();
            c.node()->actionInterface()->doAction(c.action);
            ASSERT_NO_FATAL_FAILURE(RunPosted());
            EXPECT_EQ(outcome(), untouched) << "while About is up";
            if (c.looks) {
                EXPECT_EQ(Grab(c.looks().Widget()), looked) << "while About is up";
            }
            EXPECT_TRUE(about.Click(QStringLiteral("OK")));
        });
        AboutBox::Instance()->ShowModal();
        ASSERT_TRUE(cameUp) << "About came up";

        ASSERT_NO_FATAL_FAILURE(ShowActive(*window));
        if (c.answer) fw::testing::AnswerNextModal(c.answer);
        c.node()->actionInterface()->doAction(c.action);
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome() == c.worked; }, 60000)) << outcome();
        CloseWindow();
    }
}

// A reader's Toggle on "Require password" is answered before the sheet that
// asks for the new password comes up: the sheet's loop runs from the event
// loop after the request, not inside it, where it would hold the reader (and
// its speech) for as long as the user takes to type.
TEST_F(AccessibilityTest, TheRequirePasswordToggleIsAnsweredBeforeItsSheetComesUp) {
    AddItem(QStringLiteral("Folder"));
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    fw::testing::ResetModalCount();
    bool asked = false;
    fw::testing::AnswerNextModal([&](fw::testing::Modal& sheet) {
        asked = true;
        EXPECT_TRUE(RequirePasswordcheckbox().Value());
        EXPECT_TRUE(sheet.Click(QStringLiteral("Cancel")));
    });
    Do(Of(RequirePasswordcheckbox()), QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(fw::testing::ModalCount(), 0) << "the request is answered first";
    EXPECT_FALSE(RequirePasswordcheckbox().Value());
    EXPECT_TRUE(QTest::qWaitFor([&] { return asked && !RequirePasswordcheckbox().Value(); }, 60000));
    EXPECT_EQ(fw::testing::ModalCount(), 1);
}

TEST_F(AccessibilityTest, ThePreferencesToolbarIsAListOfPageTabsThatTellWhichPaneShows) {
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    app->ShowPrefs(0);
    PrefsWindow& prefs = *app->PrefsWin();
    EXPECT_EQ(Of(prefs.PrefsBkgd)->role(), QAccessible::PageTabList);
    QAccessibleInterface* general = Of(prefs.GeneralButton);
    QAccessibleInterface* updates = Of(prefs.UpdatesButton);
    EXPECT_EQ(general->role(), QAccessible::PageTab);
    EXPECT_EQ(NameOf(general), PrefsWindowTexts::kGeneralButtonCaption());
    EXPECT_EQ(NameOf(updates), PrefsWindowTexts::kUpdatesButtonCaption());
    EXPECT_EQ(general->parent(), Of(prefs.PrefsBkgd));
    EXPECT_TRUE(general->state().selected);
    EXPECT_FALSE(updates->state().selected);

    Do(updates, QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return prefs.PrefsTab.Value() == 1; }, 60000));
    EXPECT_EQ(prefs.Title(), "Updates");
    EXPECT_TRUE(updates->state().selected);
    EXPECT_FALSE(general->state().selected);
}
