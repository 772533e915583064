// WaitUntil: polls a condition until it holds or a time-out passes. The
// time-out only keeps a broken test from hanging; no test depends on how
// soon the condition holds. Needs nothing else of the test support, so the
// tests of any area can include it alone.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Polls pred every 10 ms until it is true or the time-out has passed.
// Returns pred's last value.
inline bool WaitUntil(const std::function<bool()>& pred,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (pred())
      return true;
    if (std::chrono::steady_clock::now() >= end)
      return pred();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}
