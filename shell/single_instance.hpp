#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "host/common/unique_fd.hpp"

namespace velumark {

/// The one running instance over a data directory. It holds a lock on a file there, which the kernel lets go
/// however the process ends, so a crash leaves nothing that stops the next start; and it listens on a socket named
/// after the directory, on which a later start over the same directory asks it to raise its window.
class FirstInstance {
 public:
  FirstInstance(UniqueFd lock, UniqueFd listener);
  FirstInstance(const FirstInstance&) = delete;
  FirstInstance& operator=(const FirstInstance&) = delete;
  ~FirstInstance();

  /// Calls `raise`, on a thread of its own, each time a later start asks for the window.
  void answer_later_starts(std::function<void()> raise);
  /// Stops answering: a start from now on waits for the lock instead of handing over to an instance that is ending.
  void stop_answering();

 private:
  void answer(const std::function<void()>& raise) const;

  UniqueFd lock_;
  UniqueFd listener_;
  UniqueFd wake_;
  std::thread answering_;
};

/// What a start over a data directory came to.
struct InstanceStart {
  std::unique_ptr<FirstInstance> first;  // this process runs the application; none when it handed over
  std::string problem;                   // why it neither runs nor handed over, when it does neither
};

/// How long a start waits for the running instance to answer, or for its lock once it ends.
inline constexpr std::chrono::milliseconds hand_over_wait{10'000};

/// Becomes the first instance over `data_dir`, or asks the one that holds it to raise its window. A directory or
/// lock that cannot be had at all gives a first instance without a lock, so the start goes on as a normal one.
InstanceStart start_instance(const std::string& data_dir, std::chrono::milliseconds wait = hand_over_wait);

}  // namespace velumark
