#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace velumark {

/// Runs an action once a burst of triggers has been quiet for the delay: each trigger restarts
/// the wait. The action runs on the debouncer's own thread (started at the first trigger) with no
/// lock of the debouncer held, so it may take the locks its trigger callers hold. Destruction
/// drops a pending wait and joins the thread.
class Debouncer {
 public:
  Debouncer(std::chrono::milliseconds delay, std::function<void()> action);
  Debouncer(const Debouncer&) = delete;
  Debouncer& operator=(const Debouncer&) = delete;
  ~Debouncer() = default;

  /// Starts the wait, or starts it again when one is pending.
  void trigger();
  /// Drops a pending wait; an action already running finishes.
  void cancel();

 private:
  void run(const std::stop_token& stop);

  const std::chrono::milliseconds delay_;
  const std::function<void()> action_;
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::optional<std::chrono::steady_clock::time_point> due_;
  std::uint64_t generation_ = 0;  // moves at every trigger and cancel, so a waiting run notices either
  std::jthread thread_;           // last: stopped and joined before the state it uses goes away
};

}  // namespace velumark
