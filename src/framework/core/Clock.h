#pragma once

#include <cstdint>

// The program's one clock: timers, deadlines, tick counts and "now" as a date
// all read it, so a test that puts a fw::testing::ManualClock in place moves
// every one of them together. Waits that pace real work on the screen or the
// scheduler (animation frames, time slices) keep the real time on purpose:
// a manual clock that never advances would hang them.
namespace fw::clock {

// Milliseconds on a steady clock with an arbitrary origin; the manual
// clock's time (from 0) while one lives.
std::int64_t Milliseconds();

// The framework's tick count: sixtieths of a second, from Milliseconds.
std::int64_t Ticks();

// Milliseconds since 1970-01-01 UTC by the calendar; while a manual clock
// lives, the date it was given (the real one when it started) plus its time.
std::int64_t CalendarMilliseconds();

}  // namespace fw::clock
