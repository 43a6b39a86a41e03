#pragma once

// `Deadline`: the end time of a wait as seconds since midnight, the value the program shows
// and compares. The waits themselves run on a monotonic clock for the same length, so no
// wait ends early at midnight or when the wall clock is set.

#include <cstdint>
#include <functional>
#include <QDeadlineTimer>

// The clock of seconds since midnight (local time, with its fraction).
double SecondsSinceMidnight();

// The clock rounded to whole seconds (halves to the even second) plus n, wrapped at 86400.
int32_t Deadline(int32_t seconds);
// The same for a given clock value.
int32_t DeadlineAt(double clock, int32_t seconds);

// Seconds from `clock` until the clock passes `deadline`, across midnight when the deadline
// was wrapped.
double SecondsUntil(int32_t deadline, double clock);

// A monotonic timer that expires when the clock passes Deadline(seconds).
QDeadlineTimer DeadlineTimer(int32_t seconds);

// The wait of every server exchange: pumps events until `done` holds or the server's wait
// (20 seconds) has passed. True when `done` held.
bool WaitForServer(const std::function<bool()>& done);
