#pragma once

#include <memory>

namespace fw {

// Drops a reference on a later turn of the event loop: for an object that is
// still inside one of its own events (a window closing from its close box, a
// check whose socket raised its outcome) and so can't go now.
//
// The references wait in a queue of their own, not inside a posted event: Qt
// deletes the events still pending when its application object goes, under a
// lock that a QObject's destructor takes again, so an object released from
// there would never finish going. The application object drops what is still
// queued (ReleasePending) while Qt is whole.
void ReleaseLater(std::shared_ptr<const void> object);

// Drops every queued reference now, including those queued while dropping.
void ReleasePending();

}  // namespace fw
