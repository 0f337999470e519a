#pragma once

// Private to the framework core: tells AddressSanitizer when a cooperative
// thread's fiber switches stacks. Unannounced, ASan takes a fiber's stack for
// the event loop's: an exception thrown on a fiber then leaves its frames
// poisoned, and later checks on that memory report errors that aren't there.
// Without ASan every function here is empty.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define VEILNEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEILNEST_ASAN 1
#endif
#endif

#if defined(VEILNEST_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace fw::detail {

struct StackBounds {
    const void* bottom = nullptr;
    std::size_t size = 0;
};

// Just before switching to the stack `to`. fakeStack keeps what is needed to
// come back to the current stack; nullptr when it is left for good.
inline void StartStackSwitch(void** fakeStack, const StackBounds& to) {
#if defined(VEILNEST_ASAN)
    __sanitizer_start_switch_fiber(fakeStack, to.bottom, to.size);
#else
    (void)fakeStack;
    (void)to;
#endif
}

// First thing after arriving on a stack; `from` (if given) receives the stack
// that was left.
inline void FinishStackSwitch(void* fakeStack, StackBounds* from) {
#if defined(VEILNEST_ASAN)
    __sanitizer_finish_switch_fiber(fakeStack, from != nullptr ? &from->bottom : nullptr,
                                    from != nullptr ? &from->size : nullptr);
#else
    (void)fakeStack;
    (void)from;
#endif
}

// A stack about to be unmapped: the poison of the frames that never returned
// must not greet whatever is mapped there next.
inline void ForgetStack(const StackBounds& stack) {
#if defined(VEILNEST_ASAN)
    ASAN_UNPOISON_MEMORY_REGION(stack.bottom, stack.size);
#else
    (void)stack;
#endif
}

}  // namespace fw::detail
