/*
 * Drives the main window through its user actions: the visibility switch, hiding and showing every
 * item, error messages and their translation, adding by dialog or drop, removing, revealing and
 * opening in the file manager, copying a path, the password box and saving. SetUp builds a scratch
 * folder. Open then fills the application's item list and opens the window over it. Each test acts
 * through clicks, drops or Probe calls and checks the list rows, the switch, the files on disk,
 * the folder's .hidden list and the saved catalog. A modal's answer is queued with AnswerNextModal
 * before the action that raises it, and catalog checks first wait with WaitForSave because saving
 * runs on a thread.
 */
#include "support/MainWindowFixture.h"

#include "app/App.h"
#include "app/EnterPasswordWindow.h"
#include "app/MainMenu.h"
#include "controls/ButtonList.h"
#include "controls/FolderDescription.h"
#include "controls/PictButton.h"
#include "controls/Switch.h"
#include "framework/core/CriticalSection.h"
#include "framework/core/Locale.h"
#include "framework/core/Testing.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/DisclosureTriangle.h"
#include "framework/ui/Desktop.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/PagePanel.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowTexts.h"
#include "mainwindow/SaveThread.h"
#include "model/AEFinder.h"
#include "model/DranulPrefs.h"
#include "model/FoldersCatalog.h"
#include "model/LaunchPassword.h"
#include "model/Veilnest.h"
#include "platform/FileManagerBridge.h"
#include "support/FileSystemTestSupport.h"
#include "support/PrivateBus.h"
#include "support/TestEnvironment.h"

#include <QAbstractItemView>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QScopeGuard>
#include <QUrl>

#include <functional>
#include <utility>

namespace {

// Reads a folder's .hidden list whole as UTF-8 text. An absent or unreadable file gives an empty
// string, so a check that a line is missing also passes when the file was never written.
QString HiddenList(const QString& folder) {
    QFile file(QDir(folder).filePath(QStringLiteral(".hidden")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}


using testsupport::Choose;
using testsupport::Drop;
using testsupport::SavedCatalog;
using testsupport::SavedTitles;

// Adds to the base fixture a scratch layout of one folder, Letters, and one empty file, note.txt.
// It also adds helpers to open the window over chosen names and to answer its messages. The app
// and window members come from the base fixture.
class MainWindowActionsTest : public MainWindowTest {
protected:
    // The base setup runs first so the scratch folder exists before anything is made in it. Every
    // test starts with Letters and note.txt present and visible.
    void SetUp() override {
        MainWindowTest::SetUp();
        const QDir folder(scratch.Path());
        folder.mkpath(QStringLiteral("Letters"));
        MakeFile(QStringLiteral("note.txt"));
    }

    // Absolute path of a name inside the scratch folder. A leading dot addresses the hidden form
    // of an item, e.g. ".Letters".
    QString Path(const QString& name) const { return scratch.FilePath(name); }
    // Creates an empty file, or truncates one that exists. An ASSERT in a void helper returns from
    // the helper only, so the calling test goes on after a failed create.
    void MakeFile(const QString& name) {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // The window over a list of items from the scratch folder, shown and active.
    void Open(const QStringList& names, int selected = 0) {
        // Items are appended to app->sf, never replaced, so a loop that opens several windows must
        // clear the list first, as the refusal test does.
        for (const QString& name : names) {
            app->sf.push_back(std::make_shared<Veilnest>(fw::FolderItem::FromPath(Path(name))));
        }
        // The selected index is stored on the app before the window is created and initialised. It
        // indexes into names, so Open({"a","b","c"}, 2) stands for the third item.
        app->SelectedItem = selected;
        window = std::make_shared<MainWindow>();
        app->SetMainWin(window);
        window->InitWin();
        // The info panel is not what these tests look at: closed, it computes
        // nothing in the background while items come and go on disk.
        InfoTriangle().SetValue(false);
        // Shown and activated last, so the tests' clicks reach a window that is visible and in
        // front.
        ShowActive(*window);
    }

    // Queues the answer "OK" for the next message and records its texts.
    void AnswerOk(QStringList* texts, const QString& caption = QStringLiteral("OK")) {
        // The handler runs when the next modal appears. It copies the modal's texts through the
        // pointer, which may be null when only the answer matters, then clicks the button with the
        // given caption; a missing button fails through EXPECT.
        fw::testing::AnswerNextModal([texts, caption](fw::testing::Modal& modal) {
            if (texts) *texts = modal.Texts();
            EXPECT_TRUE(modal.Click(caption));
        });
    }

    // Waits for the save thread to end.
    void WaitForSave() {
        // The window's save probe turns null once no save thread is left. Waiting up to 60000 ms
        // for that keeps catalog reads from racing the thread's write; a timeout fails the test.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Probe::Save(*window) == nullptr; }, 60000));
    }

    // Whether the catalog file asks for a password, and whether the one it keeps is "word".
    static std::string SavedPasswordSetting() {
        // Reads the catalog as last written and reduces it to one short text, so a mismatch prints
        // both settings at once, e.g. "asked, word" after the box was ticked with the password
        // "word". The kept value is tested through LaunchPassword::Matches because the app keeps a
        // hash, not the word itself.
        const auto store = SavedCatalog();
        if (!store) return "<no catalog>";
        const QString kept = QString::fromLatin1(store->getStrValue(QStringLiteral("KeyFolderPassword")));
        return std::string(store->getBoolValue(QStringLiteral("KeyRequirePasswordcheckboxValue")) ? "asked" : "not asked") +
               (LaunchPassword::Matches(QStringLiteral("word"), kept) ? ", word" : ", not word");
    }

    // Column 1 of a row holds the item's visibility text, "Visible" or "Invisible"; column 0 holds
    // its name.
    QString Status(int row) const { return FoldersList().Cell(row, 1); }

};

// Turning the switch off renames the selected Letters to .Letters and writes that name into the
// folder's .hidden list, with no message. Only row 0 changes; note.txt in row 1 stays visible. The
// second half turns the switch back on and checks that the rename and the list line are both
// undone.
TEST_F(MainWindowActionsTest, TurningTheSwitchHidesAndShowsTheSelectedItemOnDisk) {
    Open({QStringLiteral("Letters"), QStringLiteral("note.txt")});
    ASSERT_TRUE(SwitchButton().Value());
    fw::testing::Click(SwitchButton());
    EXPECT_FALSE(SwitchButton().Value());
    EXPECT_TRUE(QDir(Path(QStringLiteral(".Letters"))).exists());
    EXPECT_FALSE(QDir(Path(QStringLiteral("Letters"))).exists());
    EXPECT_TRUE(HiddenList(scratch.Path()).split(u'\n').contains(QStringLiteral(".Letters")));
    EXPECT_EQ(Status(0), "Invisible");
    EXPECT_EQ(Status(1), "Visible");
    EXPECT_EQ(fw::testing::ModalCount(), 0);

    (void)QTest::qWaitFor([&] { return !SwitchButton().IsSliding(); }, 60000);
    fw::testing::Click(SwitchButton());
    EXPECT_TRUE(SwitchButton().Value());
    EXPECT_TRUE(QDir(Path(QStringLiteral("Letters"))).exists());
    EXPECT_FALSE(HiddenList(scratch.Path()).split(u'\n').contains(QStringLiteral(".Letters")));
    EXPECT_EQ(Status(0), "Visible");
}

TEST_F(MainWindowActionsTest, ARefusalIsExplainedAndTheSwitchStays) {
    // A 255-character name. With the dot added for hiding it would be 256, so hiding it is refused
    // with the name-too-long texts.
    const QString longName(255, QLatin1Char('n'));
    MakeFile(longName);
    // A name holding a line break, which cannot stand as a single line of the newline-separated
    // .hidden list; it is refused with the line-break texts.
    MakeFile(QStringLiteral("two\nlines"));
    // The guard runs when the test ends and renames any name in the scratch folder that is not
    // UTF-8, including the raw-byte file that the kAddNotUtf8 case writes.
    const auto cleanup = qScopeGuard([&] { fstest::RenameNonUtf8Names(scratch.Path()); });
    // U+FFFD is what the byte 0xFF becomes when decoded as UTF-8. This name and the raw "bad\xff"
    // file therefore read the same to Qt.
    const QString lookAlike = QStringLiteral("bad\uFFFD");
    MakeFile(lookAlike);
    enum Before { kNothing, kRemoveItem, kLinkTheList, kAddNotUtf8 };  // done before the switch is turned
    struct Case {
        QString item;
        Before before;
        QStringList texts;
    } cases[] = {
        {QStringLiteral("Letters"), kRemoveItem,
         {QStringLiteral("Cannot find the item \u201cLetters\u201d."), MainWindowTexts::kMacAliasRecordErrorExplain2()}},
        {longName, kNothing, {MainWindowTexts::kNameTooLongExplain1(), MainWindowTexts::kNameTooLongExplain2()}},
        {QStringLiteral("two\nlines"), kNothing,
         {MainWindowTexts::kLineBreakExplain1(), MainWindowTexts::kRenameInFileManagerExplain2()}},
        // Its path also reads as the name of the item beside it, "bad\xff".
        {lookAlike, kAddNotUtf8, {MainWindowTexts::kNameNotTextExplain1(), MainWindowTexts::kRenameInFileManagerExplain2()}},
        // The flag can't be written: a .hidden that is a link is never written through.
        {QStringLiteral("note.txt"), kLinkTheList,
         {QStringLiteral("Sorry, some unexpected error prevented changing the visible status of this item.")}},
    };
    // Each case starts from a cleared item list and a fresh window over its single item. The
    // window is closed and released at the end of the pass, so no case sees another's rows or
    // state.
    for (const Case& c : cases) {
        // Only the first 20 characters go into the trace, so the 255-character name stays readable
        // in failure output.
        SCOPED_TRACE(c.item.left(20).toStdString());
        app->sf.clear();
        Open({c.item});
        if (c.before == kRemoveItem) {
            ASSERT_TRUE(QDir(Path(c.item)).removeRecursively());
        } else if (c.before == kLinkTheList) {
            // The .hidden list becomes a symbolic link to a name that is never created. The item
            // itself could still be renamed, but the window must refuse and leave note.txt alone.
            ASSERT_TRUE(QFile::link(Path(QStringLiteral("elsewhere")), Path(QStringLiteral(".hidden"))));
        } else if (c.before == kAddNotUtf8) {
            // The raw-byte file is written after the window opened. The window's item was made
            // from the U+FFFD name, and both files now exist side by side.
            ASSERT_TRUE(fstest::WriteFileNamed(scratch.Path(), "bad\xff", "x"));
        }
        QStringList texts;
        AnswerOk(&texts);
        fw::testing::Click(SwitchButton());
        // Each expected text must be among the modal's texts. The joined list is printed when one
        // is missing, so the failure shows what was actually said.
        for (const QString& text : c.texts) EXPECT_TRUE(texts.contains(text)) << texts.join(" | ").toStdString();
        EXPECT_TRUE(SwitchButton().Value()) << "the switch stays on visible";
        EXPECT_EQ(Status(0), "Visible");
        // When the item was deleted, nothing is left on disk to compare, so the rename checks are
        // skipped for that case.
        if (c.before != kRemoveItem) {
            EXPECT_TRUE(QFile::exists(Path(c.item))) << "nothing changed on disk";
            EXPECT_FALSE(QFile::exists(Path(QLatin1Char('.') + c.item)));
        }
        // Closed before it is released, so the next pass opens its window with no earlier one
        // still showing.
        window->Close();
        window.reset();
    }
}

// Another of the program's windows in front and gone again: the window
// redraws but checks nothing on disk, so the switch must keep the state the
// window gave it.
TEST_F(MainWindowActionsTest, AMissingItemsSwitchStaysDisabledAfterAnotherWindowWasInFront) {
    // Letters is deleted after the window opened. The first click on the switch fails with exactly
    // one message, and after it the switch is disabled.
    Open({QStringLiteral("Letters")});
    ASSERT_TRUE(QDir(Path(QStringLiteral("Letters"))).removeRecursively());
    AnswerOk(nullptr);
    fw::testing::Click(SwitchButton());
    ASSERT_EQ(fw::testing::ModalCount(), 1);
    ASSERT_FALSE(SwitchButton().Enabled());

    // A plain framework window placed away from the main window, at 700,80 with size 120 by 60. It
    // is shown and made active to take the front from the main window.
    class Other : public fw::Window {
    public:
        Other() { SetBounds(700, 80, 120, 60); }
    } other;
    ShowActive(other);
    // InternalCall is set on the app before the main window is activated again. The switch must
    // keep its disabled state through that reactivation.
    app->InternalCall = true;
    ShowActive(*window);
    EXPECT_FALSE(SwitchButton().Enabled());
    // A click on the disabled switch must neither retry the change, which would raise a second
    // message, nor move the switch.
    fw::testing::Click(SwitchButton());
    EXPECT_EQ(fw::testing::ModalCount(), 1) << "the switch takes no click, so nothing is tried again";
    EXPECT_TRUE(SwitchButton().Value());
}

// Three items with note.txt, index 1, selected. The Probe calls run the window's hide-all and
// show-all commands directly, without menus.
TEST_F(MainWindowActionsTest, HideAllAndShowAllChangeEveryItem) {
    MakeFile(QStringLiteral("third.txt"));
    Open({QStringLiteral("Letters"), QStringLiteral("note.txt"), QStringLiteral("third.txt")}, 1);
    // The switch already stands on invisible while the selected item is visible.
    Probe::Initing(*window) = true;
    SwitchButton().SetValue(false);
    Probe::Initing(*window) = false;

    // Hide-all renames every listed item, selected or not, and marks every row Invisible.
    // Afterwards the switch is off and the window's Busy lock is no longer held.
    Probe::HideFolders(*window);
    for (const char* name : {".Letters", ".note.txt", ".third.txt"}) {
        EXPECT_TRUE(QFile::exists(Path(QString::fromLatin1(name)))) << name;
    }
    for (int row = 0; row < 3; ++row) EXPECT_EQ(Status(row), "Invisible") << row;
    EXPECT_FALSE(SwitchButton().Value());
    EXPECT_FALSE(Probe::Busy(*window).IsHeld());

    // Show-all reverses each rename. The .hidden list keeps no names; at most whitespace is left,
    // which the trimmed check allows.
    Probe::ShowFolders(*window);
    for (const char* name : {"Letters", "note.txt", "third.txt"}) {
        EXPECT_TRUE(QFile::exists(Path(QString::fromLatin1(name)))) << name;
    }
    for (int row = 0; row < 3; ++row) EXPECT_EQ(Status(row), "Visible") << row;
    EXPECT_TRUE(SwitchButton().Value());
    EXPECT_TRUE(HiddenList(scratch.Path()).trimmed().isEmpty());
    EXPECT_EQ(fw::testing::ModalCount(), 0);
}

// A hide killed between the rename and the list's rewrite leaves the dot
// without the line; hiding all items finishes it, selected or not.
TEST_F(MainWindowActionsTest, HideAllAddsTheLineAHideCutShortLeftOut) {
    // .cut.txt is dotted but has no line in .hidden, the state a cut-short hide leaves. The folder
    // .Picked is in the same state and is the selected item, index 2.
    MakeFile(QStringLiteral(".cut.txt"));
    ASSERT_TRUE(QDir(scratch.Path()).mkdir(QStringLiteral(".Picked")));
    Open({QStringLiteral("note.txt"), QStringLiteral(".cut.txt"), QStringLiteral(".Picked")}, 2);
    // A dotted name alone already reads as Invisible in the list, before any line is added.
    ASSERT_EQ(Status(1), "Invisible");
    ASSERT_FALSE(SwitchButton().Value());

    Probe::HideFolders(*window);
    // SkipEmptyParts drops the empty piece after the last newline. A count of exactly 3 then
    // proves one line per item, with no duplicate line for the two items that were already dotted.
    const QStringList lines = HiddenList(scratch.Path()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const char* name : {".note.txt", ".cut.txt", ".Picked"}) {
        EXPECT_TRUE(lines.contains(QString::fromLatin1(name))) << name;
        EXPECT_TRUE(QFileInfo::exists(Path(QString::fromLatin1(name)))) << name;
    }
    EXPECT_EQ(lines.size(), 3);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(Status(row), "Invisible") << row;
    EXPECT_FALSE(SwitchButton().Value());
    EXPECT_EQ(fw::testing::ModalCount(), 0);
}

// The pass ends by turning the switch off: the selected item whose hiding was
// refused is tried once more, and with nothing selected the switch only moves.
TEST_F(MainWindowActionsTest, HidingAllTriesARefusedSelectedItemAgainAndEndsWithTheSwitchOff) {
    Open({QStringLiteral("Letters"), QStringLiteral("note.txt")}, 0);
    // A hidden item of the same name is in the way, for both tries.
    ASSERT_TRUE(QDir(scratch.Path()).mkpath(QStringLiteral(".Letters")));
    QStringList messages;
    // Two answers are queued because the refused Letters raises the same message twice, as the
    // check after the pass states. Each answer records the message text.
    for (int answer = 0; answer < 2; ++answer) {
        fw::testing::AnswerNextModal([&messages](fw::testing::Modal& modal) {
            messages << modal.dialog->Message();
            EXPECT_TRUE(modal.Click(QStringLiteral("OK")));
        });
    }
    Probe::HideFolders(*window);
    EXPECT_EQ(messages, QStringList(2, MainWindowTexts::KFolderExistsExplain1())) << "once in the pass, once at its end";
    EXPECT_TRUE(SwitchButton().Value()) << "the refused item stays visible";
    EXPECT_EQ(Status(0), "Visible");
    EXPECT_TRUE(QDir(Path(QStringLiteral("Letters"))).exists());
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral(".note.txt"))));
    EXPECT_EQ(Status(1), "Invisible");
    // The blocking .Letters folder is removed so that the second half's hide of Letters can
    // succeed.
    ASSERT_TRUE(QDir(Path(QStringLiteral(".Letters"))).removeRecursively());

    // No row selected: the switch still stands on the last item's visible state.
    Probe::ShowFolders(*window);
    // An index of -1 clears the selection. The switch keeps the value it had from the last
    // selected item.
    FoldersList().SetListIndex(-1);
    ASSERT_TRUE(SwitchButton().Value());
    // The modal count is taken first, so the last check proves that the pass with nothing selected
    // raised no message.
    const int modals = fw::testing::ModalCount();
    Probe::HideFolders(*window);
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral(".Letters"))));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral(".note.txt"))));
    for (int row = 0; row < 2; ++row) EXPECT_EQ(Status(row), "Invisible") << row;
    EXPECT_FALSE(SwitchButton().Value());
    EXPECT_EQ(fw::testing::ModalCount(), modals);
}

// The texts are the user's words here, not the constants that hold them, so
// a message that goes with the wrong refusal shows.
TEST_F(MainWindowActionsTest, EachRefusalIsExplainedInItsOwnWords) {
    // Each code goes straight to the window's error path through Probe::FolderError. The message
    // and explanation are compared with literal texts. Code 10 has an empty explanation, and code
    // 4's message has no closing period. Code -1 is the refusal that names the folder holding the
    // application.
    Open({QStringLiteral("Letters")});
    const struct {
        qint32 code;
        const char* message;
        const char* explanation;
    } cases[] = {
        {2, "Sorry, cannot hide this item because a hidden item with the same name already exists.",
         "Please rename this item in the Finder or select another item, then try again."},
        {3,
         "Sorry, you are not allowed to change the visible status of this item because its parent folder has some "
         "permission limitations.",
         "Remove those limitations and then try again."},
        {4, "Sorry, you cannot change the visible status of this item because it is locked",
         "Remove the lock and then try again."},
        {5,
         "Sorry, you cannot change the visible status of this item because it is contained at the first (root) level "
         "of the startup disk.",
         "Please move the item that you want to hide inside your Home folder."},
        {9,
         "Sorry, you cannot make this item visible because it is inside a folder that has been locked after it had "
         "been hidden.",
         "Remove the lock and then try again."},
        {10, "Sorry, some unexpected error prevented changing the visible status of this item.", ""},
        {-1, "Sorry, you can't hide a folder containing the Veilnest application.",
         "Please, either remove this folder from the list or move the Veilnest application out of this folder."},
    };
    // message and explanation are fresh for each case. A code that raises no modal leaves them
    // empty, so it fails the comparison instead of carrying over the previous case's texts.
    for (const auto& c : cases) {
        QString message, explanation;
        fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
            // An ASSERT in the lambda returns from the handler only. It leaves both texts empty,
            // and the checks after the call then fail.
            ASSERT_NE(modal.dialog, nullptr);
            message = modal.dialog->Message();
            explanation = modal.dialog->Explanation();
            EXPECT_TRUE(modal.Click(QStringLiteral("OK")));
        });
        Probe::FolderError(*window, c.code);
        EXPECT_EQ(message.toStdString(), c.message) << c.code;
        EXPECT_EQ(explanation.toStdString(), c.explanation) << c.code;
    }
}

// The window's own messages follow a translation where the user meets them;
// the two that are English in every language stay so beside translated
// explanations.
TEST_F(MainWindowActionsTest, TheWindowsMessagesFollowTheTranslationButTheFixedOnesStayEnglish) {
    Open({QStringLiteral("Letters")});
    // Queues an answer, runs the action and returns what the next modal said as a message and
    // explanation pair. The button is found through fw::OkCaption(), not a literal caption.
    const auto shown = [](const std::function<void()>& show) {
        QString message, explanation;
        fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
            ASSERT_NE(modal.dialog, nullptr);
            message = modal.dialog->Message();
            explanation = modal.dialog->Explanation();
            EXPECT_TRUE(modal.Click(fw::OkCaption()));
        });
        show();
        return std::pair{message, explanation};
    };
    // The same code goes once through the hiding path and once through the showing path. The
    // expected texts show that only the hiding message comes from the table; both share the
    // translated explanation.
    const auto hidingMeetsALock = [&] { Probe::FolderErrorWhileHiding(*window, Veilnest::kNotChangedParentLocked); };
    const auto showingMeetsALock = [&] { Probe::FolderError(*window, Veilnest::kNotChangedParentLocked); };
    const auto unexpected = [&] { Probe::FolderError(*window, Veilnest::kNotChangedParentUnlocked); };
    const struct {
        const char* name;
        std::function<void()> show;
        QString message;
        QString explanation;
    } cases[] = {
        {"hiding meets a locked folder", hidingMeetsALock, QStringLiteral("\u00ABMainWindow.kParentLockedExplain1\u00BB"),
         QStringLiteral("\u00ABMainWindow.kLockedAlertBoxExplain2\u00BB")},
        {"showing meets a locked folder", showingMeetsALock,
         QStringLiteral("Sorry, you cannot make this item visible because it is inside a folder that has been locked "
                        "after it had been hidden."),
         QStringLiteral("\u00ABMainWindow.kLockedAlertBoxExplain2\u00BB")},
        {"the change did not take", unexpected,
         QStringLiteral("Sorry, some unexpected error prevented changing the visible status of this item."), QString()},
        {"the file manager showed nothing", [] { Probe::TellNotShown(); },
         QStringLiteral("\u00ABMainWindow.kNotShownInFileManager\u00BB"),
         QStringLiteral("\u00ABMainWindow.kNoFileManagerExplain\u00BB")},
    };
    // The window's texts translated, and the fixed ones under the keys a
    // translator might guess for them.
    QHash<QString, QString> table;
    // Each key "MainWindow.<name>" maps to the key in guillemets, so a translated text is
    // recognisable at once. For example, kParentLockedExplain1 shows as
    // «MainWindow.kParentLockedExplain1». The last two keys are ones no message may use, and the
    // English texts expected for the showing and unexpected cases confirm they are not looked up.
    for (const char* name :
         {"kParentLockedExplain1", "kLockedAlertBoxExplain2", "kNotShownInFileManager", "kNoFileManagerExplain",
          "kParentLockedAfterHidingExplain1", "kUnexpectedErrorExplain1"}) {
        const QString key = QStringLiteral("MainWindow.") + QLatin1String(name);
        table.insert(key, QStringLiteral("\u00AB%1\u00BB").arg(key));
    }
    // The table is global. The guard installs an empty one when the test ends, so later tests see
    // English again.
    fw::Locale::InstallTable(table);
    const auto english = qScopeGuard([] { fw::Locale::InstallTable({}); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [message, explanation] = shown(c.show);
        EXPECT_EQ(message.toStdString(), c.message.toStdString());
        EXPECT_EQ(explanation.toStdString(), c.explanation.toStdString());
    }
}

// With no items, the panel shows page 1. Choosing two names in the open dialog lists both, selects
// the one added last (row 1), switches to page 0, enables Remove and starts a save.
TEST_F(MainWindowActionsTest, AddingFromTheOpenDialogListsSelectsAndSaves) {
    Open({});
    EXPECT_EQ(FolderPanel().Value(), 1);
    fw::testing::AnswerNextModal(
        [&](fw::testing::Modal& modal) { Choose(modal, scratch.Path(), {QStringLiteral("Letters"), QStringLiteral("note.txt")}); });
    fw::testing::Click(AddButton());
    // Rows may arrive after the click returns, so the test waits up to 60000 ms for the count to
    // reach 2.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FoldersList().ListCount() == 2; }, 60000));
    EXPECT_EQ(FoldersList().ListIndex(), 1) << "the row added last is selected";
    EXPECT_EQ(FolderPanel().Value(), 0);
    EXPECT_TRUE(RemoveButton().Enabled());
    EXPECT_EQ(app->sf.size(), 2u);
    // The window's cfm is null again once the add has finished.
    EXPECT_EQ(window->cfm, nullptr);
    WaitForSave();
    EXPECT_EQ(SavedTitles(), (QStringList{"Letters", "note.txt"}));
}

// Tool.app is a folder whose name ends in ".app"; dropping it is refused with the application text
// below.
TEST_F(MainWindowActionsTest, DroppedFilesAreAddedAndRefusalsExplained) {
    QDir(scratch.Path()).mkpath(QStringLiteral("Tool.app"));
    Open({QStringLiteral("Letters")});
    // Dropping one new file adds a row at the end with its name and Visible status, selects that
    // row and starts a save.
    Drop(FoldersList().Viewport(), {QUrl::fromLocalFile(Path(QStringLiteral("note.txt")))});
    ASSERT_EQ(FoldersList().ListCount(), 2);
    EXPECT_EQ(FoldersList().Cell(1, 0), "note.txt");
    EXPECT_EQ(Status(1), "Visible");
    EXPECT_EQ(FoldersList().ListIndex(), 1);
    WaitForSave();
    EXPECT_EQ(SavedTitles(), (QStringList{"Letters", "note.txt"}));

    // "\xff" isn't UTF-8: the file's address reads as its look-alike's.
    const auto cleanup = qScopeGuard([&] { fstest::RenameNonUtf8Names(scratch.Path()); });
    // WriteFileNamed takes raw bytes, so this name holds the byte 0xFF, which no Qt string can
    // carry. The look-alike made next has the U+FFFD name.
    ASSERT_TRUE(fstest::WriteFileNamed(scratch.Path(), "bad\xff", "x"));
    MakeFile(QStringLiteral("bad\uFFFD"));
    struct Case {
        QUrl url;
        QString reason;
    } cases[] = {
        {QUrl::fromLocalFile(Path(QStringLiteral("Letters"))),
         MainWindowTexts::kInListfolderselectederroralertexplanation1()},
        {QUrl::fromLocalFile(Path(QStringLiteral("Tool.app"))), MainWindowTexts::kAppSelectedErrorAlertExplanation()},
        {QUrl::fromEncoded("file://" + QFile::encodeName(scratch.Path()).toPercentEncoding("/") + "/bad%FF"),
         MainWindowTexts::kNameNotTextSelectedErrorAlertExplanation()},
    };
    // Each refusal leaves the list at two rows and starts no save. Each message pairs its own
    // reason with the shared second line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString());
        QStringList texts;
        AnswerOk(&texts);
        Drop(FoldersList().Viewport(), {c.url});
        EXPECT_TRUE(texts.contains(c.reason)) << texts.join(" | ").toStdString();
        EXPECT_TRUE(texts.contains(MainWindowTexts::kFolderSelectedErrorAlertExplanation2()));
        EXPECT_EQ(FoldersList().ListCount(), 2);
        EXPECT_EQ(Probe::Save(*window), nullptr) << "nothing added, nothing saved";
    }
    // A volume only beeps.
    fw::testing::ResetBeepCount();
    const int modals = fw::testing::ModalCount();
    // The root folder as a dropped item gives exactly one beep, no message and no new row.
    Drop(FoldersList().Viewport(), {QUrl::fromLocalFile(QStringLiteral("/"))});
    EXPECT_EQ(fw::testing::BeepCount(), 1);
    EXPECT_EQ(fw::testing::ModalCount(), modals);
    EXPECT_EQ(FoldersList().ListCount(), 2);
}

// One drop that names an item twice, by its own path and through a link, and
// an item listed already: each item is listed once, in the order dropped, and
// every other naming of it is refused as already in the list.
TEST_F(MainWindowActionsTest, ADropListsEachItemOnceWhateverPathNamesIt) {
    // through-link is a symbolic link to the scratch folder itself, so through-link/note.txt is
    // note.txt under another path.
    MakeFile(QStringLiteral("third.txt"));
    ASSERT_TRUE(QFile::link(scratch.Path(), Path(QStringLiteral("through-link"))));
    Open({QStringLiteral("Letters")});
    const auto url = [&](const char* name) { return QUrl::fromLocalFile(Path(QString::fromLatin1(name))); };
    int refusedAsListed = 0;
    // Four answers for the four refusals: the second plain note.txt, both paths through the link,
    // and Letters, which was listed at Open.
    for (int i = 0; i < 4; ++i) {
        fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
            refusedAsListed += modal.Texts().contains(MainWindowTexts::kInListfolderselectederroralertexplanation1()) ? 1 : 0;
            EXPECT_TRUE(modal.Click(QStringLiteral("OK")));
        });
    }
    // Traced in order: note.txt is added; Letters is refused as listed; note.txt again,
    // through-link/note.txt and through-link/Letters are refused; third.txt is added. The rows end
    // as Letters, note.txt, third.txt.
    Drop(FoldersList().Viewport(), {url("note.txt"), url("Letters"), url("note.txt"), url("through-link/note.txt"),
                                    url("through-link/Letters"), url("third.txt")});
    EXPECT_EQ(fw::testing::ModalCount(), 4);
    EXPECT_EQ(refusedAsListed, 4);
    ASSERT_EQ(FoldersList().ListCount(), 3);
    EXPECT_EQ(FoldersList().Cell(1, 0), "note.txt");
    EXPECT_EQ(FoldersList().Cell(2, 0), "third.txt");
    EXPECT_EQ(app->sf.size(), 3u);
    WaitForSave();
    EXPECT_EQ(SavedTitles(), (QStringList{"Letters", "note.txt", "third.txt"}));
}

TEST_F(MainWindowActionsTest, RemovingForgetsTheItemAndSaves) {
    // .Secret is listed in its dotted form, and Open selects note.txt at index 1.
    ASSERT_TRUE(QDir(scratch.Path()).mkpath(QStringLiteral(".Secret")));
    Open({QStringLiteral("Letters"), QStringLiteral("note.txt"), QStringLiteral(".Secret")}, 1);
    ASSERT_TRUE(SwitchButton().Value());
    // The preview's picture is taken before the remove, so a change of picture can be seen
    // afterwards.
    const QImage removedLook = Grab(foldericon().Widget());
    fw::testing::Click(RemoveButton());
    ASSERT_EQ(FoldersList().ListCount(), 2);
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("note.txt")))) << "removing touches nothing on disk";
    // No row is left selected, so the last one is, in the removed row's place:
    // its item is current, and the preview and the switch show it and act on
    // it, not on the removed one.
    EXPECT_EQ(FoldersList().ListIndex(), 1);
    EXPECT_EQ(foldericon().Veilnest(), app->sf[1]);
    EXPECT_NE(Grab(foldericon().Widget()), removedLook);
    EXPECT_FALSE(SwitchButton().Value()) << "the hidden item now current";
    // This click acts on .Secret, the new current item, and shows it as Secret. The removed
    // note.txt is left untouched, and the saved titles then read Secret without the dot.
    fw::testing::Click(SwitchButton());
    EXPECT_TRUE(QDir(Path(QStringLiteral("Secret"))).exists());
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral(".note.txt"))));
    WaitForSave();
    EXPECT_EQ(SavedTitles(), (QStringList{"Letters", "Secret"}));

    // The last row gone, the row before it is selected and shown.
    fw::testing::Click(RemoveButton());
    ASSERT_EQ(FoldersList().ListCount(), 1);
    EXPECT_EQ(FoldersList().ListIndex(), 0);
    EXPECT_EQ(foldericon().Veilnest(), app->sf[0]);
    EXPECT_TRUE(SwitchButton().Value());
    WaitForSave();
    EXPECT_EQ(SavedTitles(), QStringList{"Letters"});

    // A hidden item that is there must be shown first.
    (void)QTest::qWaitFor([&] { return !SwitchButton().IsSliding(); }, 60000);
    // Hiding Letters, the only item left, so that the next remove meets a hidden item that is
    // still on disk.
    fw::testing::Click(SwitchButton());
    ASSERT_TRUE(QFile::exists(Path(QStringLiteral(".Letters"))));
    QStringList texts;
    AnswerOk(&texts);
    // The remove is refused with a message that has only OK, and the row stays in the list.
    fw::testing::Click(RemoveButton());
    EXPECT_TRUE(texts.contains(MainWindowTexts::KRemoveHiddenFolderAlert()));
    EXPECT_TRUE(texts.contains(MainWindowTexts::kRemoveHiddenFolderExplanation()));
    EXPECT_EQ(FoldersList().ListCount(), 1);

    // A hidden item that is gone asks. Return and Escape both choose
    // "Cancel", which keeps it; only a click on "Remove" forgets it.
    ASSERT_TRUE(QDir(Path(QStringLiteral(".Letters"))).removeRecursively());
    // The current item is marked missing by hand right after its folder is deleted, so the remove
    // takes the path for a missing item.
    Probe::Current(*window)->FolderMissing = true;
    // Each key is pressed on the modal's widget, and the row must survive both.
    for (const auto& [key, name] : {std::pair{Qt::Key_Return, "Return"}, std::pair{Qt::Key_Escape, "Escape"}}) {
        texts.clear();
        fw::testing::AnswerNextModal([&texts, key](fw::testing::Modal& modal) {
            texts = modal.Texts();
            fw::testing::PressKey(modal.widget, key);
        });
        fw::testing::Click(RemoveButton());
        EXPECT_TRUE(texts.contains(MainWindowTexts::KRemoveMissingFolderAlert())) << name;
        EXPECT_TRUE(texts.contains(MainWindowTexts::kRemoveMissingFolderExplanation())) << name;
        EXPECT_EQ(FoldersList().ListCount(), 1) << name;
    }
    // Clicking "Remove" forgets the last row. The window goes to page 1 and disables Remove, and
    // the catalog is saved with no titles.
    AnswerOk(&texts, QStringLiteral("Remove"));
    fw::testing::Click(RemoveButton());
    EXPECT_EQ(FoldersList().ListCount(), 0);
    EXPECT_EQ(FolderPanel().Value(), 1) << "the empty-list page";
    EXPECT_FALSE(RemoveButton().Enabled());
    WaitForSave();
    EXPECT_EQ(SavedTitles(), QStringList());
}

TEST_F(MainWindowActionsTest, RevealAndOpenGoToTheFileManager) {
    // The send hook records each request instead of sending it. Its return value, deliver, tells
    // the window whether the send worked.
    std::vector<AEFinder::AppleEvent> sent;
    bool deliver = true;
    const AEFinder::SendHookOverride sendHook([&](const AEFinder::AppleEvent& event) {
        sent.push_back(event);
        return deliver;
    });
    Open({QStringLiteral("Letters"), QStringLiteral("note.txt")}, 1);
    // Turns the recorded requests into "class/id name" texts, with an empty name when there is no
    // direct object. It empties the record each time, so every check sees only the requests of one
    // action.
    const auto requests = [&] {
        QStringList out;
        for (const auto& e : sent) {
            out << QString::fromLatin1(e.eventClass + "/" + e.eventID) + QLatin1Char(' ') +
                       (e.directObject ? e.directObject->Name() : QString());
        }
        sent.clear();
        return out;
    };

    // Over the preview's picture the pointer shows that a click opens the
    // item; the click opens it; off the picture the cursor is the usual one.
    QWidget* preview = foldericon().Widget();
    // The preview's horizontal centre, 64 px from its top, is a point the test expects to lie on
    // the picture.
    const QPoint icon(preview->width() / 2, 64);
    fw::testing::MoveMouse(preview, icon);
    EXPECT_EQ(preview->cursor().shape(), Qt::PointingHandCursor);
    fw::testing::Click(preview, icon);
    // A click on the picture sends two requests: first one with no object, then one naming
    // note.txt, the current item.
    EXPECT_EQ(requests(), (QStringList{"misc/actv ", "aevt/odoc note.txt"}));
    fw::testing::MoveMouse(preview, QPoint(1, preview->height() - 1));
    EXPECT_NE(preview->cursor().shape(), Qt::PointingHandCursor);

    // The Reveal button of the other row reveals that row's item and leaves the selection.
    QWidget* viewport = FoldersList().Viewport();
    // The middle of the first row below the heading. Row 0 holds Letters, while row 1 stays
    // selected.
    const int y = FoldersList().DefaultRowHeight() / 2 + fw::ListBox::kHeadingHeight;
    std::optional<QPoint> button;
    // Scans from the right edge leftwards for the first x that lies over the row's button, then
    // clicks 3 px to the left of it.
    for (int x = viewport->width() - 1; x > 0 && !button; --x) {
        if (FoldersList().isOverButton(x, y)) button = QPoint(x - 3, y);
    }
    ASSERT_TRUE(button.has_value());
    fw::testing::Click(viewport, *button);
    // Three requests go out, the last two naming Letters, and the selection stays on row 1.
    EXPECT_EQ(requests(), (QStringList{"misc/actv ", "misc/mvis Letters", "misc/slct Letters"}));
    EXPECT_EQ(FoldersList().ListIndex(), 1);

    // A request that doesn't go out only beeps.
    deliver = false;
    fw::testing::ResetBeepCount();
    Probe::MenuReveal(*window);
    EXPECT_EQ(requests(), QStringList{"misc/actv "});
    EXPECT_EQ(fw::testing::BeepCount(), 1);
    EXPECT_EQ(fw::testing::ModalCount(), 0);
}

// Through the desktop itself, on a bus where no file manager answers: the
// reveal goes out, so nothing beeps, and the folder is opened instead; when
// nothing can open folders either, the user is told so afterwards.
TEST_F(MainWindowActionsTest, ARevealThatReachesNothingIsReported) {
    // A private message bus rooted in the scratch folder; the test is skipped where none can
    // start.
    testsupport::PrivateBus bus;
    START_PRIVATE_BUS_OR_SKIP(bus, scratch.Path());
    QList<QUrl> opened;
    bool openerWorks = true;
    // The opener override records URLs instead of opening them, and openerWorks sets the result it
    // reports.
    const plat::FileManagerBridge::UrlOpenerOverride opener([&](const QUrl& url) {
        opened << url;
        return openerWorks;
    });
    Open({QStringLiteral("note.txt")});
    // The folder holding note.txt, which the opener receives in place of a reveal.
    const QList<QUrl> folder{QUrl::fromLocalFile(scratch.Path())};

    Probe::MenuReveal(*window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 60000));
    EXPECT_EQ(opened, folder);
    EXPECT_EQ(fw::testing::ModalCount(), 0) << "the folder stood in for the file manager";

    opened.clear();
    openerWorks = false;
    QStringList texts;
    AnswerOk(&texts);
    Probe::MenuReveal(*window);
    EXPECT_TRUE(opened.isEmpty()) << "the file manager's answer comes later";
    // Waits for the single message. By then the opener has been tried with the folder and has
    // refused, so the message says nothing was shown. There is no beep, because the request itself
    // went out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fw::testing::ModalCount() == 1; }, 60000));
    EXPECT_EQ(opened, folder);
    EXPECT_TRUE(texts.contains(MainWindowTexts::kNotShownInFileManager()))
        << texts.join(u'|').toStdString();
    EXPECT_EQ(fw::testing::BeepCount(), 0) << "the request went out";
}

TEST_F(MainWindowActionsTest, CopyPutsTheItemsPathOnTheClipboard) {
    Open({QStringLiteral("Letters"), QStringLiteral("note.txt")}, 1);
    // The clipboard is filled first, so a command that changed nothing would fail the comparison.
    fw::Clipboard::SetText(QStringLiteral("before"));
    EXPECT_TRUE(FoldersList().HandleMenuCommand(QStringLiteral("EditCopy")));
    // The expected path goes through cleanPath, which removes doubled and trailing separators.
    EXPECT_EQ(fw::Clipboard::Text(), QDir::cleanPath(Path(QStringLiteral("note.txt"))));
}

// The box starts unticked, and ticking it opens the password sheet.
TEST_F(MainWindowActionsTest, TheRequirePasswordBoxAsksForANewPasswordAndSaves) {
    Open({QStringLiteral("Letters")});
    ASSERT_FALSE(RequirePasswordcheckbox().Value());
    // Cancel unticks the box again.
    fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
        EXPECT_NE(dynamic_cast<EnterPasswordWindow*>(modal.window), nullptr);
        EXPECT_TRUE(modal.Click(QStringLiteral("Cancel")));
    });
    fw::testing::Click(RequirePasswordcheckbox());
    EXPECT_FALSE(RequirePasswordcheckbox().Value());
    EXPECT_FALSE(app->RequirePassword);
    // After Cancel, the catalog says the password is not asked for, and it keeps no password
    // matching "word".
    EXPECT_EQ(SavedPasswordSetting(), "not asked, not word");

    fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
        auto* sheet = dynamic_cast<EnterPasswordWindow*>(modal.window);
        ASSERT_NE(sheet, nullptr);
        // The same word is entered twice, each time ended by Return.
        for (int i = 0; i < 2; ++i) {
            fw::testing::TypeText(sheet->PasswordFLD.Widget(), QStringLiteral("word"));
            fw::testing::PressKey(sheet->PasswordFLD.Widget(), Qt::Key_Return);
        }
    });
    fw::testing::Click(RequirePasswordcheckbox());
    EXPECT_TRUE(RequirePasswordcheckbox().Value());
    EXPECT_TRUE(app->RequirePassword);
    EXPECT_FALSE(app->Password.isEmpty());
    EXPECT_NE(app->Password, "word") << "only the hash is kept";
    EXPECT_EQ(SavedPasswordSetting(), "asked, word") << "saved at once";

    // Unticking saves at once too, and keeps the password.
    fw::testing::Click(RequirePasswordcheckbox());
    EXPECT_FALSE(app->RequirePassword);
    EXPECT_EQ(SavedPasswordSetting(), "not asked, word");
}

// The first drop starts a save thread. A second drop while that thread runs must reuse it, not
// start another. The catalog must still end with all three titles, and the Busy lock must be
// released.
TEST_F(MainWindowActionsTest, ASaveAskedForDuringASaveWritesTheLaterChangeToo) {
    MakeFile(QStringLiteral("third.txt"));
    Open({QStringLiteral("Letters")});
    Drop(FoldersList().Viewport(), {QUrl::fromLocalFile(Path(QStringLiteral("note.txt")))});
    const std::shared_ptr<SaveThread> first = Probe::Save(*window);
    ASSERT_NE(first, nullptr);
    // The check depends on the first thread still running when the second drop comes, so this is
    // asserted before the drop.
    ASSERT_EQ(first->State(), fw::Thread::Running);
    Drop(FoldersList().Viewport(), {QUrl::fromLocalFile(Path(QStringLiteral("third.txt")))});
    EXPECT_EQ(Probe::Save(*window), first) << "no second save thread";
    WaitForSave();
    EXPECT_EQ(SavedTitles(), (QStringList{"Letters", "note.txt", "third.txt"}));
    EXPECT_FALSE(Probe::Busy(*window).IsHeld());
}

}  // namespace
