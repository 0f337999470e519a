// The main window's work state on its own: which close waits for a pass,
// which delayed action wins, and what a pass's end hands back. The window
// tests drive the same rules through real passes and ticks; these pin the
// orders that only a rare interleaving reaches there.
#include "mainwindow/WindowWork.h"
#include "model/Veilnest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Answer = WindowWork::CloseAnswer;
using Pass = WindowWork::Pass;
using Tick = WindowWork::Tick;
using Waiting = WindowWork::Waiting;

struct CloseCase {
    const char* name;
    bool ownClose;              // the quit's delayed close has ticked
    bool passRunning;
    std::vector<bool> asked;    // the closes asked for, in order: true for a quit
    bool appKilled;
    Answer answer;              // to the last of them
    Waiting waitingAtPassEnd;
};

TEST(WindowWorkTest, ClosesAskedForAreLetThroughRunOrKeptForThePassEnd) {
    const CloseCase cases[] = {
        {"no pass: the sequence runs", false, false, {true}, false, Answer::RunSequence, Waiting::None},
        {"a refused launch closes at once, even in a pass", false, true, {true}, true, Answer::LetThrough,
         Waiting::None},
        {"the window's own close passes in a pass", true, true, {false}, false, Answer::LetThrough, Waiting::None},
        {"a close in a pass waits", false, true, {false}, false, Answer::WaitForPass, Waiting::Close},
        {"a quit after a close takes its place", false, true, {false, true}, false, Answer::WaitForPass,
         Waiting::Quit},
        {"a close after a quit leaves the quit", false, true, {true, false}, false, Answer::WaitForPass,
         Waiting::Quit},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        WindowWork work;
        if (c.ownClose) {
            work.Delay(Tick::Close);
            ASSERT_EQ(work.TakeTick(), Tick::Close);
        }
        if (c.passRunning) {
            ASSERT_TRUE(work.Begin(Pass::ShowAll));
        }
        Answer answer = Answer::RunSequence;
        for (const bool quitting : c.asked) answer = work.AskClose(quitting, c.appKilled);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(work.CloseIsPartOfQuit(), c.asked.back());
        EXPECT_EQ(work.ClosingUnderWay(), c.ownClose || c.waitingAtPassEnd != Waiting::None);
        if (c.passRunning) {
            EXPECT_EQ(work.End().close, c.waitingAtPassEnd);
        }
    }
}

TEST(WindowWorkTest, AQuitWaitingForABatchBeatsTheLaunchShowAll) {
    WindowWork work;
    work.Delay(Tick::ShowAll);  // the launch's
    ASSERT_TRUE(work.Begin(Pass::AddBatch));
    EXPECT_FALSE(work.Begin(Pass::ShowAll));
    // The tick during the batch leaves its action for later.
    EXPECT_EQ(work.TakeTick(), Tick::None);
    EXPECT_EQ(work.AskClose(true, false), Answer::WaitForPass);
    const WindowWork::PassEnd end = work.End();
    EXPECT_TRUE(end.tickAgain);
    EXPECT_EQ(end.close, Waiting::Quit);

    // The quit, asked again, hides everything; the show-all's tick comes during that.
    EXPECT_EQ(work.AskClose(true, false), Answer::RunSequence);
    ASSERT_TRUE(work.Begin(Pass::HideAll));
    EXPECT_EQ(work.TakeTick(), Tick::None);
    EXPECT_EQ(work.End().close, Waiting::None);
    work.Delay(Tick::Close);
    EXPECT_TRUE(work.ClosingUnderWay());
    // A double-click now opens at once instead of taking the close's turn.
    EXPECT_FALSE(work.DelayOpen());
    EXPECT_EQ(work.TakeTick(), Tick::Close);
    EXPECT_EQ(work.TakeTick(), Tick::None);
    // The window's own close goes through and is not part of a quit: it quits itself.
    EXPECT_EQ(work.AskClose(false, false), Answer::LetThrough);
    EXPECT_FALSE(work.CloseIsPartOfQuit());
    EXPECT_TRUE(work.ClosingUnderWay());
}

// Items dropped or chosen that have not reached the window yet are a batch
// to come: a close and the delay timer's action wait for its end as for a
// pass, but a refused launch still closes at once.
TEST(WindowWorkTest, ItemsOnTheirWayHoldBackACloseAndTheDelayedAction) {
    WindowWork work;
    EXPECT_EQ(work.AskClose(false, true, true), Answer::LetThrough);
    EXPECT_EQ(work.AskClose(false, false, true), Answer::WaitForPass);
    EXPECT_TRUE(work.ClosingUnderWay());
    ASSERT_TRUE(work.Delay(Tick::Close));
    EXPECT_EQ(work.TakeTick(true), Tick::None);
    EXPECT_EQ(work.Delayed(), Tick::Close) << "the action was lost";

    // Their batch; the close and the tick come again at its end.
    ASSERT_TRUE(work.QueueAdds({nullptr}));
    ASSERT_TRUE(work.Begin(Pass::AddBatch));
    (void)work.TakeAdd();
    const WindowWork::PassEnd end = work.End();
    EXPECT_FALSE(end.addItems);
    EXPECT_EQ(end.close, Waiting::Close);
    EXPECT_TRUE(end.tickAgain);
    EXPECT_EQ(work.TakeTick(false), Tick::Close);
    EXPECT_EQ(work.AskClose(false, false, false), Answer::LetThrough);
}

TEST(WindowWorkTest, OnceTheQuitsCloseIsArmedNoOtherActionTakesItsTurn) {
    for (const Tick later : {Tick::ShowAll, Tick::Open}) {
        WindowWork work;
        ASSERT_TRUE(work.Delay(Tick::Close));
        EXPECT_FALSE(work.Delay(later));
        EXPECT_EQ(work.Delayed(), Tick::Close);
        EXPECT_EQ(work.TakeTick(), Tick::Close);
    }
}

TEST(WindowWorkTest, TheOpenAfterADoubleClickReplacesAPendingShowAll) {
    WindowWork work;
    work.Delay(Tick::ShowAll);
    EXPECT_TRUE(work.DelayOpen());
    EXPECT_FALSE(work.ClosingUnderWay());
    EXPECT_EQ(work.TakeTick(), Tick::Open);
    EXPECT_EQ(work.Delayed(), Tick::None);
}

TEST(WindowWorkTest, ItemsThatCameDuringAPassAreAddedBeforeTheCloseThatWaited) {
    WindowWork work;
    const auto item = std::make_shared<fw::FolderItem>(QStringLiteral("/tmp/a"));
    ASSERT_TRUE(work.Begin(Pass::ShowAll));
    EXPECT_FALSE(work.QueueAdds({item}));
    EXPECT_EQ(work.AskClose(false, false), Answer::WaitForPass);
    WindowWork::PassEnd end = work.End();
    EXPECT_TRUE(end.addItems);
    EXPECT_EQ(end.close, Waiting::None);
    EXPECT_TRUE(work.ClosingUnderWay());

    // The batch of what came, and one more item dropped while it runs.
    ASSERT_TRUE(work.QueueAdds({}));
    ASSERT_TRUE(work.Begin(Pass::AddBatch));
    EXPECT_FALSE(work.QueueAdds({nullptr}));
    EXPECT_EQ(work.TakeAdd(), item);
    ASSERT_TRUE(work.AddsWaiting());
    EXPECT_EQ(work.TakeAdd(), nullptr);
    EXPECT_FALSE(work.AddsWaiting());
    end = work.End();
    EXPECT_FALSE(end.addItems);
    EXPECT_EQ(end.close, Waiting::Close);
    EXPECT_FALSE(work.ClosingUnderWay());
}

TEST(WindowWorkTest, WhatAPassDefersIsHandedBackOnceAtItsEnd) {
    WindowWork work;
    EXPECT_FALSE(work.DeferInfoRefresh());  // no pass: computed now
    const auto shown = std::make_shared<Veilnest>(nullptr);

    ASSERT_TRUE(work.Begin(Pass::ShowAll));
    EXPECT_TRUE(work.DeferInfoRefresh());
    work.NoteShown(shown);
    WindowWork::PassEnd end = work.End();
    EXPECT_TRUE(end.refreshInfo);
    EXPECT_FALSE(end.tickAgain);
    EXPECT_TRUE(end.Any());

    work.NoteShown(shown);  // no pass: shown for good
    ASSERT_TRUE(work.Begin(Pass::HideAll));
    EXPECT_TRUE(work.TakeShown().empty());
    work.NoteShown(shown);
    ASSERT_EQ(work.TakeShown().size(), 1u);
    work.NoteShown(shown);
    end = work.End();
    EXPECT_FALSE(end.refreshInfo);
    EXPECT_FALSE(end.Any());

    // A shown item left over from an ended pass is no later pass's to hide.
    ASSERT_TRUE(work.Begin(Pass::HideAll));
    EXPECT_TRUE(work.TakeShown().empty());
    work.End();
}

}  // namespace
