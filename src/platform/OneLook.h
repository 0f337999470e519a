#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <sys/stat.h>

// Hiding or showing one item asks the disk the same few questions many times
// over (does it exist, is it a folder, what is its identity, is it listed in
// its folder's .hidden), from code that can't hand its answers along. While a
// Scope lives on a thread, the answers that thread gets through this layer are
// kept and given again, so each path is examined once and each list read once.
//
// What is kept is only as good as the stretch of work it was learnt in: every
// change made through this layer (a rename, a list rewritten, a lock, an item
// made or deleted) forgets the examined paths, since a folder's dates move with
// what happens inside it, and every yield that lets other code run forgets
// everything. Outside a scope nothing is kept and nothing changes.
namespace plat::OneLook {

class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

// The framework's cooperative threads share one OS thread with the event
// loop: a switch from one to another holds a Paused, so what one of them kept
// is neither seen by the other nor trusted when it comes back. Every place
// that lets handlers run (a wait, a yield to the event loop, a modal
// dialog's own loop) holds one for the same reason.
class Paused {
public:
    Paused();
    ~Paused();
    Paused(const Paused&) = delete;
    Paused& operator=(const Paused&) = delete;

private:
    int mDepth = 0;
};

// A scope lives on this thread.
bool Active();

// stat (links followed) or lstat of `nativePath`: 0 with `st` filled, or the errno value.
int Stat(const QByteArray& nativePath, bool followLinks, struct stat& st);

// After a change on disk: the examined paths are asked again.
void ForgetStats();
// After a yield, or a change that may touch a .hidden list: everything is asked again.
void Forget();

// Bumped by every Forget, and when the outermost scope opens or closes: what
// a reader kept under an older generation is no answer any more.
quint64 Generation();
// Bumped as well by every ForgetStats: what was learnt of paths under an older
// one (an open folder among them) may no longer be where it was.
quint64 PathsGeneration();

}  // namespace plat::OneLook
