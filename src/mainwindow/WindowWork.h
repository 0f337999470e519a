#pragma once

#include "framework/core/FolderItem.h"

#include <QtGlobal>

#include <deque>
#include <memory>
#include <vector>

class Veilnest;

// What the main window's long work is doing and what waits for it: the pass
// over the items that runs (it gives way to the event loop after every item,
// so handlers run inside it), the delay timer's next action (the launch's
// show-all, the quit's delayed close, the open after a double-click), a close
// asked for during a pass, and the window's own close at the end of a quit.
// Every change of that state is one of the methods below; the window runs
// the effects (the timer, the dialogs, the closing) and asks here first.
// docs/ARCHITECTURE.md has the table of what waits for what.
class WindowWork {
public:
    // The pass over the items that runs; there is never a second one inside it.
    enum class Pass { None, ShowAll, HideAll, AddBatch, Fill };
    // What the delay timer's next tick does; there is one pending action at a
    // time. The numbers are the ones the window's tests read.
    enum class Tick : qint32 { None = 0, ShowAll = 1, Close = 2, Open = 3 };
    // A close asked for while a pass ran, asked again once it has ended; a
    // quit takes the place of a plain close, never the other way round.
    enum class Waiting { None, Close, Quit };
    // How the window answers a close asked of it.
    enum class CloseAnswer {
        LetThrough,  // the window's own close, or a refused launch: no waiting, no hiding
        WaitForPass,  // refused now, and asked again once the pass has ended
        RunSequence,  // the close sequence runs now: wait for a save, hide all, ...
    };
    // What the end of a pass leaves to do, from the event loop and in this order.
    struct PassEnd {
        bool tickAgain = false;    // the delay timer's action waited: its tick comes again
        bool refreshInfo = false;  // the current item's folder changed during the pass
        bool addItems = false;     // items came during the pass: they are added as one batch
        Waiting close = Waiting::None;  // the close that waited (after that batch, if any)
        bool Any() const { return refreshInfo || addItems || close != Waiting::None; }
    };

    // ---- The pass --------------------------------------------------------------
    // Starts a pass unless one runs already (false then: the caller does nothing).
    bool Begin(Pass pass);
    // Ends the pass: what waited for it comes out, the rest is forgotten.
    PassEnd End();
    Pass Running() const { return mRunning; }
    bool PassRunning() const { return mRunning != Pass::None; }

    // ---- What waits for a pass -------------------------------------------------
    // The current item's folder changed: true while a pass runs, which then
    // has the info computed once at its end; false when it may be computed now.
    bool DeferInfoRefresh();
    // An item the user showed with the switch during a pass: a hiding pass
    // hides it again at its end.
    void NoteShown(const std::shared_ptr<Veilnest>& item);
    std::vector<std::weak_ptr<Veilnest>> TakeShown();
    // Items to add, in the order they came. True when no pass runs: the caller
    // adds them now, as a batch that takes on those that come while it runs.
    bool QueueAdds(const std::vector<fw::FolderItemPtr>& items);
    bool AddsWaiting() const { return !mPendingAdds.empty(); }
    fw::FolderItemPtr TakeAdd();
    void DropAdds() { mPendingAdds.clear(); }

    // ---- The delay timer -------------------------------------------------------
    // Sets the next tick's action in place of a pending one, and says so; the
    // caller then starts the timer. Once the quit's close is armed nothing
    // takes its turn (false): a show-all asked for by a first activation
    // that came during the quit's last half second would end the quit.
    bool Delay(Tick action);
    // The open after a double-click: refused (false) once the quit's close is
    // armed, which keeps its turn; otherwise it replaces a pending show-all.
    bool DelayOpen();
    // The action of a tick, cleared before it runs so that one asked for while
    // it runs is the next tick's. None while a pass runs, or while items
    // dropped or chosen are on their way to the window (itemsComing: their
    // batch is a pass to come): the action waits and its tick comes again at
    // the pass's end. Taking the close lets the window's own close through.
    Tick TakeTick(bool itemsComing = false);
    Tick Delayed() const { return mDelayed; }

    // ---- The close ---------------------------------------------------------------
    // The window is asked to close; quitting is whether the close is part of
    // quitting the application, appKilled whether the launch was refused,
    // itemsComing whether items dropped or chosen have not reached the window
    // yet: the close then waits for the end of their batch, as for a pass.
    CloseAnswer AskClose(bool quitting, bool appKilled, bool itemsComing = false);
    // The latest close asked for is part of quitting the application (else
    // the window's close quits it).
    bool CloseIsPartOfQuit() const { return mQuitting; }
    // The window's own delayed close at the end of a quit is under way.
    bool ClosingItself() const { return mClosingItself; }
    // A close is on its way: under way, armed on the delay timer, or waiting for a pass.
    bool ClosingUnderWay() const;

private:
    Pass mRunning = Pass::None;
    Tick mDelayed = Tick::None;
    Waiting mWaiting = Waiting::None;
    bool mClosingItself = false;
    bool mQuitting = false;
    bool mFolderChanged = false;
    std::vector<std::weak_ptr<Veilnest>> mShown;
    std::deque<fw::FolderItemPtr> mPendingAdds;
};
