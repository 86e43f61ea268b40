#pragma once
// How long the calling thread's event loop went without turning: a 10 ms timer on that thread
// notes the longest gap between its ticks.

#include <QtGlobal>

#include <functional>

namespace testenv {

// Turns the event loop for up to ms (less once done() holds) and gives the longest time it went
// without turning.
qint64 longestStall(int ms, const std::function<bool()> &done = {});

} // namespace testenv
