#include "host/common/debouncer.hpp"

namespace velumark {
namespace {

using Clock = std::chrono::steady_clock;

// A delay too long for the clock waits for ever instead of overflowing.
Clock::time_point due_after(std::chrono::milliseconds delay) {
  const auto now = Clock::now();
  const auto room = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - now);
  return delay >= room ? Clock::time_point::max() : now + delay;
}

}  // namespace

Debouncer::Debouncer(std::chrono::milliseconds delay, std::function<void()> action)
    : delay_(delay), action_(std::move(action)) {}

void Debouncer::trigger() {
  {
    const std::lock_guard lock(mutex_);
    due_ = due_after(delay_);
    ++generation_;
    if (!thread_.joinable()) thread_ = std::jthread([this](const std::stop_token& stop) { run(stop); });
  }
  changed_.notify_all();
}

void Debouncer::cancel() {
  {
    const std::lock_guard lock(mutex_);
    due_.reset();
    ++generation_;
  }
  changed_.notify_all();
}

void Debouncer::run(const std::stop_token& stop) {
  std::unique_lock lock(mutex_);
  while (changed_.wait(lock, stop, [this] { return due_.has_value(); })) {
    // Copies: the wait reads its deadline while unlocked, when a trigger may move `due_`.
    const auto generation = generation_;
    const auto due = *due_;
    const bool moved = changed_.wait_until(lock, stop, due, [&] { return generation_ != generation; });
    if (stop.stop_requested()) return;
    if (moved) continue;
    due_.reset();
    lock.unlock();
    action_();
    lock.lock();
  }
}

}  // namespace velumark
