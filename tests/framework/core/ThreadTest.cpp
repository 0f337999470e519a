/*
 * Exercises the cooperative threads: an fw::Thread body runs only when the calling code hands it
 * time through RunThreadsUntilIdle, WaitUntil, WaitUntilNotRunning, a blocking Enter or
 * YieldToEventLoop, and gives way at Yield, Sleep, Suspend or a blocked lock. The fixture routes
 * exceptions escaping a thread body into mErrors and, on teardown, kills any threads left and
 * checks none still runs. TimeSliceScope decides whether a yield actually switches, ManualClock
 * makes time deterministic, and logs of step names pin the exact interleaving of CriticalSection,
 * Semaphore, kill, sleep and priority behaviour.
 */
#include "framework/core/Application.h"
#include "framework/core/CriticalSection.h"
#include "framework/core/Exceptions.h"
#include "framework/core/FiberSwitch.h"
#include "framework/core/Semaphore.h"
#include "framework/core/Testing.h"
#include "framework/core/Thread.h"
#include "framework/core/Timer.h"
#include "framework/core/Yield.h"
#include "framework/core/FolderItem.h"
#include "platform/OneLook.h"
#include "support/EventLoopTurns.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

class ThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set per test so an exception escaping a thread body lands in mErrors, where a test can
        // inspect it.
        fw::Application::SetUnhandledExceptionHandler([this](std::exception_ptr e) { mErrors.push_back(e); });
    }
    void TearDown() override {
        // Kills before the handler is cleared, so no thread left waiting outlives the test; the
        // count check then confirms the kill ended them all.
        fw::testing::KillAllThreads();
        fw::Application::SetUnhandledExceptionHandler({});
        EXPECT_EQ(fw::testing::RunningThreadCount(), 0);
    }

    // Start needs a shared_ptr owner (a plain object throws), so the helper makes one, sets the
    // priority and starts it; the default 5 lies between the 1 and 10 of the priority test.
    static std::shared_ptr<fw::Thread> Started(std::function<void()> run, int priority = 5) {
        auto thread = std::make_shared<fw::Thread>(std::move(run));
        thread->SetPriority(priority);
        thread->Start();
        return thread;
    }

    std::vector<std::exception_ptr> mErrors;
};

// Shows whether a thread's stack was unwound.
struct SetOnDestruction {
    // Held by reference, so the caller's bool is written when the destructor runs during
    // unwinding.
    bool& flag;
    ~SetOnDestruction() { flag = true; }
};

// Two threads that log a step, yield, and log again, three times each.
std::vector<std::string> RunTwoYieldingThreads(void (*yield)() = &fw::Yield) {
    std::vector<std::string> log;
    auto worker = [&log, yield](const std::string& name) {
        // name is captured by value because the outer lambda's argument is gone once worker
        // returns; log is shared by reference.
        return [&log, name, yield] {
            for (int i = 0; i < 3; ++i) {
                log.push_back(name + std::to_string(i));
                yield();
            }
        };
    };
    auto a = std::make_shared<fw::Thread>(worker("a"));
    auto b = std::make_shared<fw::Thread>(worker("b"));
    a->Start();
    b->Start();
    EXPECT_TRUE(fw::testing::RunThreadsUntilIdle());
    return log;
}

TEST_F(ThreadTest, HugeSliceRunsEachThreadWhole) {
    // With a 24 h slice a yield never uses up the slice, so a runs to its end before b starts.
    fw::testing::TimeSliceScope slice(24h);
    EXPECT_EQ(RunTwoYieldingThreads(), (std::vector<std::string>{"a0", "a1", "a2", "b0", "b1", "b2"}));
}

TEST_F(ThreadTest, ZeroSliceSwitchesAtEveryYield) {
    // A zero slice is used up at once, so each yield hands over and the two logs interleave.
    fw::testing::TimeSliceScope slice(0ns);
    EXPECT_EQ(RunTwoYieldingThreads(), (std::vector<std::string>{"a0", "b0", "a1", "b1", "a2", "b2"}));
}

TEST_F(ThreadTest, StartDoesNotRunAtOnceAndRunningStateFollowsRun) {
    bool ran = false;
    fw::Thread* inside = nullptr;
    auto thread = Started([&] {
        ran = true;
        inside = fw::Thread::Current();
    });
    // Start only makes the thread ready: the body waits for the drive below, yet the state already
    // reads Running.
    EXPECT_FALSE(ran);
    EXPECT_TRUE(thread->IsRunning());
    EXPECT_EQ(thread->State(), fw::Thread::Running);
    // Outside any body Current is null; inside it is the thread itself, as inside shows later.
    EXPECT_EQ(fw::Thread::Current(), nullptr);
    ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
    EXPECT_TRUE(ran);
    EXPECT_EQ(inside, thread.get());
    EXPECT_FALSE(thread->IsRunning());
    EXPECT_EQ(thread->State(), fw::Thread::NotRunning);

    // A finished thread may run again.
    ran = false;
    // A thread back at NotRunning can be started again and runs its body anew.
    thread->Start();
    ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
    EXPECT_TRUE(ran);
}

TEST_F(ThreadTest, SchedulerKeepsAThreadWithoutOwnerAlive) {
    struct Probe : fw::Thread {
        Probe(int& runs, bool& destroyed) : mRuns(runs), mDestroyed(destroyed) {
            OnRun = [this] {
                fw::Yield();
                ++mRuns;
            };
        }
        ~Probe() override { mDestroyed = true; }
        int& mRuns;
        bool& mDestroyed;
    };
    fw::testing::TimeSliceScope slice(0ns);
    int runs = 0;
    bool destroyed = false;
    // The temporary shared_ptr dies at the end of this statement, so only the scheduler's
    // reference keeps the Probe alive across its yield; it is destroyed once run ends.
    std::make_shared<Probe>(runs, destroyed)->Start();
    EXPECT_FALSE(destroyed);
    ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(destroyed);
}

TEST_F(ThreadTest, StartingAThreadNotOwnedBySharedPtrThrows) {
    // A stack object has no shared_ptr owner, so Start throws and the thread stays idle.
    fw::Thread thread([] {});
    EXPECT_THROW(thread.Start(), fw::UnsupportedOperationException);
    EXPECT_FALSE(thread.IsRunning());
}

TEST_F(ThreadTest, CriticalSectionAdmitsItsHolderAgainAndBlocksOthersUntilLeftAsOften) {
    fw::testing::TimeSliceScope slice(0ns);
    fw::CriticalSection section;
    std::vector<std::string> log;
    // Trace with a zero slice: holder enters twice and yields; other logs and blocks on its guard;
    // holder leaves once but still holds one entry, so other stays blocked through two more yields
    // until the second Leave frees it.
    auto holder = Started([&] {
        section.Enter();
        section.Enter();
        log.push_back("holder in twice");
        fw::Yield();
        section.Leave();
        log.push_back("holder left once");
        fw::Yield();
        fw::Yield();
        section.Leave();
        log.push_back("holder left twice");
    });
    auto other = Started([&] {
        log.push_back("other waits");
        fw::CriticalSectionGuard guard(section);
        log.push_back("other in");
    });
    ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
    EXPECT_EQ(log, (std::vector<std::string>{"holder in twice", "other waits", "holder left once",
                                             "holder left twice", "other in"}));
    EXPECT_FALSE(section.IsHeld());
}

TEST_F(ThreadTest, TryEnterFailsOnlyForOthers) {
    fw::CriticalSection section;
    // Called outside any thread, the event loop becomes the holder; its second TryEnter nests to
    // an entry count of 2, so two Leaves are needed.
    ASSERT_TRUE(section.TryEnter());  // the event loop holds it
    EXPECT_TRUE(section.TryEnter());
    bool threadGotIt = true;
    Started([&] { threadGotIt = section.TryEnter(); });
    ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
    EXPECT_FALSE(threadGotIt);
    section.Leave();
    section.Leave();
    EXPECT_FALSE(section.IsHeld());
    // The count stays at 0 rather than going to -1.
    section.Leave();  // not held: ignored
    EXPECT_EQ(section.EntryCount(), 0);
}

TEST_F(ThreadTest, EventLoopAsHolderKeepsAThreadWaiting) {
    fw::CriticalSection section;
    section.Enter();
    bool threadIn = false;
    auto thread = Started([&] {
        fw::CriticalSectionGuard guard(section);
        threadIn = true;
    });
    ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
    EXPECT_FALSE(threadIn);
    // The blocked thread reports Waiting until the event loop's Leave lets its guard take the
    // section.
    EXPECT_EQ(thread->State(), fw::Thread::Waiting);
    section.Leave();
    ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
    EXPECT_TRUE(threadIn);
    EXPECT_FALSE(thread->IsRunning());
}

TEST_F(ThreadTest, EventLoopWaitsForALockHeldByAThreadWhileEventsRun) {
    fw::CriticalSection section;
    bool timerFired = false;
    fw::Timer timer([&] { timerFired = true; });
    auto thread = Started([&] {
        fw::CriticalSectionGuard guard(section);
        // Holds the lock until the event loop has handled the timer.
        fw::WaitUntil([&] { return timerFired; }, 60000);
    });
    ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
    ASSERT_TRUE(section.IsHeld());
    timer.SetPeriod(10);
    timer.SetMode(fw::Timer::ModeSingle);
    // This Enter blocks while the thread holds the section but keeps handling events: the timer
    // fires during the wait, which ends the thread's WaitUntil and releases the guard.
    section.Enter();
    EXPECT_TRUE(timerFired);
    EXPECT_FALSE(thread->IsRunning());
    section.Leave();
}

TEST_F(ThreadTest, SemaphoreOfOneRunsTwoWaitersOneAfterTheOther) {
    fw::testing::TimeSliceScope slice(0ns);
    fw::Semaphore semaphore(1);
    std::vector<std::string> log;
    auto worker = [&](const std::string& name) {
        return [&, name] {
            // The guard keeps the single unit for the whole body, so b cannot enter while a
            // yields.
            fw::SemaphoreGuard guard(semaphore);
            log.push_back(name + " in");
            fw::Yield();
            fw::Yield();
            log.push_back(name + " out");
        };
    };
    Started(worker("a"));
    Started(worker("b"));
    ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
    EXPECT_EQ(log, (std::vector<std::string>{"a in", "a out", "b in", "b out"}));
    // Both guards have released: TrySignal takes the one unit, a second finds none, and Release
    // puts it back.
    EXPECT_EQ(semaphore.Count(), 1);
    EXPECT_TRUE(semaphore.TrySignal());
    EXPECT_FALSE(semaphore.TrySignal());
    semaphore.Release();
}

TEST_F(ThreadTest, EventLoopStaysResponsiveWhileAThreadYieldsInALongLoop) {
    bool timerFired = false;
    fw::Timer timer([&] { timerFired = true; });
    long iterations = 0;
    auto thread = Started([&] {
        while (!timerFired) {
            ++iterations;
            fw::Yield();
        }
    });
    timer.SetPeriod(20);
    timer.SetMode(fw::Timer::ModeSingle);
    // The loop only ends once the timer fires on the event loop, so this passes only if events are
    // handled between the thread's yields.
    ASSERT_TRUE(thread->WaitUntilNotRunning(60000));
    EXPECT_TRUE(timerFired);
    EXPECT_GT(iterations, 0);
}

TEST_F(ThreadTest, KillUnwindsTheStackAndReleasesGuardedLocks) {
    fw::CriticalSection section;
    fw::Semaphore semaphore(1);
    bool unwound = false;
    bool reachedEnd = false;
    auto thread = Started([&] {
        SetOnDestruction sentinel{unwound};
        fw::CriticalSectionGuard lock(section);
        // Entered twice so the kill must unwind both guards down to an entry count of 0.
        fw::CriticalSectionGuard again(section);
        fw::SemaphoreGuard unit(semaphore);
        // Waits forever; only a kill can end the body.
        fw::WaitUntil([] { return false; });
        reachedEnd = true;
    });
    ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
    ASSERT_EQ(section.EntryCount(), 2);
    // By the time Kill returns, the fiber's stack is unwound and the guards' and sentinel's
    // destructors have run.
    thread->Kill();
    EXPECT_FALSE(thread->IsRunning());
    EXPECT_TRUE(unwound);
    EXPECT_FALSE(reachedEnd);
    EXPECT_FALSE(section.IsHeld());
    EXPECT_EQ(semaphore.Count(), 1);
    EXPECT_TRUE(mErrors.empty());  // a kill is not an error
}

TEST_F(ThreadTest, KillFromAnotherThreadAndKillBeforeFirstRun) {
    bool victimRan = false;
    auto neverRun = Started([&] { victimRan = true; });
    // Killed before it ever ran, so the body never starts.
    neverRun->Kill();
    EXPECT_FALSE(neverRun->IsRunning());
    EXPECT_FALSE(victimRan);

    bool unwound = false;
    auto victim = Started([&] {
        SetOnDestruction sentinel{unwound};
        // A thread that swallows the kill gets it again at its next switch.
        try {
            fw::WaitUntil([] { return false; });
        } catch (const fw::RuntimeException&) {
        }
        fw::WaitUntil([] { return false; });
    });
    ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
    // The kill is issued from inside another thread rather than from the event loop.
    Started([&] { victim->Kill(); });
    ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
    EXPECT_FALSE(victim->IsRunning());
    EXPECT_TRUE(unwound);
}

TEST_F(ThreadTest, SleepGivesWayWithoutBlockingTheEventLoop) {
    QElapsedTimer clock;
    qint64 sleptMs = -1;
    auto thread = Started([&] {
        QElapsedTimer inner;
        inner.start();
        // Sleep gives way; the thread stays Sleeping while the event loop runs the timer.
        fw::Thread::Current()->Sleep(40);
        sleptMs = inner.elapsed();
    });
    ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
    EXPECT_EQ(thread->State(), fw::Thread::Sleeping);
    bool timerFired = false;
    fw::Timer timer([&] { timerFired = true; });
    timer.SetPeriod(5);
    timer.SetMode(fw::Timer::ModeSingle);
    ASSERT_TRUE(thread->WaitUntilNotRunning(60000));
    // The time measured inside the body must reach the full 40 ms.
    EXPECT_GE(sleptMs, 40);
    EXPECT_TRUE(timerFired);
}

TEST_F(ThreadTest, SuspendAndResume) {
    int steps = 0;
    auto thread = Started([&] {
        ++steps;
        fw::Thread::Current()->Suspend();
        ++steps;
    });
    ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(thread->State(), fw::Thread::Suspended);
    // A suspended thread is not run by another drive; only Resume makes it ready again.
    ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
    EXPECT_EQ(steps, 1);
    thread->Resume();
    ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(thread->IsRunning());
}

TEST_F(ThreadTest, HigherPriorityGetsALargerShare) {
    // A 2 ms slice lets each thread run many yields per turn, so the counts show how time is
    // shared by priority.
    fw::testing::TimeSliceScope slice(2ms);
    bool stop = false;
    long low = 0;
    long high = 0;
    auto counter = [&](long& count) {
        return [&] {
            while (!stop) {
                ++count;
                fw::Yield();
            }
        };
    };
    Started(counter(low), 1);
    Started(counter(high), 10);
    // Both stay ready all along, so neither may starve.
    fw::WaitUntil([] { return false; }, 300);
    stop = true;
    ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
    EXPECT_GT(low, 0);
    // Priority 10 must get more than three times the iterations of priority 1.
    EXPECT_GT(high, 3 * low);
}

TEST_F(ThreadTest, ExceptionEscapingRunEndsTheThreadAndReachesTheHandler) {
    bool after = false;
    auto thread = Started([&] {
        throw fw::IOException(QStringLiteral("disk full"));
        after = true;
    });
    ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
    EXPECT_FALSE(thread->IsRunning());
    EXPECT_FALSE(after);
    // Exactly one error reaches the handler, with the thrown type and message.
    ASSERT_EQ(mErrors.size(), 1u);
    try {
        std::rethrow_exception(mErrors[0]);
    } catch (const fw::IOException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("disk full"));
    } catch (...) {
        ADD_FAILURE() << "wrong exception type";
    }
}

TEST_F(ThreadTest, EachThreadKeepsItsOwnCaughtExceptionAcrossSwitches) {
    fw::testing::TimeSliceScope slice(0ns);
    std::vector<std::string> rethrown;
    auto worker = [&](const std::string& name) {
        return [&, name] {
            // Each thread yields inside its own catch; after the switch back, uncaught_exceptions
            // is 0 and the bare throw must rethrow this thread's exception, not the one the other
            // caught meanwhile, so a logs a and b logs b.
            try {
                try {
                    throw std::runtime_error(name);
                } catch (...) {
                    fw::Yield();  // the other thread throws and catches meanwhile
                    EXPECT_EQ(std::uncaught_exceptions(), 0);
                    throw;
                }
            } catch (const std::runtime_error& e) {
                rethrown.push_back(e.what());
            }
        };
    };
    Started(worker("a"));
    Started(worker("b"));
    ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
    EXPECT_EQ(rethrown, (std::vector<std::string>{"a", "b"}));
}

TEST_F(ThreadTest, WaitsHonourTheirBound) {
    auto thread = Started([] { fw::WaitUntil([] { return false; }); });
    // A thread that waits forever is still running after 30 ms, so false is returned.
    EXPECT_FALSE(thread->WaitUntilNotRunning(30));
    EXPECT_TRUE(thread->IsRunning());
    bool timedOut = false;
    // A 20 ms bound on a never-true predicate makes WaitUntil return false.
    Started([&] { timedOut = !fw::WaitUntil([] { return false; }, 20); });
    EXPECT_TRUE(fw::WaitUntil([&] { return timedOut; }, 60000));
}

TEST_F(ThreadTest, YieldAndWaitsOnTheEventLoopOutsideThreadsAreHarmless) {
    // Outside a thread Yield returns, and a true predicate ends WaitUntil at once.
    fw::Yield();
    EXPECT_TRUE(fw::WaitUntil([] { return true; }));
    fw::NoEventProcessingScope noEvents;
    EXPECT_TRUE(fw::NoEventProcessingScope::Active());
    bool done = false;
    Started([&] { done = true; });
    // Threads still run, events do not.
    EXPECT_TRUE(fw::WaitUntil([&] { return done; }, 60000));
}

#if defined(VEILNEST_ASAN)
constexpr std::size_t kBufferSize = 256;

// Whether any of a stack buffer or the 32 bytes either side of it is poisoned.
bool PoisonedAround(const char* buffer) {
    // Covers 32 bytes below the buffer, the buffer itself and 32 bytes above: 256 + 64 bytes in
    // all.
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(buffer) - 32;
    return __asan_region_is_poisoned(reinterpret_cast<void*>(start), kBufferSize + 64) != nullptr;
}

// A frame with a buffer between AddressSanitizer's poisoned guards, left by an
// exception: thrown here, or (wait) the ThreadEndException of a kill.
[[gnu::noinline]] void LeaveAFrameWithABufferByException(char** buffer, bool* guarded, bool wait) {
    char local[kBufferSize];
    // Filled and its address stored so the memory can be inspected after the frame is gone;
    // guarded records whether guards surround it.
    std::memset(local, 1, sizeof local);
    *buffer = local;
    *guarded = PoisonedAround(local);
    if (wait) fw::WaitUntil([] { return false; });
    throw std::runtime_error("leaving");
}
#endif

// Unannounced fiber switches leave the guards of frames that an exception
// left on a thread's stack poisoned; whatever later uses that memory (the same
// thread, or the next thread's stack mapped there) then draws false reports.
TEST_F(ThreadTest, FramesLeftByExceptionOnAThreadLeaveNoPoisonedStackBehind) {
#if !defined(VEILNEST_ASAN)
    GTEST_SKIP() << "only AddressSanitizer poisons stack frames";
#else
    enum class Way { ThrownAndCaught, Killed, KilledAndSwallowed };
    // Three ways to leave the frame: a plain throw caught in the body, a kill rethrown, and a kill
    // swallowed in a loop so each new wait is killed again.
    for (Way way : {Way::ThrownAndCaught, Way::Killed, Way::KilledAndSwallowed}) {
        SCOPED_TRACE(static_cast<int>(way));
        char* buffer = nullptr;
        bool guarded = false;
        bool poisonedAfterCatch = true;
        auto thread = Started([&] {
            if (way == Way::ThrownAndCaught) {
                try {
                    LeaveAFrameWithABufferByException(&buffer, &guarded, false);
                } catch (const std::runtime_error&) {
                    poisonedAfterCatch = PoisonedAround(buffer);
                }
                return;
            }
            for (;;) {
                try {
                    LeaveAFrameWithABufferByException(&buffer, &guarded, true);
                } catch (const fw::ThreadEndException&) {
                    // Killed rethrows and ends the body; KilledAndSwallowed loops back into a
                    // fresh frame.
                    if (way == Way::Killed) throw;
                }  // swallowed: the fiber is destroyed in the end, unwinding it by force
            }
        });
        ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
        ASSERT_NE(buffer, nullptr);
        EXPECT_TRUE(guarded);
        // For the caught throw the check already ran inside the body, right after the catch.
        if (way == Way::ThrownAndCaught) {
            EXPECT_FALSE(poisonedAfterCatch);
            continue;
        }
        // In both kill cases the thread is still waiting here; killing it and then checking the
        // old buffer's region shows whether the unwound frames left poisoned guards.
        fw::testing::KillAllThreads();
        EXPECT_FALSE(thread->IsRunning());
        EXPECT_FALSE(PoisonedAround(buffer));
    }
#endif
}

}  // namespace

namespace {

// Long work on the event loop that yields after every millisecond of it
// (the test's clock counts each yield as one), ms of it.
void WorkOnTheEventLoop(int ms) {
    for (int i = 0; i < ms; ++i) fw::YieldToEventLoop();
}

TEST_F(ThreadTest, YieldToEventLoopLetsTimersAndThreadsRunDuringLongWorkOnTheEventLoop) {
    fw::testing::ManualClock clock;
    // Each YieldToEventLoop adds 1 ms of manual time, so 150 calls span 150 ms.
    clock.SetWorkPerYield(1);
    // A ready thread gives way at its every yield: it runs once per turn.
    fw::testing::TimeSliceScope slice(0ns);
    int ticks = 0;
    fw::Timer timer([&] { ++ticks; });
    timer.SetPeriod(5);
    timer.SetMode(fw::Timer::ModeMultiple);
    int threadTurns = 0;
    auto thread = Started([&] {
        for (;;) {
            ++threadTurns;
            fw::Yield();
        }
    });
    bool working = true;
    // Counts event-loop turns and the longest gap between them while working is true, between the
    // two Mark calls.
    testsupport::EventLoopTurns turns([&] { return working; });
    turns.Mark();
    WorkOnTheEventLoop(150);
    turns.Mark();
    // A turn after every 10 ms of the work (give or take a yield's), not
    // after every yield.
    EXPECT_NEAR(turns.turns, 15, 1);
    EXPECT_LE(turns.longestGapMs, 11);
    // 150 ms at a turn per 10 ms gives about 15 turns; over those 150 ms the 5 ms repeating timer
    // fires at least 10 times and the thread, once per turn, runs at least 10 times.
    EXPECT_GE(ticks, 10);
    EXPECT_GE(threadTurns, 10);

    // Where events must not be processed, the threads still run.
    ticks = 0;
    threadTurns = 0;
    {
        fw::NoEventProcessingScope noEvents;
        WorkOnTheEventLoop(100);
    }
    // Stops the turn counting before the checks.
    working = false;
    EXPECT_EQ(ticks, 0);
    EXPECT_GE(threadTurns, 3);
    // The thread loops forever; Kill ends it before TearDown.
    thread->Kill();
}

TEST_F(ThreadTest, YieldToEventLoopInsideAThreadIsAYield) {
    fw::testing::TimeSliceScope slice(0ns);
    // Inside a thread it gives the same interleaving as Yield does under a zero slice.
    EXPECT_EQ(RunTwoYieldingThreads(&fw::YieldToEventLoop),
              (std::vector<std::string>{"a0", "b0", "a1", "b1", "a2", "b2"}));
}

}  // namespace

TEST_F(ThreadTest, WhatAThreadKeptOfTheDiskIsNeitherSeenByOthersNorTrustedOnceItGaveWay) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file does not exist yet; the event loop creates it while the thread sleeps.
    const QString path = dir.filePath(QStringLiteral("late"));
    bool before = true;
    bool after = false;
    bool stillInScope = false;
    auto thread = Started([&] {
        // The scope is checked to stay active in the thread after its sleep and to be inactive on
        // the event loop meanwhile, and Exists after the sleep must see the new file.
        const plat::OneLook::Scope scope;
        before = fw::FolderItem(path).Exists();
        fw::Thread::Current()->Sleep(20);
        stillInScope = plat::OneLook::Active();
        after = fw::FolderItem(path).Exists();
    });
    ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
    ASSERT_EQ(thread->State(), fw::Thread::Sleeping);
    EXPECT_FALSE(plat::OneLook::Active()) << "the event loop doesn't run inside the thread's scope";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(thread->WaitUntilNotRunning(60000));
    EXPECT_FALSE(before);
    EXPECT_TRUE(after) << "the thread asks again once it runs again";
    EXPECT_TRUE(stillInScope) << "the thread's scope goes on after the switch";
}
