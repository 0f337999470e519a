/*
 * Tests of App's launch and quit. Each test lays out on disk what an earlier run would have left:
 * a folder catalog written through a throwaway App, a password hash, and blocked paths where a
 * write should fail. It then opens a fresh App and checks what reached the disk by reading it back
 * through another App or a separate preference domain. Modal answers are queued with
 * AnswerNextModal before the call that shows the modal, because Open and Quit only return once it
 * is answered. Looping tests give each case its own TemporaryHome, so cases share no files.
 */
#include "support/ShellTestSupport.h"

#include "app/App.h"
#include "app/RecentItems.h"
#include "controls/ButtonList.h"
#include "framework/ui/PagePanel.h"
#include "framework/core/Locale.h"
#include "framework/core/Testing.h"
#include "mainwindow/MainWindow.h"
#include "model/AppSettings.h"
#include "model/FoldersCatalog.h"
#include "model/LaunchPassword.h"
#include "model/Veilnest.h"
#include "platform/PreferenceDomain.h"
#include "platform/XdgFolders.h"
#include "support/MainWindowFixture.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QScopeGuard>

namespace {

// The launch and quit of the application.
class AppLaunchTest : public LaunchTest {
protected:
    // Writes a catalog of folders made in the scratch folder, as an earlier run would.
    void WriteCatalog(const QStringList& names, const QString& password = {}) {
        // SetFoldersInfo takes no arguments, so the writer's folders, password flag and hash are
        // all set before it is called, while writer is still alive.
        App writer;
        for (const QString& name : names) {
            // Each folder is made on disk before it becomes an item, so the catalog names folders
            // that exist, as after a real run.
            QDir().mkpath(scratch.FilePath(name));
            writer.sf.push_back(std::make_shared<Veilnest>(fw::FolderItem::FromPath(scratch.FilePath(name))));
        }
        // An empty password means none is required. Otherwise only the hash is stored, and the
        // tests type the plain text into the prompt.
        writer.RequirePassword = !password.isEmpty();
        writer.Password = password.isEmpty() ? QString() : LaunchPassword::Hash(password);
        // An ASSERT inside a void helper only leaves the helper, so callers wrap WriteCatalog in
        // ASSERT_NO_FATAL_FAILURE to stop the test too.
        ASSERT_TRUE(FoldersManagement::SetFoldersInfo());
    }

    // Reads column 0 of every row in the main window's FoldersList. It needs app opened with a
    // main window, or the dereference of MainWin fails.
    QStringList Rows() const {
        QStringList rows;
        for (int i = 0; i < testsupport::ControlNamed<ButtonList>(*app->MainWin(), "FoldersList").ListCount(); ++i) rows << testsupport::ControlNamed<ButtonList>(*app->MainWin(), "FoldersList").Cell(i, 0);
        return rows;
    }

    // Answers the next message box with OK and keeps every text it showed.
    static void ReadNextMessage(QStringList& texts) {
        // The handler is queued before the box appears and writes into the caller's list by
        // reference. That list is a local that outlives the Open or Quit that shows the box.
        fw::testing::AnswerNextModal([&texts](fw::testing::Modal& modal) {
            texts = modal.Texts();
            EXPECT_TRUE(modal.Click("OK"));
        });
    }

    // Settings a failed sync left pending in the application's domain reach
    // this test's HOME, so none is carried into the next test.
    static void FlushSettings() {
        // A directory planted at the settings file's path is what makes the domain unwritable.
        // Removing it lets this Sync write every pending value, and the ASSERT fails the test if
        // it still cannot.
        QDir(AppSettings::Domain().FilePath()).removeRecursively();
        ASSERT_TRUE(AppSettings::Domain().Sync());
    }

    // Uses the same two names as the application's settings, but a separate object, so checks look
    // at what was stored rather than at the App's fields.
    static plat::PreferenceDomain StoredSettings() {
        return plat::PreferenceDomain(QStringLiteral("Dranul"), QStringLiteral("Veilnest"));
    }

    // typed and button are captured by value because the handler runs later, inside Open. It types
    // into the first line edit of the prompt, then presses the named button. An empty typed string
    // types nothing.
    static void AnswerPassword(const QString& typed, const QString& button) {
        fw::testing::AnswerNextModal([typed, button](fw::testing::Modal& modal) {
            auto* field = modal.widget->findChild<QLineEdit*>();
            ASSERT_NE(field, nullptr);
            QTest::keyClicks(field, typed);
            EXPECT_TRUE(modal.Click(button));
        });
    }

    // Folders made here are the ones the catalog items point to.
    testsupport::ScratchFolder scratch;
};

}  // namespace

TEST_F(AppLaunchTest, TheCatalogsItemsAreShownAndTheQuitSavesThem) {
    ASSERT_NO_FATAL_FAILURE(WriteCatalog({"Alpha", "Beta", "Gamma"}));
    app = std::make_unique<App>();
    app->Open();
    ASSERT_NE(app->MainWin(), nullptr);
    EXPECT_TRUE(app->MainWin()->Visible());
    EXPECT_EQ(Rows(), QStringList({"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(testsupport::ControlNamed<ButtonList>(*app->MainWin(), "FoldersList").ListIndex(), 0);
    EXPECT_EQ(fw::testing::ModalCount(), 0);  // no password asked
    EXPECT_NE(app->AppIcon, nullptr);
    EXPECT_FALSE(app->ShowOnDoubleClick);  // the settings' value replaced the launch default

    // Row 2 differs from the launch default of 0, so the later checks show that the quit stored
    // the list's selection.
    testsupport::ControlNamed<ButtonList>(*app->MainWin(), "FoldersList").SetListIndex(2);
    EXPECT_TRUE(app->Quit());
    EXPECT_EQ(app->MainWin(), nullptr);
    EXPECT_EQ(app->SelectedItem, 2);

    // What the quit saved is what the next launch reads.
    app.reset();
    // The next launch's reading, done by hand. GetFoldersInfo fills next.sf just as SetFoldersInfo
    // read the writer's.
    App next;
    FoldersManagement::GetFoldersInfo();
    ASSERT_EQ(next.sf.size(), 3u);
    EXPECT_EQ(next.sf[2]->FolderTitle(), "Gamma");
    next.ReadPrefs();
    EXPECT_EQ(next.SelectedItem, 2);
    // No launch count was stored before this run, and the quit stored one more than that: 0 + 1 =
    // 1.
    EXPECT_EQ(next.launchedTimes, 1);
}

TEST_F(AppLaunchTest, ARequiredPasswordIsAskedBeforeTheWindowShows) {
    ASSERT_NO_FATAL_FAILURE(WriteCatalog({"Alpha"}, "sesame"));
    app = std::make_unique<App>();
    // Queued before Open, because Open waits in the password prompt until it is answered.
    AnswerPassword("sesame", "OK");
    app->Open();
    EXPECT_EQ(fw::testing::ModalCount(), 1);
    EXPECT_FALSE(app->Kill);
    ASSERT_NE(app->MainWin(), nullptr);
    EXPECT_TRUE(app->MainWin()->Visible());
    EXPECT_EQ(Rows(), QStringList({"Alpha"}));
}

TEST_F(AppLaunchTest, ACancelledPasswordQuitsAndSavesNothing) {
    ASSERT_NO_FATAL_FAILURE(WriteCatalog({"Alpha"}, "sesame"));
    // The catalog's bytes are taken before the launch, so any write at all, even of the same list,
    // would fail the final comparison.
    const QString catalog = FoldersManagement::GetFolderInfoCatalog()->NativePath();
    QFile before(catalog);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    app = std::make_unique<App>();
    AnswerPassword("wrong", "Cancel");
    app->Open();
    EXPECT_TRUE(app->Kill);
    EXPECT_TRUE(app->QuitRequested());
    // Refusing the password still leaves a main window object behind. It is never shown, and the
    // quit closes it.
    ASSERT_NE(app->MainWin(), nullptr);
    EXPECT_FALSE(app->MainWin()->Visible());
    EXPECT_TRUE(app->MainWin()->IsClosed());  // closed by the quit, never shown
    QFile after(catalog);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
}

// A logout or a termination signal while the launch waits for the user, or
// the user's Ctrl+Q or Ctrl+W in the password prompt: the prompt shows no
// menu bar, yet Quit and Close answer their keys there as in any window.
// Neither key lets the launch past the password, even with the right one
// typed and not yet confirmed: the prompt closes unanswered, which refuses
// the launch as Cancel does.
TEST_F(AppLaunchTest, AQuitBeforeTheLaunchHasFinishedSavesNothing) {
    enum class How { Quit, CtrlQ, CtrlW };
    const struct {
        const char* name;
        const char* password;
        // That message is the modal the Quit case is sent into, since an empty password asks
        // nothing.
        bool settingsUnwritable;  // the take-over of old settings then has to say so
        How how;
    } cases[] = {{"password prompt", "sesame", false, How::Quit},
                 {"settings take-over message", "", true, How::Quit},
                 {"Ctrl+Q in the password prompt", "sesame", false, How::CtrlQ},
                 {"Ctrl+W in the password prompt", "sesame", false, How::CtrlW}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TemporaryHome caseHome;
        ASSERT_NO_FATAL_FAILURE(WriteCatalog({"Alpha"}, QString::fromLatin1(c.password)));
        const QString catalog = FoldersManagement::GetFolderInfoCatalog()->NativePath();
        QFile before(catalog);
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        if (c.settingsUnwritable) {
            // A directory at the settings file's path keeps the domain from being written.
            ASSERT_TRUE(QDir().mkpath(AppSettings::Domain().FilePath()));
        }
        app = std::make_unique<App>();
        // The Quit case calls Quit from inside the waiting modal, as a logout or signal would,
        // instead of answering the modal.
        fw::testing::AnswerNextModal([this, how = c.how](fw::testing::Modal& modal) {
            if (how == How::Quit) {
                EXPECT_TRUE(app->Quit());
                return;
            }
            // Key events go to the active window, so the prompt must be active before the password
            // and shortcut are sent.
            ASSERT_TRUE(QTest::qWaitForWindowActive(modal.widget));
            auto* field = modal.widget->findChild<QLineEdit*>();
            ASSERT_NE(field, nullptr);
            QTest::keyClicks(field, "sesame");
            fw::testing::PressKey(field, how == How::CtrlQ ? Qt::Key_Q : Qt::Key_W, Qt::ControlModifier);
            // The prompt is closed right after the key, before Open returns and without OK being
            // pressed.
            EXPECT_TRUE(modal.window->IsClosed());
        });
        app->Open();
        EXPECT_TRUE(app->QuitRequested());
        EXPECT_TRUE(app->Kill);
        EXPECT_FALSE(app->Launched);
        const std::shared_ptr<MainWindow> main = app->MainWin();
        // A quit that came before the main window existed leaves MainWin null, so either null or
        // hidden passes.
        EXPECT_TRUE(main == nullptr || !main->Visible());
        QFile after(catalog);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), bytes) << "the catalog was written";
        // In the unwritable case, the values pending from the take-over are flushed here so they
        // do not reach the next case. In the others, no launch count may have been stored at all.
        if (c.settingsUnwritable) {
            ASSERT_NO_FATAL_FAILURE(FlushSettings());
        } else {
            EXPECT_FALSE(StoredSettings().IsNumber(QStringLiteral("LaunchedTimes"))) << "the settings were written";
        }
        app.reset();
    }
}

TEST_F(AppLaunchTest, ALostDisplayWritesTheListAndTheSettingsOfALaunchThatWentThrough) {
    const struct {
        const char* name;
        const char* typed;  // what the launch password prompt is given
        // A null typed string means the prompt gets empty text and Cancel.
        bool written;
    } cases[] = {{"launched", "sesame", true}, {"password refused", nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TemporaryHome caseHome;
        ASSERT_NO_FATAL_FAILURE(WriteCatalog({"Alpha", "Beta"}, "sesame"));
        const QString catalog = FoldersManagement::GetFolderInfoCatalog()->NativePath();
        // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
        QFile::remove(catalog + QStringLiteral(".before"));
        ASSERT_TRUE(QFile::copy(catalog, catalog + QStringLiteral(".before")));
        app = std::make_unique<App>();
        AnswerPassword(QString::fromLatin1(c.typed ? c.typed : ""), c.typed ? "OK" : "Cancel");
        app->Open();
        if (c.written) {
            ASSERT_TRUE(app->MainWin()->Visible());
            // Row 1 is selected so the stored SelectedItem can only have come from this run's
            // list.
            testsupport::ControlNamed<ButtonList>(*app->MainWin(), "FoldersList").SetListIndex(1);
        }

        // Only DisplayLost may write here. Kill is set before the close below, so the test's own
        // closing adds nothing.
        app->DisplayLost();
        if (app->MainWin()) {
            app->Kill = true;  // the test's own teardown of the windows writes nothing
            app->MainWin()->Close();
        }
        app.reset();

        // The launch count exists only when the password let the launch through. A refused launch
        // writes no settings.
        EXPECT_EQ(StoredSettings().IsNumber(QStringLiteral("LaunchedTimes")), c.written);
        if (c.written) {
            EXPECT_EQ(StoredSettings().Int32Value(QStringLiteral("SelectedItem")), 1);
            App next;
            FoldersManagement::GetFoldersInfo();
            EXPECT_EQ(next.sf.size(), 2u);
            // The password requirement read from the original catalog survives the rewrite.
            EXPECT_TRUE(next.RequirePassword);
        } else {
            QFile before(catalog + QStringLiteral(".before"));
            QFile after(catalog);
            ASSERT_TRUE(before.open(QIODevice::ReadOnly));
            ASSERT_TRUE(after.open(QIODevice::ReadOnly));
            EXPECT_EQ(after.readAll(), before.readAll());
        }
    }
}

TEST_F(AppLaunchTest, ADamagedCatalogIsReportedSetAsideAndTheNewListIsKept) {
    const QByteArray damaged("this is not a catalog at all, just some words and \x01\x02\x03 bytes");
    for (const bool displayLost : {false, true}) {
        SCOPED_TRACE(displayLost ? "the display is lost" : "the user quits");
        testsupport::TemporaryHome caseHome;
        // The modal count runs across cases, so it is reset to let each case expect exactly one
        // box.
        fw::testing::ResetModalCount();
        const QString catalog = FoldersManagement::GetFolderInfoCatalog()->NativePath();
        {
            QFile file(catalog);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(damaged);
        }
        QStringList texts;
        ReadNextMessage(texts);
        app = std::make_unique<App>();
        app->Open();
        EXPECT_EQ(fw::testing::ModalCount(), 1);
        EXPECT_TRUE(app->CatalogLoadFailed);
        // The user learns once where the old file went, and is not told that
        // this run is lost: it is saved as any other.
        const QString shown = texts.join(u'\n');
        EXPECT_FALSE(shown.contains("saved")) << shown.toStdString();
        EXPECT_FALSE(shown.contains("next launch")) << shown.toStdString();
        // The name of the set-aside copy has a suffix the test can't know in advance, so it is
        // found by the wildcard. Exactly one must exist.
        const QStringList keptAside = QDir(QFileInfo(catalog).absolutePath())
                                          .entryList({QFileInfo(catalog).fileName() + ".damaged-*"}, QDir::Files);
        ASSERT_EQ(keptAside.size(), 1);
        // The message names that file once, so the user learns where the old catalog went.
        EXPECT_EQ(shown.count(keptAside.first()), 1) << shown.toStdString();
        ASSERT_NE(app->MainWin(), nullptr);
        EXPECT_EQ(testsupport::ControlNamed<ButtonList>(*app->MainWin(), "FoldersList").ListCount(), 0);
        EXPECT_EQ(testsupport::ControlNamed<fw::PagePanel>(*app->MainWin(), "FolderPanel").Value(), 1);

        // An item added in this run, and the settings, outlive it.
        QDir().mkpath(scratch.FilePath("Added"));
        app->MainWin()->AddFolderItems({fw::FolderItem::FromPath(scratch.FilePath("Added"))});
        // Adding items finishes off the calling thread, so the list is counted only after every
        // thread is idle.
        fw::testing::RunThreadsUntilIdle();
        ASSERT_EQ(testsupport::ControlNamed<ButtonList>(*app->MainWin(), "FoldersList").ListCount(), 1);
        if (displayLost) {
            app->DisplayLost();
            app->Kill = true;  // the test's own teardown of the windows writes nothing
            app->MainWin()->Close();
        } else {
            EXPECT_TRUE(app->Quit());
        }
        app.reset();
        App next;
        EXPECT_FALSE(FoldersManagement::GetFoldersInfo());
        ASSERT_EQ(next.sf.size(), 1u);
        EXPECT_EQ(next.sf[0]->FolderTitle(), "Added");
        next.ReadPrefs();
        // The damaged run had no stored launch count, so its quit or lost display stored 1.
        EXPECT_EQ(next.launchedTimes, 1);
        QFile aside(QFileInfo(catalog).absolutePath() + u'/' + keptAside.first());
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        // The copy keeps the damaged bytes unchanged, with no rewrite or trimming.
        EXPECT_EQ(aside.readAll(), damaged);
    }
}

TEST_F(AppLaunchTest, ACatalogThatCantBeSetAsideKeepsTheListFromBeingSavedAndSaysSo) {
    // An older catalog that can't be taken over: the list saved would take its place.
    const QString older = plat::Xdg::ConfigHome() + QStringLiteral("/Dranul/Veilnest/Application Settings");
    // A directory where the old catalog's file would be, so taking it over fails.
    ASSERT_TRUE(QDir().mkpath(older));
    QStringList texts;
    ReadNextMessage(texts);
    // Said in the user's language.
    fw::Locale::InstallTable({{QStringLiteral("App.kAddedItemsNotKept"),
                               QStringLiteral("Quel che aggiungi ora non sar\u00E0 nella lista al prossimo avvio.")}});
    // The guard puts back the empty table on every exit from the test, including a failed ASSERT.
    const auto english = qScopeGuard([] { fw::Locale::InstallTable({}); });
    app = std::make_unique<App>();
    app->Open();
    EXPECT_TRUE(app->CatalogWriteRefused);
    const QString shown = texts.join(u'\n');
    EXPECT_TRUE(shown.contains(QStringLiteral("Quel che aggiungi ora non sar\u00E0 nella lista al prossimo avvio.")))
        << shown.toStdString();
    ASSERT_NE(app->MainWin(), nullptr);
    QDir().mkpath(scratch.FilePath("Added"));
    app->MainWin()->AddFolderItems({fw::FolderItem::FromPath(scratch.FilePath("Added"))});
    fw::testing::RunThreadsUntilIdle();
    EXPECT_TRUE(app->Quit());
    // Only the launch message was shown. The quit that refuses to save the list shows no box of
    // its own.
    EXPECT_EQ(fw::testing::ModalCount(), 1) << "the quit says nothing more";
    // No new catalog was made in the data folder, and the old directory was left as it was.
    EXPECT_FALSE(QFileInfo::exists(plat::Xdg::DataHome() + QStringLiteral("/Dranul/Veilnest/Application Settings")));
    EXPECT_TRUE(QFileInfo(older).isDir());
    // The list not being saved does not stop the settings from being written.
    EXPECT_EQ(StoredSettings().Int32Value(QStringLiteral("LaunchedTimes")), 1) << "the settings are saved";
}

TEST_F(AppLaunchTest, ASettingsTakeOverThatCannotBeWrittenIsShownAndTheLaunchGoesOn) {
    // A folder where the settings file goes: the domain can't be written.
    ASSERT_TRUE(QDir().mkpath(AppSettings::Domain().FilePath()));
    app = std::make_unique<App>();
    QStringList texts;
    bool windowShownAtMessage = true;
    fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
        texts = modal.Texts();
        // Starts as true, so the check below also fails if the handler never runs. A visible
        // window when the message appears would mean it came after the launch instead of during
        // it.
        windowShownAtMessage = app->MainWin() == nullptr || app->MainWin()->Visible();
        EXPECT_TRUE(modal.Click("OK"));
    });
    app->Open();
    EXPECT_EQ(fw::testing::ModalCount(), 1);
    EXPECT_TRUE(texts.contains("Can't update the application preferences.")) << texts.join(" | ").toStdString();
    EXPECT_FALSE(windowShownAtMessage);  // told while the launch takes over the settings
    ASSERT_NE(app->MainWin(), nullptr);
    EXPECT_TRUE(app->MainWin()->Visible());

    // The marker waited in the domain and reaches the disk with the next sync that works.
    EXPECT_FALSE(StoredSettings().BooleanValue("Updated"));
    ASSERT_NO_FATAL_FAILURE(FlushSettings());
    EXPECT_TRUE(StoredSettings().BooleanValue("Updated"));
}

TEST_F(AppLaunchTest, AFailedSaveAtQuitSaysWhatWasNotWritten) {
    // Filling the placeholder with an empty string leaves the message's fixed text to search for,
    // whatever file name the real message holds.
    const QString listNotSaved = AppSettings::kListNotSaved().arg(QString());
    const QString settingsNotSaved = AppSettings::kCantWritePreferences();
    const struct {
        const char* name;
        bool catalogFails;
        bool settingsFail;
    } cases[] = {{"catalog", true, false}, {"settings", false, true}, {"both", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TemporaryHome caseHome;
        fw::testing::ResetModalCount();
        app = std::make_unique<App>();
        app->Open();
        ASSERT_NE(app->MainWin(), nullptr);
        if (c.catalogFails) {
            // A file where the catalog's folders should be.
            const QString maker = plat::Xdg::DataHome() + QStringLiteral("/Dranul");
            ASSERT_TRUE(QDir(maker).removeRecursively());
            QFile blocker(maker);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        if (c.settingsFail) {
            // The settings file written at launch is removed first, since mkpath cannot make a
            // directory where a file stands.
            QFile::remove(AppSettings::Domain().FilePath());
            ASSERT_TRUE(QDir().mkpath(AppSettings::Domain().FilePath()));
        }
        QStringList texts;
        ReadNextMessage(texts);
        EXPECT_TRUE(app->Quit());
        EXPECT_EQ(fw::testing::ModalCount(), 1);
        // One box; the settings' failure stands as a sentence of its own.
        const QString shown = texts.join(u'\n');
        // Split into lines so the settings message has to match a whole line, standing on its own
        // and not inside the list's sentence.
        const QStringList lines = shown.split(u'\n');
        EXPECT_EQ(shown.contains(listNotSaved), c.catalogFails) << shown.toStdString();
        EXPECT_EQ(lines.contains(settingsNotSaved), c.settingsFail) << shown.toStdString();
        EXPECT_FALSE(shown.contains("Exception")) << shown.toStdString();
        // Lets the pending settings reach this case's HOME, so the blocked write is not carried
        // into the next case.
        ASSERT_NO_FATAL_FAILURE(FlushSettings());
        app.reset();
    }
}

TEST_F(AppLaunchTest, AFailedSaveAtAQuitNobodyCanAnswerGoesToTheLog) {
    fw::testing::ResetModalCount();
    app = std::make_unique<App>();
    app->Open();
    ASSERT_NE(app->MainWin(), nullptr);
    // A file where the catalog's folders should be.
    const QString maker = plat::Xdg::DataHome() + QStringLiteral("/Dranul");
    ASSERT_TRUE(QDir(maker).removeRecursively());
    QFile blocker(maker);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    ::testing::internal::CaptureStderr();
    // With nobody to answer, the failure goes to stderr and no box is shown. The capture collects
    // what it writes.
    EXPECT_TRUE(app->QuitUnattended());
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(fw::testing::ModalCount(), 0);
    EXPECT_NE(logged.find(AppSettings::kListNotSaved().arg(QString()).toStdString()), std::string::npos) << logged;
    // A failed list save does not keep the settings from being stored.
    EXPECT_TRUE(StoredSettings().IsNumber(QStringLiteral("LaunchedTimes"))) << "the settings were not saved";
}

TEST_F(AppLaunchTest, TheQuitEmptiesTheRecentFilesOnlyWhenAsked) {
    // A recent-files store in the XML bookmark format with one entry, whose name the checks look
    // for.
    const QByteArray recent =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<xbel version=\"1.0\" xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\">\n"
        "  <bookmark href=\"file:///home/user/hidden/plan.txt\" added=\"2024-01-01T00:00:00Z\"/>\n"
        "</xbel>\n";
    for (const bool clear : {true, false}) {
        SCOPED_TRACE(clear ? "option set" : "option unset");
        testsupport::TemporaryHome caseHome;
        const QString store = RecentItems::StorePath();
        {
            QFile file(store);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(recent);
        }
        app = std::make_unique<App>();
        app->Open();
        ASSERT_NE(app->MainWin(), nullptr);
        // Set after Open, so the value the quit uses and stores is the one the run holds at that
        // moment.
        app->ClearRecentsAtQuit = clear;
        EXPECT_TRUE(app->Quit());

        QFile file(store);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray after = file.readAll();
        if (clear) {
            EXPECT_FALSE(after.contains("plan.txt"));
            // Clearing empties the entries but keeps a valid XML bookmark document, instead of
            // deleting the file.
            EXPECT_TRUE(after.contains("<xbel"));
        } else {
            // Left unset, the store is not touched at all, down to the byte.
            EXPECT_EQ(after, recent);
        }
        EXPECT_EQ(StoredSettings().BooleanValue("ClearRecentsAtQuit"), clear);
        app.reset();
    }
}
