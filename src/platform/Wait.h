#pragma once

// Waits that keep the program responsive: they pump the event loop (window messages, timer
// ticks, socket events) until a condition holds or a monotonic deadline passes.
// No busy loops: the loop sleeps until an event arrives or a short poll interval passes.

#include <functional>
#include <QDeadlineTimer>

namespace Wait {

// Pumps events until `done` gives true or `timeout` expires. Returns `done()`'s last value.
bool pumpUntil(const std::function<bool()>& done, QDeadlineTimer timeout);

// Pumps events for `milliseconds`.
void pumpFor(int milliseconds);

// Processes the events that are waiting now, once ("DoEvents").
void pumpOnce();

} // namespace Wait
