/*
 * Keeps, per thread, the stat and lstat answers asked while a Scope is open, keyed by path and
 * link mode, so repeated questions about one path reach the disk once. Scope counts nesting and
 * clears what was kept when the outermost one opens and closes; Paused sets the depth to zero, so
 * nothing is kept or read until it restores the depth. Generation counters let readers tell fresh
 * answers from stale ones.
 */
#include "platform/OneLook.h"

#include <QHash>

#include <cerrno>

namespace plat::OneLook {

namespace {

struct Answer {
    int error = 0;
    struct stat st {};
};

struct Kept {
    int depth = 0;
    quint64 generation = 0;
    quint64 pathsGeneration = 0;
    // Keyed by the path with a trailing 'L' for lstat, 'F' for stat.
    QHash<QByteArray, Answer> stats;
};

thread_local Kept tKept;

}  // namespace

Scope::Scope() {
    if (tKept.depth++ == 0) Forget();
}

Scope::~Scope() {
    if (--tKept.depth == 0) Forget();
}

Paused::Paused() : mDepth(tKept.depth) {
    tKept.depth = 0;
    Forget();
}

Paused::~Paused() {
    tKept.depth = mDepth;
    Forget();
}

bool Active() { return tKept.depth > 0; }

int Stat(const QByteArray& nativePath, bool followLinks, struct stat& st) {
    const auto ask = [&] {
        const int rc = followLinks ? ::stat(nativePath.constData(), &st) : ::lstat(nativePath.constData(), &st);
        return rc == 0 ? 0 : errno;
    };
    // Outside a scope, or while a Paused holds the depth at zero, each call asks the disk and
    // keeps nothing.
    if (tKept.depth == 0) return ask();
    QByteArray key = nativePath;
    key += followLinks ? 'F' : 'L';
    if (const auto it = tKept.stats.constFind(key); it != tKept.stats.constEnd()) {
        st = it->st;
        return it->error;
    }
    // A failure is kept too, with its errno, so a missing path is asked once; `st` is kept as the
    // failed call left it.
    Answer answer;
    answer.error = ask();
    answer.st = st;
    tKept.stats.insert(key, answer);
    return answer.error;
}

void ForgetStats() {
    if (!tKept.stats.isEmpty()) tKept.stats.clear();
    ++tKept.pathsGeneration;
}

void Forget() {
    ForgetStats();
    ++tKept.generation;
}

quint64 Generation() { return tKept.generation; }

quint64 PathsGeneration() { return tKept.pathsGeneration; }

}  // namespace plat::OneLook
