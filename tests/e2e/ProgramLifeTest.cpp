// The real program, as a user runs it: on a desktop of its own (an X server,
// a window manager, a session bus), driven by keys, signals and a second
// launch, and watched from outside: its windows, its exit status, the files
// it leaves.
#include "AccessibleReader.h"
#include "ProgramFixture.h"
#include "app/MakerSite.h"

#include "support/FileSystemTestSupport.h"
#include "support/SavedCatalog.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <csignal>

namespace {

using e2e::kEndMs;
using e2e::kTitle;

class ProgramLifeTest : public e2e::ProgramFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(busFolder.isValid());
        const QString problem = desktop.Start(busFolder.path());
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    }

    void TearDown() override {
        if (!HasFailure()) return;
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString picture = QDir::currentPath() + QStringLiteral("/e2e-%1.png").arg(QString::fromLatin1(info->name()));
        desktop.Screenshot(picture);
        std::fprintf(stderr, "The screen at the failure: %s\n", qPrintable(picture));
    }

    // Launches the program and waits for its first window; with an opener,
    // the program hands what it opens to that stand-in. `environment` adds
    // to the desktop's.
    std::optional<QString> Launch(e2e::RunningProgram& program, const e2e::StandInOpener* opener = nullptr,
                                  QProcessEnvironment environment = {}) {
        if (opener != nullptr) environment.insert(QStringLiteral("PATH"), opener->Path());
        if (!program.Start(environment)) return std::nullopt;
        return desktop.WaitForWindow(kTitle, program.ProcessId());
    }

    // Starts our session manager; the program started with `session` registers with it.
    static void StartSessionManager(QProcess& manager, QProcessEnvironment& session) {
        testsupport::DieWithParent(manager);
        manager.start(QStringLiteral(VEILNEST_E2E_SESSION_MANAGER), {});
        const QByteArray address = testsupport::ReadLine(manager);
        ASSERT_TRUE(address.startsWith("SESSION_MANAGER=")) << address.toStdString();
        session.insert(QStringLiteral("SESSION_MANAGER"), QString::fromLatin1(address.mid(16)));
    }

    // An item to remove from disk once the program has it in its list. It
    // has a folder of its own: an item made in its folder later could take
    // the number the system gave it, and pass for it moved.
    static QString Gone(const QString& tag) { return QStringLiteral("Away %1/Gone %1").arg(tag); }

    // Hides at quit a list whose second item can't be hidden (it is gone
    // from disk), between two that can; the first is the selected row.
    // Answers the names of the three, made unique by `tag`.
    QStringList ListWithAnItemGone(const QString& tag) {
        const QStringList names{QStringLiteral("First ") + tag, Gone(tag), QStringLiteral("Last ") + tag};
        EXPECT_NO_FATAL_FAILURE(WriteCatalog(names));
        EXPECT_NO_FATAL_FAILURE(WriteSettings({{QStringLiteral("AllInvisibleAtQuit"), true}}));
        return names;
    }
    void RemoveFromDisk(const QString& name) const { ASSERT_TRUE(QDir(scratch.FilePath(name)).removeRecursively()); }

    // Two wrong passwords in the launch prompt, with a hold of Return each:
    // one try each, so the third is still to come, and nothing comes up.
    void HoldReturnOnTwoWrongPasswords(e2e::RunningProgram& program, const QString& prompt) {
        for (int hold = 1; hold <= 2; ++hold) {
            SCOPED_TRACE(hold);
            ASSERT_TRUE(desktop.TypeText(prompt, QStringLiteral("wrong")));
            ASSERT_TRUE(desktop.HoldKey(prompt, QStringLiteral("Return"), 1500));
            // A window the program brought up, or its end, would come by now.
            QThread::msleep(500);
            ASSERT_TRUE(program.Running()) << "the tries ran out in one hold\n" << program.Output().toStdString();
            ASSERT_FALSE(desktop.WindowGone(prompt)) << "the tries ran out in one hold";
            EXPECT_FALSE(desktop.WaitForOtherWindow(program.ProcessId(), prompt, 0)) << "a message came up";
        }
    }

    // Opens Preferences, then About from the main window's Help menu, and
    // holds Ctrl+W on Preferences, which comes to the front again: it closes
    // Preferences alone, not the windows the window manager hands the
    // keyboard on to as it goes, and the program runs on.
    void HoldCtrlWOverPreferencesAndAbout(e2e::RunningProgram& program, const QString& window) {
        ASSERT_TRUE(desktop.Type(window, {QStringLiteral("ctrl+comma")}));
        const auto prefs = desktop.WaitForWindow(QStringLiteral("General"), program.ProcessId());
        ASSERT_TRUE(prefs) << program.Output().toStdString();
        // Help > About Veilnest, the menu's last item.
        ASSERT_TRUE(desktop.Type(window, {QStringLiteral("alt+h"), QStringLiteral("Up"), QStringLiteral("Return")}));
        const auto about = desktop.WaitForWindow(QStringLiteral("About Veilnest"), program.ProcessId());
        ASSERT_TRUE(about) << program.Output().toStdString();
        ASSERT_TRUE(desktop.HoldKey(*prefs, QStringLiteral("ctrl+w"), 1500));
        ASSERT_TRUE(WaitFor([&] { return desktop.WindowGone(*prefs); })) << program.Output().toStdString();
        // A window closed by a repeat, or the program's end, would come by now.
        QThread::msleep(500);
        ASSERT_TRUE(program.Running()) << "the held key quit the program\n" << program.Output().toStdString();
        EXPECT_TRUE(desktop.Viewable(*about)) << "the held key closed the window behind";
        EXPECT_TRUE(desktop.Viewable(window));
    }

    e2e::Desktop desktop;
};

}  // namespace

TEST_F(ProgramLifeTest, EveryWayOfQuittingEndsTheProcessWithStatusZeroAfterTheSave) {
    ASSERT_NO_FATAL_FAILURE(WriteCatalog({"Letters"}));
    const struct {
        const char* name;
        QStringList keys;
    } ways[] = {
        {"Quit (Ctrl+Q)", {QStringLiteral("ctrl+q")}},
        {"File > Close (Ctrl+W)", {QStringLiteral("ctrl+w")}},
        {"the window manager's close (Alt+F4)", {QStringLiteral("alt+F4")}},
    };
    int runs = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        e2e::RunningProgram program(desktop);
        const auto window = Launch(program);
        ASSERT_TRUE(window) << program.Output().toStdString();
        ASSERT_TRUE(desktop.TypeUntilGone(*window, way.keys));
        ASSERT_NO_FATAL_FAILURE(ExpectEndedWithStatusZero(program));
        EXPECT_EQ(StoredSettings().Int32Value(QStringLiteral("LaunchedTimes")), ++runs);
    }
}

TEST_F(ProgramLifeTest, AQuitWhileTheInfoIsComputedEndsAtOnce) {
    ASSERT_NO_FATAL_FAILURE(WriteCatalog({"Archive"}));
    // Enough entries that the size walk is still going when the quit comes.
    for (int folder = 0; folder < 200; ++folder) {
        const QString path = scratch.FilePath(QStringLiteral("Archive/%1").arg(folder));
        ASSERT_TRUE(QDir().mkpath(path));
        for (int file = 0; file < 100; ++file) {
            QFile entry(QStringLiteral("%1/%2").arg(path).arg(file));
            ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        }
    }
    ASSERT_NO_FATAL_FAILURE(WriteSettings({{QStringLiteral("InfoTriangleValue"), true}}));
    e2e::RunningProgram program(desktop);
    const auto window = Launch(program);
    ASSERT_TRUE(window) << program.Output().toStdString();
    ASSERT_TRUE(desktop.TypeUntilGone(*window, {QStringLiteral("ctrl+q")}));
    ASSERT_NO_FATAL_FAILURE(ExpectEndedWithStatusZero(program));
}

TEST_F(ProgramLifeTest, ItemsShownAtLaunchAreHiddenAgainAtTheQuit) {
    ASSERT_NO_FATAL_FAILURE(WriteCatalog({"Alpha", "Beta"}));
    ASSERT_NO_FATAL_FAILURE(WriteSettings({{QStringLiteral("AllInvisibleAtQuit"), true}}));
    {
        e2e::RunningProgram program(desktop);
        const auto window = Launch(program);
        ASSERT_TRUE(window) << program.Output().toStdString();
        ASSERT_TRUE(desktop.TypeUntilGone(*window, {QStringLiteral("ctrl+q")}));
        ASSERT_NO_FATAL_FAILURE(ExpectEndedWithStatusZero(program));
        EXPECT_TRUE(Hidden(QStringLiteral("Alpha")));
        EXPECT_TRUE(Hidden(QStringLiteral("Beta")));
    }
    ASSERT_NO_FATAL_FAILURE(WriteSettings({{QStringLiteral("AllVisibleAtOpen"), true}}));
    e2e::RunningProgram program(desktop);
    ASSERT_TRUE(Launch(program)) << program.Output().toStdString();
    EXPECT_TRUE(WaitFor([&] { return Shown(QStringLiteral("Alpha")) && Shown(QStringLiteral("Beta")); }))
        << "not shown at launch";
    program.Signal(SIGTERM);  // a logout
    ASSERT_NO_FATAL_FAILURE(ExpectEndedWithStatusZero(program));
    EXPECT_TRUE(Hidden(QStringLiteral("Alpha")));
    EXPECT_TRUE(Hidden(QStringLiteral("Beta")));
    EXPECT_EQ(StoredSettings().Int32Value(QStringLiteral("LaunchedTimes")), 2);
}

// The user showed or hid listed items with a file manager since the last
// run, so the catalog says the opposite of the disk. A launch and a quit with
// neither launch nor quit option leave every name and the .hidden list as
// they were.
TEST_F(ProgramLifeTest, AnIdleRunLeavesItemsChangedOutsideItAsTheyAre) {
    constexpr int kEach = 15;
    QStringList names;
    for (int i = 0; i < 2 * kEach; ++i) names << QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0'));
    ASSERT_NO_FATAL_FAILURE(WriteCatalog(names));  // listed shown
    QDir folder(scratch.Path());
    QByteArray lines;
    // The first half hidden outside the program, the second half listed
    // hidden and shown outside.
    for (int i = 0; i < kEach; ++i) {
        ASSERT_TRUE(folder.rename(names[i], u'.' + names[i]));
        lines += '.' + names[i].toUtf8() + '\n';
    }
    {
        QFile list(scratch.FilePath(QStringLiteral(".hidden")));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(lines);
    }
    {
        AppState writer;
        for (int i = 0; i < 2 * kEach; ++i) {
            const QString name = i < kEach ? u'.' + names[i] : names[i];
            writer.sf.push_back(std::make_shared<Veilnest>(fw::FolderItem::FromPath(scratch.FilePath(name))));
            if (i >= kEach) {
                ASSERT_EQ(writer.sf.back()->Hide(), Veilnest::kDone);
            }
        }
        ASSERT_TRUE(FoldersManagement::SetFoldersInfo());
        for (int i = kEach; i < 2 * kEach; ++i) ASSERT_EQ(writer.sf[size_t(i)]->Show(), Veilnest::kDone);
    }
    const auto state = [&] {
        QFile list(scratch.FilePath(QStringLiteral(".hidden")));
        const QByteArray hidden = list.open(QIODevice::ReadOnly) ? list.readAll() : QByteArray();
        return (folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name).join(u' ') +
                QStringLiteral("\n") + QString::fromUtf8(hidden))
            .toStdString();
    };
    const std::string before = state();
    ASSERT_NE(before.find(".Item 00"), std::string::npos);
    ASSERT_NE(before.find(" Item 29"), std::string::npos);

    e2e::RunningProgram program(desktop);
    const auto window = Launch(program);
    ASSERT_TRUE(window) << program.Output().toStdString();
    EXPECT_EQ(state(), before) << "changed by the launch";
    ASSERT_TRUE(desktop.TypeUntilGone(*window, {QStringLiteral("ctrl+q")}));
    ASSERT_NO_FATAL_FAILURE(ExpectEndedWithStatusZero(program));
    EXPECT_EQ(state(), before) << "changed by the quit";
}

TEST_F(ProgramLifeTest, TerminationSignalsRunTheWholeQuit) {
    ASSERT_NO_FATAL_FAILURE(WriteCatalog({"Letters"}));
    ASSERT_NO_FATAL_FAILURE(WriteSettings({{QStringLiteral("AllInvisibleAtQuit"), true},
                                           {QStringLiteral("AllVisibleAtOpen"), true}}));
    int runs = 0;
    for (const int signo : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signo));
        e2e::RunningProgram program(desktop);
        ASSERT_TRUE(Launch(program)) << program.Output().toStdString();
        ASSERT_TRUE(WaitFor([&] { return Shown(QStringLiteral("Letters")); })) << "not shown at launch";
        program.Signal(signo);
        ASSERT_NO_FATAL_FAILURE(ExpectEndedWithStatusZero(program));
        EXPECT_TRUE(Hidden(QStringLiteral("Letters"))) << "hide-at-quit was skipped";
        EXPECT_EQ(StoredSettings().Int32Value(QStringLiteral("LaunchedTimes")), ++runs) << "the settings were not saved";
    }
}

TEST_F(ProgramLifeTest, TheSessionManagersLogoutRunsTheWholeQuit) {
    ASSERT_NO_FATAL_FAILURE(WriteCatalog({"Letters"}));
    ASSERT_NO_FATAL_FAILURE(WriteSettings({{QStringLiteral("AllInvisibleAtQuit"), true}}));
    QProcess manager;
    QProcessEnvironment session;
    ASSERT_NO_FATAL_FAILURE(StartSessionManager(manager, session));

    e2e::RunningProgram program(desktop);
    ASSERT_TRUE(program.Start(session));
    ASSERT_TRUE(desktop.WaitForWindow(kTitle, program.ProcessId())) << program.Output().toStdString();
    ASSERT_EQ(testsupport::ReadLine(manager), QByteArray("registered"));
    manager.write("shutdown\n");
    ASSERT_TRUE(manager.waitForBytesWritten(kEndMs));
    ASSERT_NO_FATAL_FAILURE(ExpectEndedWithStatusZero(program));
    EXPECT_TRUE(Hidden(QStringLiteral("Letters"))) << "hide-at-quit was skipped";
    EXPECT_EQ(StoredSettings().Int32Value(QStringLiteral("LaunchedTimes")), 1) << "the settings were not saved";
    testsupport::StopProcess(manager);
}

TEST_F(ProgramLifeTest, ATerminationSignalQuitsWithoutAskingThoughAnItemCannotBeHidden) {
    ASSERT_NO_FATAL_FAILURE(WriteSettings({{QStringLiteral("AllInvisibleAtQuit"), true}}));
    // The selected row goes through the switch, the others one by one.
    const struct {
        const char* name;
        int failingRow;
        bool longName;  // else removed from disk after the launch
    } cases[] = {
        {"the selected item gone from disk", 0, false},
        {"another item gone from disk", 1, false},
        {"an item whose name leaves no room for the dot", 1, true},
    };
    int runs = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString tag = QString::number(runs);
        QStringList names{QStringLiteral("One ") + tag, QStringLiteral("Two ") + tag, QStringLiteral("Three ") + tag};
        names[c.failingRow] = c.longName ? tag + QString(255 - tag.size(), QLatin1Char('n')) : Gone(tag);
        ASSERT_NO_FATAL_FAILURE(WriteCatalog(names));
        e2e::RunningProgram program(desktop);
        ASSERT_TRUE(Launch(program)) << program.Output().toStdString();
        if (!c.longName) {
            ASSERT_NO_FATAL_FAILURE(RemoveFromDisk(names[c.failingRow]));
        }
        program.Signal(SIGTERM);
        ASSERT_NO_FATAL_FAILURE(ExpectEndedWithStatusZero(program));
        EXPECT_EQ(StoredSettings().Int32Value(QStringLiteral("LaunchedTimes")), ++runs) << "the settings were not saved";
        for (int row = 0; row < names.size(); ++row) {
            if (row != c.failingRow) {
                EXPECT_TRUE(Hidden(names[row])) << names[row].toStdString() << " was left visible\n" << program.Output().toStdString();
            }
        }
        if (c.longName) {
            EXPECT_TRUE(Shown(names[c.failingRow]));
        }
        // Why it wasn't hidden is in the log, with the item's name.
        EXPECT_TRUE(program.Output().contains(names[c.failingRow])) << program.Output().toStdString();
    }
}

// The hiding at quit stops when the quit's time is up or a second signal
// comes, so that the settings and the list are still saved before the
// session ends the program. Told by what the program leaves, not by how
// fast it goes: both signals wait while the program is stopped, so the
// second one is there when the hiding first gives way to the event loop,
// and the items after that are left as they were.
TEST_F(ProgramLifeTest, ASecondSignalEndsTheHidingAtQuitAndTheQuitRunsOn) {
    constexpr int kItems = 200;
    QStringList names;
    for (int i = 0; i < kItems; ++i) names << QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0'));
    ASSERT_NO_FATAL_FAILURE(WriteCatalog(names));
    ASSERT_NO_FATAL_FAILURE(WriteSettings({{QStringLiteral("AllInvisibleAtQuit"), true}}));
    e2e::RunningProgram program(desktop);
    ASSERT_TRUE(Launch(program)) << program.Output().toStdString();
    program.Signal(SIGSTOP);
    program.Signal(SIGTERM);
    program.Signal(SIGINT);
    program.Signal(SIGCONT);
    ASSERT_NO_FATAL_FAILURE(ExpectEndedWithStatusZero(program));
    EXPECT_EQ(StoredSettings().Int32Value(QStringLiteral("LaunchedTimes")), 1) << "the settings were not saved";
    int shown = 0;
    for (const QString& name : names) {
        if (Shown(name)) {
            ++shown;
        } else {
            EXPECT_TRUE(Hidden(name)) << name.toStdString() << " was left half hidden";
        }
    }
    EXPECT_GT(shown, kItems / 2) << "the hiding went on after the second signal";
}

TEST_F(ProgramLifeTest, ALogoutAsksAboutAnItemThatCannotBeHiddenOnlyWhenItMayInteract) {
    const struct {
        const char* name;
        const char* request;
        bool asks;
    } cases[] = {
        {"no interaction allowed", "shutdown-no-interaction\n", false},
        {"interaction allowed", "shutdown\n", true},
    };
    int runs = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList names = ListWithAnItemGone(QString::number(runs));
        QProcess manager;
        QProcessEnvironment session;
        ASSERT_NO_FATAL_FAILURE(StartSessionManager(manager, session));
        e2e::RunningProgram program(desktop);
        ASSERT_TRUE(program.Start(session));
        const auto window = desktop.WaitForWindow(kTitle, program.ProcessId());
        ASSERT_TRUE(window) << program.Output().toStdString();
        ASSERT_EQ(testsupport::ReadLine(manager), QByteArray("registered"));
        ASSERT_NO_FATAL_FAILURE(RemoveFromDisk(names[1]));
        manager.write(c.request);
        ASSERT_TRUE(manager.waitForBytesWritten(kEndMs));
        if (c.asks) {
            const auto message = desktop.WaitForOtherWindow(program.ProcessId(), *window);
            ASSERT_TRUE(message) << "the missing item was not told\n" << program.Output().toStdString();
            ASSERT_TRUE(desktop.TypeUntilGone(*message, {QStringLiteral("Return")}));
        }
        ASSERT_NO_FATAL_FAILURE(ExpectEndedWithStatusZero(program));
        EXPECT_TRUE(Hidden(names[0]));
        EXPECT_TRUE(Hidden(names[2])) << program.Output().toStdString();
        EXPECT_EQ(StoredSettings().Int32Value(QStringLiteral("LaunchedTimes")), ++runs) << "the settings were not saved";
        testsupport::StopProcess(manager);
    }
}

TEST_F(ProgramLifeTest, ASecondLaunchWhileTheFirstCopyQuitsStartsOnceItHasEnded) {
    const QStringList names = ListWithAnItemGone(QStringLiteral("list"));
    e2e::RunningProgram first(desktop);
    const auto window = Launch(first);
    ASSERT_TRUE(window) << first.Output().toStdString();
    ASSERT_NO_FATAL_FAILURE(RemoveFromDisk(names[1]));
    // The quit hides the items and stops at the missing one, asking the user.
    ASSERT_TRUE(desktop.Type(*window, {QStringLiteral("ctrl+q")}));
    const auto message = desktop.WaitForOtherWindow(first.ProcessId(), *window);
    ASSERT_TRUE(message) << first.Output().toStdString();

    e2e::RunningProgram second(desktop);
    ASSERT_TRUE(second.Start());
    // It learns that the first copy is quitting, and waits.
    ASSERT_TRUE(WaitFor([&] { return second.Output().contains(QStringLiteral("quitting")) || !second.Running(); }))
        << second.Output().toStdString();
    QThread::msleep(500);
    ASSERT_TRUE(second.Running()) << "the second launch ended while the first copy was quitting\n"
                                  << second.Output().toStdString();
    EXPECT_FALSE(desktop.WaitForWindow(kTitle, second.ProcessId(), 0));

    // The user answers; the first copy ends its quit, and the second starts.
    ASSERT_TRUE(desktop.TypeUntilGone(*message, {QStringLiteral("Return")}));
    ASSERT_NO_FATAL_FAILURE(ExpectEndedWithStatusZero(first));
    EXPECT_TRUE(Hidden(names[2]));
    const auto secondWindow = desktop.WaitForWindow(kTitle, second.ProcessId());
    ASSERT_TRUE(secondWindow) << second.Output().toStdString();
    EXPECT_TRUE(desktop.Viewable(*secondWindow));
    EXPECT_EQ(StoredSettings().Int32Value(QStringLiteral("LaunchedTimes")), 1) << "the first copy's settings";

    // The item is back: this quit has nothing to ask.
    ASSERT_TRUE(QDir().mkpath(scratch.FilePath(names[1])));
    ASSERT_TRUE(desktop.TypeUntilGone(*secondWindow, {QStringLiteral("ctrl+q")}));
    ASSERT_NO_FATAL_FAILURE(ExpectEndedWithStatusZero(second));
    EXPECT_EQ(StoredSettings().Int32Value(QStringLiteral("LaunchedTimes")), 2) << "the second copy did not take over";
}

TEST_F(ProgramLifeTest, ASecondLaunchBringsTheFirstCopyForwardAndTouchesNothing) {
    ASSERT_NO_FATAL_FAILURE(WriteCatalog({"Letters"}));
    e2e::RunningProgram first(desktop);
    const auto window = Launch(first);
    ASSERT_TRUE(window) << first.Output().toStdString();
    ASSERT_TRUE(desktop.X(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QStringLiteral("--sync"), *window}));
    // The window manager may unmap the window a moment after it says it is minimized.
    ASSERT_TRUE(WaitFor([&] { return !desktop.Viewable(*window); })) << "the window was not minimized";
    const std::map<std::string, std::string> before = KeptFiles();

    e2e::RunningProgram second(desktop);
    ASSERT_TRUE(second.Start());
    ASSERT_NO_FATAL_FAILURE(ExpectEndedWithStatusZero(second));
    EXPECT_TRUE(WaitFor([&] { return desktop.Viewable(*window); })) << "the first copy did not come forward";
    EXPECT_EQ(KeptFiles(), before) << "the second launch changed a file";

    ASSERT_TRUE(desktop.TypeUntilGone(*window, {QStringLiteral("ctrl+q")}));
    ASSERT_NO_FATAL_FAILURE(ExpectEndedWithStatusZero(first));
}

TEST_F(ProgramLifeTest, ACopyThatWasKilledDoesNotKeepTheNextFromStarting) {
    {
        e2e::RunningProgram killed(desktop);
        ASSERT_TRUE(Launch(killed)) << killed.Output().toStdString();
        killed.Signal(SIGKILL);
        ASSERT_TRUE(killed.Ended(kEndMs));
    }
    e2e::RunningProgram next(desktop);
    const auto window = Launch(next);
    ASSERT_TRUE(window) << next.Output().toStdString();
    ASSERT_TRUE(desktop.TypeUntilGone(*window, {QStringLiteral("ctrl+q")}));
    ASSERT_NO_FATAL_FAILURE(ExpectEndedWithStatusZero(next));
}

TEST_F(ProgramLifeTest, ARefusedLaunchPasswordEndsTheProcessAndWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(WriteCatalog({"Letters"}, QStringLiteral("sesame")));
    // The settings of older versions were taken over by an earlier launch;
    // a launch takes them over before it asks the password.
    ASSERT_NO_FATAL_FAILURE(WriteSettings({{QStringLiteral("Updated"), true}}));
    const struct {
        const char* name;
        std::function<bool(const QString& prompt, qint64 pid)> refuse;
    } ways[] = {
        // The prompt's Cancel button (Escape doesn't answer it).
        {"Cancel", [this](const QString& prompt, qint64) { return desktop.Click(prompt, 266 + 30, 107 + 10); }},
        {"the window manager's close",
         [this](const QString& prompt, qint64) { return desktop.TypeUntilGone(prompt, {QStringLiteral("alt+F4")}); }},
        {"three wrong entries",
         [this](const QString& prompt, qint64 pid) {
             for (int i = 0; i < 3; ++i) {
                 if (!desktop.TypeText(prompt, QStringLiteral("wrong"))) return false;
                 if (!desktop.Type(prompt, {QStringLiteral("Return")})) return false;
             }
             // The third refusal closes the prompt and is told in an alert of its own.
             if (!WaitFor([&] { return desktop.WindowGone(prompt); })) return false;
             const auto alert = desktop.WaitForOtherWindow(pid, prompt);
             return alert && desktop.TypeUntilGone(*alert, {QStringLiteral("Return")});
         }},
        // A logout or a kill while the prompt waits, or while the third
        // refusal's message does: nobody answered, so nothing is let in.
        {"a termination signal at the prompt",
         [](const QString&, qint64 pid) { return ::kill(pid_t(pid), SIGTERM) == 0; }},
        {"a termination signal at the third refusal's message",
         [this](const QString& prompt, qint64 pid) {
             for (int i = 0; i < 3; ++i) {
                 if (!desktop.TypeText(prompt, QStringLiteral("wrong"))) return false;
                 if (!desktop.Type(prompt, {QStringLiteral("Return")})) return false;
             }
             if (!WaitFor([&] { return desktop.WindowGone(prompt); })) return false;
             return desktop.WaitForOtherWindow(pid, prompt) && ::kill(pid_t(pid), SIGTERM) == 0;
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        const std::map<std::string, std::string> before = KeptFiles();
        e2e::RunningProgram program(desktop);
        const auto prompt = Launch(program);
        ASSERT_TRUE(prompt) << program.Output().toStdString();
        ASSERT_TRUE(way.refuse(*prompt, program.ProcessId()));
        ASSERT_NO_FATAL_FAILURE(ExpectEndedWithStatusZero(program));
        EXPECT_EQ(KeptFiles(), before) << "a refused launch wrote a file";
    }
}

TEST_F(ProgramLifeTest, TheWindowsOpenWithTheirTitleBarsOnTheScreenAndThePreferencesBesideTheList) {
    const auto workArea = [this]() -> std::optional<QRect> {
        const auto out = desktop.X(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)")).match(out.value_or(QString()));
        if (!match.hasMatch()) return std::nullopt;
        return QRect(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                     match.captured(4).toInt());
    };
    // A first launch, then a second one from the places the first stored.
    for (const char* run : {"first launch", "stored places"}) {
        SCOPED_TRACE(run);
        e2e::RunningProgram program(desktop);
        const auto main = Launch(program);
        ASSERT_TRUE(main) << program.Output().toStdString();
        ASSERT_TRUE(desktop.Type(*main, {QStringLiteral("ctrl+comma")}));
        const auto prefs = desktop.WaitForWindow(QStringLiteral("General"), program.ProcessId());
        ASSERT_TRUE(prefs) << program.Output().toStdString();
        const auto screen = workArea();
        ASSERT_TRUE(screen);
        for (const QString& window : {*main, *prefs}) {
            // The window manager puts its frame on once the window is up.
            std::optional<QRect> frame;
            ASSERT_TRUE(WaitFor([&] {
                frame = desktop.FrameArea(window);
                return frame && frame->top() < desktop.ClientArea(window)->top();
            }));
            EXPECT_TRUE(screen->contains(frame->topLeft()) && screen->contains(frame->topRight()))
                << "title bar off the screen: frame at " << frame->x() << "," << frame->y();
        }
        // The list is the main window's left column, 20 to 293 pixels in.
        const QRect mainArea = *desktop.ClientArea(*main);
        EXPECT_GE(desktop.FrameArea(*prefs)->left(), mainArea.left() + 293) << "the preferences cover the list";
        // Window > Zoom fills the screen with the whole frame.
        ASSERT_TRUE(desktop.Type(*main, {QStringLiteral("ctrl+super+z")}));
        EXPECT_TRUE(WaitFor([&] { return desktop.FrameArea(*main)->height() > screen->height() / 2; }));
        QThread::msleep(200);
        const QRect zoomed = *desktop.FrameArea(*main);
        EXPECT_TRUE(screen->contains(zoomed)) << "zoomed frame " << zoomed.x() << "," << zoomed.y() << " "
                                              << zoomed.width() << "x" << zoomed.height();
        ASSERT_TRUE(desktop.Type(*main, {QStringLiteral("ctrl+super+z")}));
        ASSERT_TRUE(desktop.TypeUntilGone(*main, {QStringLiteral("ctrl+q")}));
        ASSERT_NO_FATAL_FAILURE(ExpectEndedWithStatusZero(program));
    }
}

TEST_F(ProgramLifeTest, LosingTheDisplayEndsWithoutACrashAndKeepsTheSettings) {
    ASSERT_NO_FATAL_FAILURE(WriteCatalog({"Letters"}));
    e2e::RunningProgram program(desktop);
    ASSERT_TRUE(Launch(program)) << program.Output().toStdString();
    desktop.StopXServer();
    ASSERT_TRUE(program.Ended(kEndMs)) << program.Output().toStdString();
    EXPECT_TRUE(program.EndedNormally()) << "ended by a signal\n" << program.Output().toStdString();
    EXPECT_EQ(StoredSettings().Int32Value(QStringLiteral("LaunchedTimes")), 1) << "the settings were not saved";
    EXPECT_TRUE(QFileInfo::exists(CatalogPath()));
}

TEST_F(ProgramLifeTest, RevealAndOpenPassTheUsersActionOnSoTheirWindowsMayComeToTheFront) {
    ASSERT_NO_FATAL_FAILURE(WriteCatalog({"Letters"}));
    QTemporaryDir records;
    ASSERT_TRUE(records.isValid());
    const e2e::StandInOpener opener(records.path());
    ASSERT_TRUE(opener.Make());
    const QString startupIds = records.filePath(QStringLiteral("startup-ids"));
    QProcess fileManager;
    testsupport::DieWithParent(fileManager);
    fileManager.start(QStringLiteral(FAKE_FILEMANAGER_PATH),
                      {records.filePath(QStringLiteral("shown")), QStringLiteral("--startup-ids=") + startupIds});
    ASSERT_EQ(testsupport::ReadLine(fileManager), QByteArray("ready"));

    e2e::RunningProgram program(desktop);
    const auto window = Launch(program, &opener);
    ASSERT_TRUE(window) << program.Output().toStdString();
    // The startup id convention: unique text, then the X server time of the
    // user's input, which the window manager weighs against its own.
    const QRegularExpression startupId(QStringLiteral("^veilnest-\\d+-\\S+-\\d+_TIME[1-9]\\d*$"));

    // File > Reveal (the selected item).
    ASSERT_TRUE(desktop.Type(*window, {QStringLiteral("ctrl+r")}));
    ASSERT_TRUE(WaitFor([&] { return !e2e::RecordedLines(startupIds).isEmpty(); })) << program.Output().toStdString();
    const QString revealId = e2e::RecordedLines(startupIds).constFirst();
    EXPECT_TRUE(startupId.match(revealId).hasMatch()) << revealId.toStdString();

    // A double click on the item's row opens it: under the list's heading.
    ASSERT_TRUE(desktop.Click(*window, 60, 60, 2));
    ASSERT_TRUE(WaitFor([&] { return !opener.Opened().isEmpty(); })) << program.Output().toStdString();
    const QStringList open = opener.Opened().constFirst().split(QLatin1Char(' '));
    ASSERT_EQ(open.size(), 2);
    EXPECT_EQ(open[0], QUrl::fromLocalFile(scratch.FilePath(QStringLiteral("Letters"))).toString(QUrl::FullyEncoded));
    EXPECT_TRUE(startupId.match(open[1]).hasMatch()) << open[1].toStdString();
    EXPECT_NE(open[1], revealId) << "a startup id serves one launch";

    ASSERT_TRUE(desktop.TypeUntilGone(*window, {QStringLiteral("ctrl+q")}));
    ASSERT_NO_FATAL_FAILURE(ExpectEndedWithStatusZero(program));
    testsupport::StopProcess(fileManager);
}

// Keys held down on a real X server, whose own repeat is on: each hold acts
// once, however Qt reports the repeats (marked, or now and then as a release
// and a fresh press). In the launch password prompt each hold of Return is
// one try, and the message that the third brings up while the key is still
// held stays up until Return is pressed again; the list is not saved.
TEST_F(ProgramLifeTest, ReturnHeldInThePasswordPromptIsOneTryPerHold) {
    ASSERT_NO_FATAL_FAILURE(WriteCatalog({"Projects"}, QStringLiteral("sesame")));
    const QByteArray catalog = fstest::ReadFile(CatalogPath());
    e2e::RunningProgram program(desktop);
    const auto prompt = Launch(program);
    ASSERT_TRUE(prompt) << program.Output().toStdString();
    ASSERT_NO_FATAL_FAILURE(HoldReturnOnTwoWrongPasswords(program, *prompt));
    ASSERT_TRUE(desktop.TypeText(*prompt, QStringLiteral("wrong")));
    ASSERT_TRUE(desktop.HoldKey(*prompt, QStringLiteral("Return"), 1500));
    const auto message = desktop.WaitForOtherWindow(program.ProcessId(), *prompt);
    ASSERT_TRUE(message) << "the third try brings up the message\n" << program.Output().toStdString();
    QThread::msleep(500);
    ASSERT_TRUE(program.Running()) << "the held key dismissed the message\n" << program.Output().toStdString();
    EXPECT_FALSE(desktop.WindowGone(*message));
    ASSERT_TRUE(desktop.TypeUntilGone(*message, {QStringLiteral("Return")}));
    ASSERT_NO_FATAL_FAILURE(ExpectEndedWithStatusZero(program));
    EXPECT_EQ(fstest::ReadFile(CatalogPath()), catalog) << "a refused launch saves no list";
}

// Return and keypad Enter held on the list open the selected item once per
// hold; Space held on the switch hides the item once, and the next hold
// shows it once.
TEST_F(ProgramLifeTest, KeysHeldOnTheListAndTheSwitchActOncePerHold) {
    ASSERT_NO_FATAL_FAILURE(WriteCatalog({"Projects"}));
    QTemporaryDir records;
    ASSERT_TRUE(records.isValid());
    const e2e::StandInOpener opener(records.path());
    ASSERT_TRUE(opener.Make());
    fstest::ListRenames renames(scratch.Path());
    ASSERT_TRUE(renames.Usable());

    e2e::RunningProgram program(desktop);
    const auto window = Launch(program, &opener);
    ASSERT_TRUE(window) << program.Output().toStdString();

    // The list has the focus as the window opens, its first row selected.
    ASSERT_TRUE(desktop.HoldKey(*window, QStringLiteral("Return"), 2000));
    ASSERT_TRUE(WaitFor([&] { return opener.Opened().size() >= 1; })) << program.Output().toStdString();
    ASSERT_TRUE(desktop.HoldKey(*window, QStringLiteral("KP_Enter"), 2000));
    ASSERT_TRUE(WaitFor([&] { return opener.Opened().size() >= 2; })) << program.Output().toStdString();

    // From the list Tab goes through "+", "-" and the password box to the switch.
    ASSERT_TRUE(desktop.Type(*window, {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                                      QStringLiteral("Tab")}));
    ASSERT_TRUE(desktop.HoldKey(*window, QStringLiteral("space"), 2000));
    ASSERT_TRUE(WaitFor([&] { return Hidden(QStringLiteral("Projects")); })) << program.Output().toStdString();
    ASSERT_TRUE(desktop.HoldKey(*window, QStringLiteral("space"), 2000));
    ASSERT_TRUE(WaitFor([&] { return Shown(QStringLiteral("Projects")); })) << program.Output().toStdString();

    // Keys are taken in the order typed: by the quit, every repeat of the
    // holds has reached the program.
    ASSERT_TRUE(desktop.TypeUntilGone(*window, {QStringLiteral("ctrl+q")}));
    ASSERT_NO_FATAL_FAILURE(ExpectEndedWithStatusZero(program));
    EXPECT_EQ(opener.Opened().size(), 2) << opener.Opened().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(renames.Take().join(QLatin1Char(' ')).toStdString(), ".Projects Projects");
}

// Held down, a key that doesn't type acts once. Delete in the list removes
// the selected item alone, and the list saved is the rest; Ctrl+W over About
// and Preferences in front of the main window closes the one in front, not
// the windows the window manager hands the keyboard on to as it goes, and the
// program runs on.
TEST_F(ProgramLifeTest, DeleteAndCtrlWHeldActOncePerHold) {
    const QStringList names{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third"),
                            QStringLiteral("Fourth"), QStringLiteral("Fifth")};
    ASSERT_NO_FATAL_FAILURE(WriteCatalog(names));
    e2e::RunningProgram program(desktop);
    const auto window = Launch(program);
    ASSERT_TRUE(window) << program.Output().toStdString();

    // The list has the focus as the window opens, its first row selected.
    ASSERT_TRUE(desktop.HoldKey(*window, QStringLiteral("Delete"), 1500));

    ASSERT_NO_FATAL_FAILURE(HoldCtrlWOverPreferencesAndAbout(program, *window));

    ASSERT_TRUE(desktop.TypeUntilGone(*window, {QStringLiteral("ctrl+q")}));
    ASSERT_NO_FATAL_FAILURE(ExpectEndedWithStatusZero(program));
    EXPECT_EQ(testsupport::SavedTitles().join(QLatin1Char(' ')).toStdString(), "Second Third Fourth Fifth");
}

// A screen reader that runs keeps listeners on the accessibility bus, and
// the program then reports each key to the bus and acts on it only once the
// reader has answered, from a copy that has lost the time the X server gave
// it. Held down, a key acts once all the same, as with no listener (the bus
// there and the program's accessibility on): Return on a wrong launch
// password is one try, Delete in the list removes the selected item alone,
// Return on a row opens it once, Ctrl+W over Preferences and About closes
// Preferences alone, and the program runs on.
TEST_F(ProgramLifeTest, KeysHeldActOncePerHoldWhileAScreenReaderListensAsWithout) {
    const QStringList names{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third"),
                            QStringLiteral("Fourth"), QStringLiteral("Fifth")};
    QTemporaryDir records;
    ASSERT_TRUE(records.isValid());
    e2e::AccessibleReader reader(desktop);
    const QString problem = reader.Start();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    for (const bool listening : {false, true}) {
        SCOPED_TRACE(listening ? "a reader listening" : "no listener");
        if (listening) {
            const QString deaf = reader.Listen();
            ASSERT_TRUE(deaf.isEmpty()) << deaf.toStdString();
        }
        ASSERT_NO_FATAL_FAILURE(WriteCatalog(names, QStringLiteral("sesame")));
        ASSERT_NO_FATAL_FAILURE(WriteNumbers({{QStringLiteral("SelectedItem"), 0}}));
        const e2e::StandInOpener opener(records.filePath(listening ? QStringLiteral("listening") : QStringLiteral("deaf")));
        ASSERT_TRUE(opener.Make());
        QProcessEnvironment environment =
            listening ? e2e::AccessibleReader::ListenedToEnvironment() : e2e::AccessibleReader::Environment();
        environment.insert(QStringLiteral("PATH"), opener.Path());
        e2e::RunningProgram program(desktop);
        ASSERT_TRUE(program.Start(environment));
        const auto prompt = desktop.WaitForWindow(kTitle, program.ProcessId());
        ASSERT_TRUE(prompt) << program.Output().toStdString();

        ASSERT_NO_FATAL_FAILURE(HoldReturnOnTwoWrongPasswords(program, *prompt));
        ASSERT_TRUE(desktop.TypeText(*prompt, QStringLiteral("sesame")));
        ASSERT_TRUE(desktop.Type(*prompt, {QStringLiteral("Return")}));
        ASSERT_TRUE(WaitFor([&] { return desktop.WindowGone(*prompt); })) << program.Output().toStdString();
        const auto window = desktop.WaitForWindow(kTitle, program.ProcessId());
        ASSERT_TRUE(window) << program.Output().toStdString();

        // The list has the focus as the window opens, its first row selected.
        ASSERT_TRUE(desktop.HoldKey(*window, QStringLiteral("Delete"), 1500));
        ASSERT_TRUE(desktop.HoldKey(*window, QStringLiteral("Return"), 1500));

        ASSERT_NO_FATAL_FAILURE(HoldCtrlWOverPreferencesAndAbout(program, *window));

        ASSERT_TRUE(desktop.TypeUntilGone(*window, {QStringLiteral("ctrl+q")}));
        ASSERT_NO_FATAL_FAILURE(ExpectEndedWithStatusZero(program));
        EXPECT_EQ(testsupport::SavedTitles().join(QLatin1Char(' ')).toStdString(), "Second Third Fourth Fifth");
        EXPECT_EQ(opener.Opened().size(), 1) << opener.Opened().join(QLatin1Char('\n')).toStdString();
        if (listening) {
            // The keys went by way of the reader.
            const QStringList heard = reader.KeysHeard();
            EXPECT_TRUE(heard.contains(QStringLiteral("Delete")) && heard.contains(QStringLiteral("Return")))
                << heard.join(QLatin1Char(' ')).toStdString();
        }
    }
}

// While a reader listens, the program acts on each key once the reader has
// answered, but a key that is a menu's shortcut (Alt and the letter of a
// menu's title) acts at once. The Alt of Alt+H comes from the reader after
// the Help menu has opened, and no longer reaches it: the menu opens every
// time.
TEST_F(ProgramLifeTest, AltAndALetterOpensItsMenuEveryTimeWhileAScreenReaderListens) {
    ASSERT_NO_FATAL_FAILURE(WriteCatalog({"Projects"}));
    QTemporaryDir records;
    ASSERT_TRUE(records.isValid());
    const e2e::StandInOpener opener(records.path());
    ASSERT_TRUE(opener.Make());
    e2e::AccessibleReader reader(desktop);
    QString problem = reader.Start();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    problem = reader.Listen();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    e2e::RunningProgram program(desktop);
    const auto window = Launch(program, &opener, e2e::AccessibleReader::ListenedToEnvironment());
    ASSERT_TRUE(window) << program.Output().toStdString();
    for (int time = 1; time <= 10; ++time) {
        SCOPED_TRACE(time);
        // Help > About Veilnest, the menu's last item. Without the menu, Up
        // and Return would open the list's item.
        ASSERT_TRUE(desktop.Type(*window, {QStringLiteral("alt+h"), QStringLiteral("Up"), QStringLiteral("Return")}));
        const auto about = desktop.WaitForWindow(QStringLiteral("About Veilnest"), program.ProcessId());
        ASSERT_TRUE(about) << "the menu did not open\n" << program.Output().toStdString();
        ASSERT_TRUE(desktop.TypeUntilGone(*about, {QStringLiteral("ctrl+w")}));
    }
    EXPECT_TRUE(reader.KeysHeard().contains(QStringLiteral("Up"))) << "the keys went by way of the reader";
    // File > Quit, the menu's last item.
    ASSERT_TRUE(desktop.Type(*window, {QStringLiteral("alt+f"), QStringLiteral("Up"), QStringLiteral("Return")}));
    ASSERT_NO_FATAL_FAILURE(ExpectEndedWithStatusZero(program));
    EXPECT_TRUE(opener.Opened().isEmpty()) << opener.Opened().join(QLatin1Char('\n')).toStdString();
}

// Keys typed faster than a busy screen reader answers reach what they were
// typed for: the reader answers each key press and release 40 ms after it
// has it, one at a time, the keys come 60 ms apart (xdotool's delay; the
// reader falls behind), and the program acts on each once the reader has
// answered, but the letter of Alt+H acts at once. 90 ms apart, the copy of
// an Escape closes the menu as the next key is typed, which the X server
// still sends to the menu's window. Each run ends with Return, which opens
// what it lands on: the Help menu's second item, the maker's site; the
// list's second row, its folder.
TEST_F(ProgramLifeTest, KeysTypedFasterThanABusyReaderAnswersReachWhatTheyWereTypedFor) {
    ASSERT_NO_FATAL_FAILURE(WriteCatalog({"Alpha", "Bravo"}));
    QTemporaryDir records;
    ASSERT_TRUE(records.isValid());
    e2e::AccessibleReader reader(desktop);
    QString problem = reader.Start();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    problem = reader.Listen(40);
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    const QString site = MakerSite::HomePage();
    const QString bravo = QUrl::fromLocalFile(scratch.FilePath(QStringLiteral("Bravo"))).toString(QUrl::FullyEncoded);
    const struct {
        const char* name;
        QStringList keys;
        int apartMs;
        QString opens;  // the address Return hands the desktop's opener
    } runs[] = {
        {"Alt+H, Escape, Down, Down", {"alt+h", "Escape", "Down", "Down"}, 60, site},
        {"Alt+H, Down", {"alt+h", "Down"}, 60, site},
        {"Alt+H, Escape, Escape, Down", {"alt+h", "Escape", "Escape", "Down"}, 60, bravo},
        // The Escape's copy closes the menu as the next key is typed.
        {"Alt+H, Escape, Down, Down, 90 ms apart", {"alt+h", "Escape", "Down", "Down"}, 90, site},
        {"Alt+H, Escape, Escape, Down, 90 ms apart", {"alt+h", "Escape", "Escape", "Down"}, 90, bravo},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        ASSERT_NO_FATAL_FAILURE(WriteNumbers({{QStringLiteral("SelectedItem"), 0}}));
        const e2e::StandInOpener opener(records.filePath(QString::number(&run - runs)));
        ASSERT_TRUE(opener.Make());
        e2e::RunningProgram program(desktop);
        const auto window = Launch(program, &opener, e2e::AccessibleReader::ListenedToEnvironment());
        ASSERT_TRUE(window) << program.Output().toStdString();
        // The list has the focus as the window opens, its first row selected.
        ASSERT_TRUE(desktop.Type(*window, run.keys + QStringList{QStringLiteral("Return")}, run.apartMs));
        ASSERT_TRUE(WaitFor([&] { return !opener.Opened().isEmpty(); })) << program.Output().toStdString();
        EXPECT_EQ(opener.Opened().constFirst().split(QLatin1Char(' ')).constFirst().toStdString(), run.opens.toStdString())
            << program.Output().toStdString();
        ASSERT_TRUE(desktop.TypeUntilGone(*window, {QStringLiteral("ctrl+q")}));
        ASSERT_NO_FATAL_FAILURE(ExpectEndedWithStatusZero(program));
        EXPECT_EQ(opener.Opened().size(), 1) << opener.Opened().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(reader.KeysHeard().contains(QStringLiteral("Escape"))) << "the keys went by way of the reader";
}

// Space held on a control whose press brings up a window with a text field:
// the window takes the keyboard while the key is still down, and its field
// gets none of the repeats, however the X server's repeat reaches the
// program; the next key typed there is all it holds, and Space held there
// types its repeats. "+" brings up the open dialog as the key goes down; the
// "Require password" box brings up the new-password sheet as the key, or a
// click while the key is down, turns it.
TEST_F(ProgramLifeTest, SpaceHeldOnAControlTypesNothingInTheFieldOfTheWindowItBringsUp) {
    ASSERT_NO_FATAL_FAILURE(WriteCatalog({"Projects"}));
    e2e::AccessibleReader reader(desktop);
    const QString problem = reader.Start();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    const QString newPassword = QStringLiteral("Please enter the new password:");
    const struct {
        const char* name;
        int tabs;  // from the list, which has the focus as the window opens
        bool clickTheBox;
        QString role;
        QString field;
    } cases[] = {
        {"+", 1, false, QStringLiteral("text"), QStringLiteral("File name:")},
        {"the password box", 3, false, QStringLiteral("password text"), newPassword},
        {"the password box, clicked while the key is down", 3, true, QStringLiteral("password text"), newPassword},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::RunningProgram program(desktop);
        ASSERT_TRUE(program.Start(e2e::AccessibleReader::Environment()));
        const auto window = desktop.WaitForWindow(kTitle, program.ProcessId());
        ASSERT_TRUE(window) << program.Output().toStdString();
        ASSERT_TRUE(desktop.Type(*window, QStringList(c.tabs, QStringLiteral("Tab"))));
        // The box stands under the list's left end, its middle 23 pixels
        // above the window's bottom edge.
        std::function<bool()> meanwhile;
        if (c.clickTheBox) {
            meanwhile = [&] { return desktop.Click(*window, 130, desktop.ClientArea(*window)->height() - 23); };
        }
        ASSERT_TRUE(desktop.HoldKey(*window, QStringLiteral("space"), 2000, meanwhile));
        const auto opened = desktop.WaitForOtherWindow(program.ProcessId(), *window);
        ASSERT_TRUE(opened) << program.Output().toStdString();
        // Keys are taken in the order typed: once the new key is in the
        // field, every repeat of the hold has reached the program.
        ASSERT_TRUE(desktop.TypeText(*opened, QStringLiteral("x")));
        std::optional<int> characters;
        ASSERT_TRUE(WaitFor([&] {
            characters = reader.Characters(program.ProcessId(), c.role, c.field);
            return characters.value_or(0) > 0;
        })) << reader.Failure().toStdString();
        EXPECT_EQ(*characters, 1) << "the field took the held key's repeats";
        // Held in the field itself, the key types its repeats there.
        ASSERT_TRUE(desktop.HoldKey(*opened, QStringLiteral("space"), 2000));
        EXPECT_TRUE(WaitFor([&] { return reader.Characters(program.ProcessId(), c.role, c.field).value_or(0) > 3; }))
            << "a held Space typed once in the field it was pressed in";
        program.Signal(SIGTERM);
        ASSERT_NO_FATAL_FAILURE(ExpectEndedWithStatusZero(program));
    }
}
