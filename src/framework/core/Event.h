#pragma once

#include <functional>
#include <utility>

namespace fw {

// Events are public std::function members named On<Event>; whoever handles
// an event sets its member, and the object raises it with Raise. There is no
// second way (no virtual to override): one handler per event, so nothing can
// run twice or be skipped depending on how it was attached.
//
// A class that handles an event of its base sets the base's member in its
// constructor and takes it out of its owner's reach: either it declares a
// member of the same name, which it raises itself when the owner should
// hear of the event too, or a private using-declaration when the event ends
// with the class. An owner therefore can neither replace the class's own
// handling nor set a handler that would never run.

// Calls the handler when one is set; without one the result is the default
// value (false for the events that answer whether they handled something).
template <typename R, typename... Params, typename... Args>
R Raise(const std::function<R(Params...)>& event, Args&&... args) {
    if (!event) return R();
    return event(std::forward<Args>(args)...);
}

}  // namespace fw
