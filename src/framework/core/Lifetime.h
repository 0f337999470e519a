#pragma once

#include <memory>

namespace fw {

class Lifetime;

// Answers whether the owner of a Lifetime still lives. Cheap to copy; a
// callback that may run after its target has gone keeps one beside its
// pointer to the target and asks it before every use of the pointer.
class LifeWatch {
public:
    LifeWatch() = default;  // watches nothing: never alive

    bool Alive() const { return !mToken.expired(); }

private:
    friend class Lifetime;
    explicit LifeWatch(std::weak_ptr<const void> token) : mToken(std::move(token)) {}

    std::weak_ptr<const void> mToken;
};

// The liveness of an object that is not owned through a std::shared_ptr (a
// control, a socket, a notifier kept by value): the object holds one as a
// member, and every watch taken from it reports death once the member is
// destroyed. Objects owned through a std::shared_ptr (windows, threads) are
// watched with std::weak_ptr instead.
//
// A copy of the owner would be a different object that must neither share
// nor take over the original's watches, so a Lifetime is neither copied nor
// moved.
class Lifetime {
public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    LifeWatch Watch() const { return LifeWatch(mToken); }

private:
    std::shared_ptr<const void> mToken = std::make_shared<char>(0);
};

}  // namespace fw
