#pragma once

namespace fw {

// Cooperative yield. Inside a framework thread it switches to other ready
// threads and the event loop once the thread's time slice is spent (so calling
// it per byte costs a clock read). On the event loop it does nothing.
void Yield();

}  // namespace fw
