/*
 * Keeps the main window's long-work state. Begin and End bracket one pass over the items. While
 * that pass runs, the other calls store their requests instead of acting on them. End and TakeTick
 * then return the stored requests, so the window acts on them from the event loop.
 */
#include "mainwindow/WindowWork.h"

#include <utility>

bool WindowWork::Begin(Pass pass) {
    // A nested Begin is refused, so a handler that runs while the pass yields can't start a second
    // pass.
    if (PassRunning()) return false;
    mRunning = pass;
    return true;
}

WindowWork::PassEnd WindowWork::End() {
    mRunning = Pass::None;
    // Only a hiding pass acts on them, before its end.
    mShown.clear();
    PassEnd after;
    after.tickAgain = mDelayed != Tick::None;
    // The flag is read and cleared in one step, so the refresh is asked for once per pass, however
    // many changes came.
    after.refreshInfo = std::exchange(mFolderChanged, false);
    after.addItems = !mPendingAdds.empty();
    // A close asked for meanwhile waits for the end of that batch too.
    if (!after.addItems) after.close = std::exchange(mWaiting, Waiting::None);
    return after;
}

bool WindowWork::DeferInfoRefresh() {
    if (!PassRunning()) return false;
    mFolderChanged = true;
    return true;
}

void WindowWork::NoteShown(const std::shared_ptr<Veilnest>& item) {
    if (PassRunning()) mShown.push_back(item);
}

std::vector<std::weak_ptr<Veilnest>> WindowWork::TakeShown() { return std::exchange(mShown, {}); }

bool WindowWork::QueueAdds(const std::vector<fw::FolderItemPtr>& items) {
    mPendingAdds.insert(mPendingAdds.end(), items.begin(), items.end());
    return !PassRunning();
}

fw::FolderItemPtr WindowWork::TakeAdd() {
    fw::FolderItemPtr item = std::move(mPendingAdds.front());
    mPendingAdds.pop_front();
    return item;
}

bool WindowWork::Delay(Tick action) {
    if (mDelayed == Tick::Close) return action == Tick::Close;
    mDelayed = action;
    return true;
}

bool WindowWork::DelayOpen() { return Delay(Tick::Open); }

WindowWork::Tick WindowWork::TakeTick(bool itemsComing) {
    if (PassRunning() || itemsComing) return Tick::None;
    const Tick action = std::exchange(mDelayed, Tick::None);
    if (action == Tick::Close) mClosingItself = true;
    return action;
}

WindowWork::CloseAnswer WindowWork::AskClose(bool quitting, bool appKilled, bool itemsComing) {
    mQuitting = quitting;
    if (mClosingItself || appKilled) return CloseAnswer::LetThrough;
    if (PassRunning() || itemsComing) {
        // A quit always overwrites the waiting request, but a plain close only fills an empty
        // slot, so a waiting Quit is never lowered to Close.
        if (quitting || mWaiting == Waiting::None) mWaiting = quitting ? Waiting::Quit : Waiting::Close;
        return CloseAnswer::WaitForPass;
    }
    return CloseAnswer::RunSequence;
}

bool WindowWork::ClosingUnderWay() const {
    return mClosingItself || mDelayed == Tick::Close || mWaiting != Waiting::None;
}
