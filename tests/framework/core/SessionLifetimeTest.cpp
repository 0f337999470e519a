// How a program's life ends: references released after the event that
// dropped them, the desktop's ways of ending a program turned into the
// program's own quit, and one copy per session.
#include "framework/core/Application.h"
#include "framework/core/Locale.h"
#include "framework/core/ReleaseLater.h"
#include "framework/core/SessionEnd.h"
#include "framework/core/SingleInstance.h"
#include "framework/core/Testing.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Log = std::vector<std::string>;

// Logs "<name> gone" when destroyed and only then runs onDestroy, so anything the callback does
// appears in the log after the object's own entry and the tests can read the order of releases.
struct Tracked {
    Tracked(Log& l, std::string n) : log(l), name(std::move(n)) {}
    Log& log;
    std::string name;
    std::function<void()> onDestroy;
    ~Tracked() {
        log.push_back(name + " gone");
        if (onDestroy) onDestroy();
    }
};

// Its Close only appends "Close" to the log, so a test can count how often a quit reached the
// closing step while no real window is closed.
class QuitLoggingApp : public fw::Application {
public:
    explicit QuitLoggingApp(Log& log) : mLog(log) {}

protected:
    void Close() override { mLog.push_back("Close"); }

private:
    Log& mLog;
};

// Turns the event loop for the whole span whatever happens meanwhile, each turn waiting at most 10
// ms for events, so a delay can pass while this thread still answers other copies.
void ProcessEventsFor(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs the event loop until `done`, or for a minute at most: what the test
// waits for comes at a turn of the loop, however busy the machine is.
bool ProcessEventsUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(60000);
    while (!done()) {
        // Giving up returns false, so the EXPECT_TRUE at the call site fails instead of hanging
        // the run.
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace

TEST(ReleaseLaterTest, DropsOnTheNextTurnAndAlsoWhatDestructorsQueue) {
    Log log;
    auto first = std::make_shared<Tracked>(log, "first");
    first->onDestroy = [&log] { fw::ReleaseLater(std::make_shared<Tracked>(log, "queued by first")); };
    fw::ReleaseLater(std::move(first));
    // No turn of the loop has run yet, so the object must still be alive here.
    EXPECT_TRUE(log.empty()) << "released inside the event that asked";

    // One turn drops `first`; its destructor queues a second object, which may need a further
    // turn, hence the wait for both entries.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ProcessEventsUntil([&] { return log.size() >= 2; }));
    // The order shows `first` went before the object its destructor queued.
    EXPECT_EQ(log, (Log{"first gone", "queued by first gone"}));
}

TEST(ReleaseLaterTest, TheApplicationObjectDropsWhatIsStillQueuedWhileQtIsWhole) {
    Log log;
    {
        // The application object is destroyed at the end of this block while something is still
        // queued.
        QuitLoggingApp app(log);
        fw::ReleaseLater(std::make_shared<Tracked>(log, "window"));
        // No turn of the event loop: the application goes first.
    }
    // Only the queued object's entry appears: it was dropped by the application's destruction, and
    // Close was not run on the way.
    EXPECT_EQ(log, (Log{"window gone"}));
}

TEST(SessionEndTest, TerminationSignalsAndQtsQuitEventRunTheProgramsQuit) {
    const struct {
        const char* name;
        std::function<void()> end;
        bool unattended;  // nobody is there to answer: the program's questions are not asked
    } cases[] = {
        {"SIGTERM", [] { std::raise(SIGTERM); }, true},
        {"SIGINT", [] { std::raise(SIGINT); }, true},
        {"SIGHUP", [] { std::raise(SIGHUP); }, true},
        {"Qt's quit event", [] {
             QEvent quit(QEvent::Quit);
             QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
         }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        QuitLoggingApp app(log);
        // Installed before each trigger: without a handler, raise would end the test process with
        // the signal's default action.
        fw::SessionEnd::Install();
        c.end();
        // The quit may be requested only on a later turn, so the loop is run until it is.
        EXPECT_TRUE(ProcessEventsUntil([&] { return app.QuitRequested(); }));
        fw::SessionEnd::Uninstall();
        // Each way of ending reaches Close exactly once and still exits with status 0.
        EXPECT_EQ(log, (Log{"Close"}));
        EXPECT_TRUE(app.QuitRequested());
        EXPECT_EQ(app.ExitStatus(), 0);
        // A signal marks the session as unattended, so CanAskUser is false; Qt's quit event leaves
        // it true.
        EXPECT_EQ(fw::Application::CanAskUser(), !c.unattended);
    }
}

TEST(SessionEndTest, ASecondSignalReachesTheQuitWhileItWorksAndLeavesItNoTime) {
    // A window hiding the items at the quit: it gives way to the event loop
    // until its time is up, and the quit goes on when it is done.
    struct Working : fw::QuitParticipant {
        bool raiseWhileWorking = false;
        bool stoppedInTime = false;
        bool CancelClose(bool) override {
            // Raising from inside CancelClose makes the second SIGTERM arrive while the quit is
            // already working.
            if (raiseWhileWorking) std::raise(SIGTERM);
            const QDeadlineTimer deadline(60000);
            while (!fw::Application::QuitOverdue() && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            // True only if the loop above ended because the quit became overdue, not because the
            // minute ran out.
            stoppedInTime = fw::Application::QuitOverdue();
            return false;
        }
        void CloseForQuit() override {}
    };
    const struct {
        const char* name;
        bool raiseWhileWorking;
    } cases[] = {{"while the quit works", true}, {"both before the quit begins", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        QuitLoggingApp app(log);
        Working working;
        working.raiseWhileWorking = c.raiseWhileWorking;
        app.AddQuitParticipant(&working);
        fw::SessionEnd::Install();
        std::raise(SIGTERM);
        // In this case both signals come before any turn of the loop, so the quit starts with the
        // second one already received.
        if (!c.raiseWhileWorking) std::raise(SIGTERM);
        EXPECT_TRUE(ProcessEventsUntil([&] { return app.QuitRequested(); }));
        fw::SessionEnd::Uninstall();
        // Removed here because `working`, declared after `app`, is destroyed first at the end of
        // the iteration.
        app.RemoveQuitParticipant(&working);
        EXPECT_TRUE(working.stoppedInTime) << "the second signal did not cut the quit's work short";
        // Two signals still lead to a single Close.
        EXPECT_EQ(log, (Log{"Close"}));
        EXPECT_TRUE(app.QuitRequested());
    }
}

TEST(SessionEndTest, OnlyTheDisplaysOwnFarewellCountsAsALostDisplay) {
    // Only the connection-broke messages count; an ordinary XCB error, an empty string and a null
    // pointer do not.
    EXPECT_TRUE(fw::SessionEnd::IsDisplayLostMessage("The X11 connection broke (error 1). Did the X11 server die?"));
    EXPECT_TRUE(fw::SessionEnd::IsDisplayLostMessage("The Wayland connection broke. Did the Wayland compositor die?"));
    EXPECT_FALSE(fw::SessionEnd::IsDisplayLostMessage("QXcbConnection: XCB error: 3 (BadWindow)"));
    EXPECT_FALSE(fw::SessionEnd::IsDisplayLostMessage(""));
    EXPECT_FALSE(fw::SessionEnd::IsDisplayLostMessage(nullptr));
}

TEST(SessionEndTest, ALostDisplayWritesWhatItCanAndEndsWithoutTheStaticTeardown) {
    // The end can't be watched from inside: a child process loses its display.
    ASSERT_EXIT(
        {
            class SavingApp : public fw::Application {
            public:
                // The death test's pattern matches this line on stderr, and exit code 1 rather
                // than 7 shows that the std::exit(7) after the warning never ran.
                void DisplayLost() override { std::fputs("saved before the end\n", stderr); }
            } app;
            fw::SessionEnd::Install();
            qWarning("The X11 connection broke (error 1). Did the X11 server die?");
            std::fputs("went on after the display was lost\n", stderr);
            std::exit(7);
        },
        ::testing::ExitedWithCode(1), "saved before the end");
}

// The save the display's loss asks for fails: the log says so in the user's
// language, with the reason, and the program still ends at once.
TEST(SessionEndTest, ASaveThatFailsAfterTheDisplayWasLostIsToldInTheUsersLanguage) {
    ASSERT_EXIT(
        {
            class FailingApp : public fw::Application {
            public:
                // The exception's text is appended after the translated message and ": ", as the
                // expected output shows.
                void DisplayLost() override { throw std::runtime_error("the disk is full"); }
            } app;
            fw::Locale::InstallTable({{QStringLiteral("SessionEnd.kSaveAfterLostDisplayFailed"),
                                       QStringLiteral("Nothing was saved when the screen went")}});
            fw::SessionEnd::Install();
            qWarning("The X11 connection broke (error 1). Did the X11 server die?");
            std::exit(7);
        },
        ::testing::ExitedWithCode(1), "Nothing was saved when the screen went: the disk is full");
}

namespace {

// Each test gets a private runtime folder that only its owner may enter, with XDG_RUNTIME_DIR
// pointed at it, and TearDown restores the earlier value.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(runtime.isValid());
        // Owner-only permissions are needed: the last test shows that a folder others can enter is
        // not used.
        ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                               QFileDevice::ExeOwner));
        previous = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", previous); }

    // A later copy claims from a thread of its own, as another process would,
    // while this one's event loop answers.
    static fw::SingleInstance::Role ClaimElsewhere() {
        auto later = std::async(std::launch::async, [] {
            fw::SingleInstance other(QStringLiteral("program"));
            return other.Claim();
        });
        // The first copy can answer only from this thread's event loop, so the loop is turned
        // every 5 ms until the other claim returns.
        while (later.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            QCoreApplication::processEvents();
        return later.get();
    }

    QTemporaryDir runtime;
    QByteArray previous;
};

}  // namespace

TEST_F(SingleInstanceTest, ALaterCopyHandsOverToTheFirstAndEnds) {
    fw::SingleInstance first(QStringLiteral("program"));
    int activations = 0;
    first.Activated = [&activations] { ++activations; };
    ASSERT_EQ(first.Claim(), fw::SingleInstance::Role::First);
    // The lock lives in the runtime folder as "<name>.lock".
    EXPECT_EQ(first.LockPath(), runtime.path() + QStringLiteral("/program.lock"));

    // Each later claim ends as Other and makes the first copy fire Activated exactly once, as the
    // counts of 1 and then 2 show.
    EXPECT_EQ(ClaimElsewhere(), fw::SingleInstance::Role::Other);
    EXPECT_TRUE(ProcessEventsUntil([&] { return activations > 0; }));
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(ClaimElsewhere(), fw::SingleInstance::Role::Other);
    EXPECT_TRUE(ProcessEventsUntil([&] { return activations > 1; }));
    EXPECT_EQ(activations, 2);
}

TEST_F(SingleInstanceTest, ALaterCopyWaitsForAQuittingFirstCopyToEndAndBecomesTheOneCopy) {
    const struct {
        const char* name;
        int waitMs;
        bool firstEnds;
        fw::SingleInstance::Role expected;
    } cases[] = {
        {"the first copy ends", 60000, true, fw::SingleInstance::Role::First},
        {"the first copy does not end in time", 300, false, fw::SingleInstance::Role::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets how long a later copy waits for a quitting first copy: 60000 ms is long enough for
        // the first copy to end, 300 ms is not, because it is only asked after 100 ms.
        const fw::SingleInstance::QuitWaitOverride wait(c.waitMs);
        auto first = std::make_unique<fw::SingleInstance>(QStringLiteral("program"));
        int activations = 0;
        int asked = 0;
        first->Activated = [&activations] { ++activations; };
        // Returning true tells the later copy that this copy is quitting and should not be
        // activated.
        first->Quitting = [&asked] {
            ++asked;
            return true;
        };
        ASSERT_EQ(first->Claim(), fw::SingleInstance::Role::First);

        auto later = std::async(std::launch::async, [] {
            fw::SingleInstance other(QStringLiteral("program"));
            return other.Claim();
        });
        bool answered = false;
        while (later.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
            QCoreApplication::processEvents();
            // Some time after it answered, the quitting copy ends.
            if (asked > 0 && !answered) {
                answered = true;
                ProcessEventsFor(100);
                // Destroying the first copy releases its claim, so the waiting copy becomes First.
                if (c.firstEnds) first.reset();
            }
        }
        EXPECT_EQ(later.get(), c.expected);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(activations, 0) << "a quitting copy came forward";
        // Ends the first copy in the case where it was kept alive.
        first.reset();
    }
}

TEST_F(SingleInstanceTest, WhatAnEndedCopyLeftBehindDoesNotBlockTheNextLaunch) {
    {
        // A normal claim and destruction, before the leftovers of a killed copy are made by hand.
        fw::SingleInstance crashed(QStringLiteral("program"));
        ASSERT_EQ(crashed.Claim(), fw::SingleInstance::Role::First);
    }
    // A copy killed outright leaves its lock file and its socket file.
    QFile lock(runtime.path() + QStringLiteral("/program.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    const QByteArray socketPath = QFile::encodeName(runtime.path() + QStringLiteral("/program.socket"));
    // A socket is bound to the socket path and closed without listening, leaving a file that
    // nobody answers.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(stale, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying at most size minus one bytes keeps the zeroed last byte as the terminator.
    std::strncpy(address.sun_path, socketPath.constData(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(stale);

    fw::SingleInstance next(QStringLiteral("program"));
    int activations = 0;
    next.Activated = [&activations] { ++activations; };
    // The stale files do not stop the next launch from becoming First.
    ASSERT_EQ(next.Claim(), fw::SingleInstance::Role::First);
    EXPECT_EQ(ClaimElsewhere(), fw::SingleInstance::Role::Other);
    EXPECT_TRUE(ProcessEventsUntil([&] { return activations > 0; })) << "the stale socket file was not replaced by a listening one";
    EXPECT_EQ(activations, 1);
}

// Something that is no file stands where the lock goes: this copy starts as
// the one copy, and tells why in the user's language.
TEST_F(SingleInstanceTest, ALockThatCantBeOpenedLetsTheLaunchGoOnAndIsToldInTheUsersLanguage) {
    fw::SingleInstance only(QStringLiteral("program"));
    // A directory created at the lock's path makes opening the lock fail with EISDIR.
    ASSERT_TRUE(QDir().mkpath(only.LockPath()));
    fw::Locale::InstallTable({{QStringLiteral("SingleInstance.kLockNotOpened"),
                               QStringLiteral("No lock at %1 (%2)")}});
    ::testing::internal::CaptureStderr();
    const fw::SingleInstance::Role role = only.Claim();
    const std::string logged = ::testing::internal::GetCapturedStderr();
    // Cleared so that later tests see the default texts.
    fw::Locale::InstallTable({});
    EXPECT_EQ(role, fw::SingleInstance::Role::First);
    // %1 becomes the lock path and %2 the system's text for the error, and the line ends with a
    // newline.
    const std::string told = "No lock at " + only.LockPath().toStdString() + " (" + std::strerror(EISDIR) + ")\n";
    EXPECT_NE(logged.find(told), std::string::npos) << logged;
}

TEST_F(SingleInstanceTest, ARuntimeFolderOthersCanEnterIsNotUsed) {
    // Adding read and enter rights for others makes the folder unfit, so RuntimeFolder returns
    // some other path.
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                           QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                           QFileDevice::ExeOther));
    EXPECT_NE(fw::SingleInstance::RuntimeFolder(), runtime.path());
}
