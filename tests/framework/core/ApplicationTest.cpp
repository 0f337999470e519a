/*
 * Tests the application object: only one exists at a time, Run calls Open before any queued event
 * and Close at the end, and Quit asks every registered quit participant, closes each, then calls
 * Close, passing failures to the unhandled-exception handler. LoggingApp and Participant append
 * each hook they receive to one shared Log, so every test compares the order of calls with a
 * single expected vector. Unattended quits, DoEvents with timers and threads, and the process-wide
 * exception handler are checked the same way, with ManualClock and TimeSliceScope fixing time and
 * thread switching.
 */
#include "framework/core/Application.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Testing.h"
#include "framework/core/Thread.h"
#include "framework/core/Timer.h"
#include "framework/core/Yield.h"
#include "platform/OneLook.h"
#include "support/KeptAnswerProbe.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Application whose Open and Close append to the log; onOpen lets a test act from inside Open, and
// throwInClose makes Close raise an IOException so a test can see Quit report it and still finish.
class LoggingApp : public fw::Application {
public:
    explicit LoggingApp(Log& log) : mLog(log) {}
    std::function<void()> onOpen;
    bool throwInClose = false;

protected:
    void Open() override {
        mLog.push_back("Open");
        if (onOpen) onOpen();
    }
    void Close() override {
        mLog.push_back("Close");
        if (throwInClose) throw fw::IOException(QStringLiteral("cannot save"));
    }

private:
    // A reference, so the Log must outlive the app that writes into it.
    Log& mLog;
};

class Participant : public fw::QuitParticipant {
public:
    // refuses is returned by CancelClose, so a participant built with true blocks every quit that
    // asks it.
    Participant(std::string name, Log& log, bool refuses = false)
        : mName(std::move(name)), mLog(log), mRefuses(refuses) {}
    std::function<void()> onClose;

    bool CancelClose(bool appQuitting) override {
        // The suffix tells a question asked during a quit from any other close question, and every
        // expected log in this file shows the quitting form.
        mLog.push_back(mName + (appQuitting ? " asked (quitting)" : " asked"));
        return mRefuses;
    }
    void CloseForQuit() override {
        mLog.push_back(mName + " closed");
        if (onClose) onClose();
    }
    // Logged so the unattended-quit test can see this call come before any question.
    void StopWaitingForUser() override { mLog.push_back(mName + " stopped waiting"); }

private:
    std::string mName;
    Log& mLog;
    bool mRefuses;
};

// Collects what reaches the unhandled-exception handler while it lives.
struct CollectedErrors {
    std::vector<std::exception_ptr> errors;
    // Each reported exception is stored; the destructor installs an empty handler again so later
    // tests get the default one, which the last test expects to print to stderr.
    CollectedErrors() {
        fw::Application::SetUnhandledExceptionHandler([this](std::exception_ptr e) { errors.push_back(e); });
    }
    ~CollectedErrors() { fw::Application::SetUnhandledExceptionHandler({}); }
};

// Ends a Run that would otherwise never end, so no test can hang.
class RunBound {
public:
    RunBound() {
        mTimer.setSingleShot(true);
        // Five seconds on, the event loop exits with 99, so a Run that would hang returns 99 and
        // the status expectation fails instead of blocking the suite.
        QObject::connect(&mTimer, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        mTimer.start(5000);
    }

private:
    QTimer mTimer;
};

TEST(ApplicationTest, OneInstanceReachableWhileItLives) {
    EXPECT_EQ(fw::Application::Instance(), nullptr);
    {
        fw::Application app;
        EXPECT_EQ(fw::Application::Instance(), &app);
        // The second construction throws, and the next expectation shows the failed object left
        // the first one registered as the instance.
        EXPECT_THROW(fw::Application second, fw::UnsupportedOperationException);
        EXPECT_EQ(fw::Application::Instance(), &app);
    }
    EXPECT_EQ(fw::Application::Instance(), nullptr);
}

TEST(ApplicationTest, RunRaisesOpenBeforeEventsAndReturnsTheQuitStatus) {
    Log log;
    LoggingApp app(log);
    // A zero-period timer made single-shot only inside Open, so it can fire only after Open; it
    // logs and quits with 3, which Run must return.
    fw::Timer timer([&] {
        log.push_back("timer");
        app.Quit(3);
    });
    timer.SetPeriod(0);
    app.onOpen = [&] { timer.SetMode(fw::Timer::ModeSingle); };
    // Posted before Run: still handled only after Open.
    QTimer::singleShot(0, [&] { log.push_back("posted"); });
    RunBound bound;
    EXPECT_EQ(app.Run(), 3);
    EXPECT_EQ(log, (Log{"Open", "posted", "timer", "Close"}));
}

TEST(ApplicationTest, QuitDuringOpenEndsRunWithoutEnteringTheLoop) {
    Log log;
    LoggingApp app(log);
    // Quitting from Open: the expected log has Close but the posted call never runs, so Run
    // returns without dispatching events.
    app.onOpen = [&] { app.Quit(0); };
    bool eventHandled = false;
    QTimer::singleShot(0, [&] { eventHandled = true; });
    RunBound bound;
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(log, (Log{"Open", "Close"}));
    EXPECT_FALSE(eventHandled);
    QCoreApplication::processEvents();  // the posted call must not outlive this test
}

TEST(ApplicationTest, ExceptionInOpenReachesTheHandler) {
    CollectedErrors collected;
    Log log;
    LoggingApp app(log);
    // Quit is called before the throw so Run has a status to return; the exception goes to the
    // handler rather than out of Run.
    app.onOpen = [&] {
        app.Quit(5);
        throw fw::NilObjectException();
    };
    EXPECT_EQ(app.Run(), 5);
    EXPECT_EQ(collected.errors.size(), 1u);
}

class QuitTest : public ::testing::Test {
protected:
    // Participants are asked and closed in the order registered, as each expected log shows.
    void Register(std::initializer_list<Participant*> participants) {
        for (Participant* p : participants) app.AddQuitParticipant(p);
    }
    // Declared before app: members are built in declaration order, and LoggingApp binds its
    // reference to log in its constructor.
    Log log;
    LoggingApp app{log};
};

TEST_F(QuitTest, AsksEveryParticipantThenClosesEachThenRaisesClose) {
    Participant front("front", log), back("back", log);
    Register({&front, &back});
    EXPECT_TRUE(app.Quit());
    // Every participant is asked before any is closed, and Close comes only after all are closed.
    EXPECT_EQ(log, (Log{"front asked (quitting)", "back asked (quitting)", "front closed",
                        "back closed", "Close"}));
    EXPECT_TRUE(app.QuitRequested());
}

TEST_F(QuitTest, ARefusalStopsTheQuitBeforeAnythingCloses) {
    Participant front("front", log), refusing("refusing", log, true), back("back", log);
    Register({&front, &refusing, &back});
    EXPECT_FALSE(app.Quit());
    // The refusal stops the asking, so back is never asked and nothing is closed or flagged as
    // quitting.
    EXPECT_EQ(log, (Log{"front asked (quitting)", "refusing asked (quitting)"}));
    EXPECT_FALSE(app.IsQuitting());
    EXPECT_FALSE(app.QuitRequested());

    // Once it stops refusing, the quit goes through.
    app.RemoveQuitParticipant(&refusing);
    log.clear();
    EXPECT_TRUE(app.Quit());
    EXPECT_EQ(log.back(), "Close");
}

TEST_F(QuitTest, ParticipantGoneDuringTheQuitIsNotClosed) {
    Participant window("window", log), sheet("sheet", log);
    Register({&window, &sheet});
    // window's close step removes sheet; sheet was already asked, yet the log shows it is not
    // closed.
    window.onClose = [&] { app.RemoveQuitParticipant(&sheet); };
    EXPECT_TRUE(app.Quit());
    EXPECT_EQ(log, (Log{"window asked (quitting)", "sheet asked (quitting)", "window closed", "Close"}));
}

TEST_F(QuitTest, FailingCloseStepsAreReportedAndTheQuitStillEnds) {
    CollectedErrors collected;
    app.throwInClose = true;
    Participant a("a", log), b("b", log);
    a.onClose = [] { throw fw::RuntimeException(QStringLiteral("close failed")); };
    Register({&a, &b});
    EXPECT_TRUE(app.Quit());
    EXPECT_EQ(log, (Log{"a asked (quitting)", "b asked (quitting)", "a closed", "b closed", "Close"}));
    // Two errors reach the handler, one from a's close step and one from Close; b is still closed
    // after a threw.
    EXPECT_EQ(collected.errors.size(), 2u);
}

TEST_F(QuitTest, StepMayWaitForARaisedPriorityThreadToFinish) {
    // The quit step of a window that must wait for a save in progress.
    bool saved = false;
    // Yields 1000 times and sleeps 10 ms, so the save is still running when Quit asks the waiter.
    auto save = std::make_shared<fw::Thread>([&] {
        for (int i = 0; i < 1000; ++i) fw::Yield();
        fw::Thread::Current()->Sleep(10);
        saved = true;
    });
    save->SetPriority(1);
    save->Start();
    struct SaveWaiter : fw::QuitParticipant {
        std::shared_ptr<fw::Thread> thread;
        bool CancelClose(bool) override {
            // Priority 10 lets the save run past the main thread; the waiter refuses only if the
            // thread still runs after 60000 ms.
            thread->SetPriority(10);
            return !thread->WaitUntilNotRunning(60000);
        }
        void CloseForQuit() override {}
    } waiter;
    waiter.thread = save;
    app.AddQuitParticipant(&waiter);
    EXPECT_TRUE(app.Quit());
    EXPECT_TRUE(saved);
    // The waiter logs nothing, so Close is the only entry.
    EXPECT_EQ(log, (Log{"Close"}));
}

TEST_F(QuitTest, AnUnattendedQuitEndsAllWaitingForTheUserFirstAndGivesItsWorkATimeLimit) {
    fw::testing::ManualClock clock;
    Participant dialog("dialog", log), deferring("deferring", log, true);
    Register({&dialog, &deferring});
    EXPECT_TRUE(fw::Application::CanAskUser());
    // Returns false because deferring refuses; the log shows every participant told to stop
    // waiting before any is asked.
    EXPECT_FALSE(app.QuitUnattended());
    // Nothing is left waiting for an answer, though the quit was deferred.
    EXPECT_EQ(log, (Log{"dialog stopped waiting", "deferring stopped waiting", "dialog asked (quitting)",
                        "deferring asked (quitting)"}));
    // For the rest of the process: the deferred quit goes on later, unattended too.
    EXPECT_FALSE(fw::Application::CanAskUser());
    // The unattended quit becomes overdue exactly kUnattendedWorkMs after it was asked for: one
    // millisecond earlier it is not.
    clock.Advance(fw::Application::kUnattendedWorkMs - 1);
    EXPECT_FALSE(fw::Application::QuitOverdue());
    clock.Advance(1);
    EXPECT_TRUE(fw::Application::QuitOverdue());

    app.RemoveQuitParticipant(&deferring);
    EXPECT_TRUE(app.Quit());
    EXPECT_EQ(log.back(), "Close");
    EXPECT_FALSE(fw::Application::CanAskUser());
}

TEST_F(QuitTest, ASecondUnattendedRequestLeavesTheQuitsWorkNoTime) {
    fw::testing::ManualClock clock;
    Participant deferring("deferring", log, true);
    Register({&deferring});
    // A quit the user asked for is refused here and starts no time limit, as the next two
    // expectations show.
    EXPECT_FALSE(app.Quit());
    EXPECT_TRUE(fw::Application::CanAskUser()) << "a quit the user asked for may ask the user";
    EXPECT_FALSE(fw::Application::QuitOverdue());
    EXPECT_FALSE(app.QuitUnattended());
    EXPECT_FALSE(fw::Application::QuitOverdue());
    clock.Advance(10);
    // After a first unattended request and 10 ms on the manual clock, a second unattended request
    // makes the quit overdue at once.
    EXPECT_FALSE(app.QuitUnattended());
    EXPECT_TRUE(fw::Application::QuitOverdue());
}

TEST(ApplicationTest, DoEventsRunsTimersAndThreadsAndGivesWayInsideAThread) {
    bool timerFired = false;
    fw::Timer timer([&] { timerFired = true; });
    timer.SetPeriod(5);
    timer.SetMode(fw::Timer::ModeSingle);
    // Runs events for 50 ms, long enough for the 5 ms single-shot timer to fire.
    fw::Application::DoEvents(50);
    EXPECT_TRUE(timerFired);

    Log log;
    auto a = std::make_shared<fw::Thread>([&] {
        log.push_back("a before");
        fw::Application::DoEvents();
        log.push_back("a after");
    });
    auto b = std::make_shared<fw::Thread>([&] { log.push_back("b"); });
    // An hour-long slice means the threads switch only where one gives way, so DoEvents inside a
    // decides the order.
    fw::testing::TimeSliceScope slice(std::chrono::hours(1));
    a->Start();
    b->Start();
    ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
    // a gives way at DoEvents, b runs to its end, then a resumes.
    EXPECT_EQ(log, (Log{"a before", "b", "a after"}));
}

// Handlers run inside DoEvents: they ask the disk, not a scope open around
// the call, and the scope asks again afterwards.
TEST(ApplicationTest, DoEventsKeepsWhatAScopeKeptFromTheHandlersAndAfter) {
    // Checked with a zero and a non-zero wait, so both ways DoEvents may return are covered.
    for (const int ms : {0, 20}) {
        SCOPED_TRACE(ms);
        testsupport::KeptAnswerProbe item;
        ASSERT_TRUE(item.Make());
        const plat::OneLook::Scope scope;
        // This first look happens inside the scope, so the scope holds an answer that the item
        // exists.
        ASSERT_TRUE(item.Exists());
        bool ran = false;
        bool existsInside = true;
        QTimer::singleShot(0, [&] {
            ran = true;
            EXPECT_TRUE(item.Remove());
            existsInside = item.Exists();
        });
        fw::Application::DoEvents(ms);
        ASSERT_TRUE(ran);
        EXPECT_FALSE(existsInside) << "a kept answer reached a handler";
        EXPECT_TRUE(plat::OneLook::Active());
        // The scope stays active after DoEvents but its earlier answer is gone, so it sees the
        // removal done by the handler.
        EXPECT_FALSE(item.Exists()) << "the scope kept its answer across the handlers";
    }
}

}  // namespace

namespace {

TEST(ApplicationTest, DefaultHandlerPrintsTheExceptionAndAFailingHandlerIsContained) {
    ::testing::internal::CaptureStderr();
    // With no handler set, the default one writes the exception's type name and message to stderr.
    fw::Application::ReportUnhandledException(
        std::make_exception_ptr(fw::OutOfBoundsException(QStringLiteral("index 7"))));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("OutOfBoundsException: index 7"), std::string::npos);

    // A handler that throws: ReportUnhandledException must keep the throw in, and the handler's
    // message still reaches stderr.
    fw::Application::SetUnhandledExceptionHandler([](std::exception_ptr) { throw std::runtime_error("handler broke"); });
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(fw::Application::ReportUnhandledException(std::make_exception_ptr(fw::NilObjectException())));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("handler broke"), std::string::npos);
    fw::Application::SetUnhandledExceptionHandler({});
}

}  // namespace
