#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <exception>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "host/common/write_all.hpp"

namespace velumark {

/// How far a child may go: address space beyond what the test process already has, and seconds.
struct ChildBounds {
  rlim_t extra_memory = rlim_t{512} << 20;
  unsigned seconds = 20;
};

/// Runs `work` in a child process bounded in memory and time and returns what it said, or how it
/// died ("killed by signal 11"), so that a fault that would take the machine's memory, overflow
/// the stack or block for ever fails the test instead.
inline std::string run_bounded(const std::function<std::string()>& work, ChildBounds bounds = {}) {
  std::array<int, 2> ends{};
  if (::pipe(ends.data()) != 0) throw std::runtime_error("cannot make a pipe");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("cannot start a child process");
  if (child == 0) {
    ::close(ends[0]);
    // The address space already taken (in pages) is where the allowance starts.
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t limit = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + bounds.extra_memory;
    const rlimit memory{limit, limit};
    if (::setrlimit(RLIMIT_AS, &memory) != 0) ::_exit(2);
    ::alarm(bounds.seconds);
    // Nothing may leave the child: a caught exception would run the rest of the tests a second time.
    try {
      (void)write_all(ends[1], work());
    } catch (const std::exception& error) {
      (void)write_all(ends[1], std::string("threw ") + error.what());
    }
    ::_exit(0);
  }
  ::close(ends[1]);
  std::string said;
  std::array<char, 512> chunk{};
  for (ssize_t count; (count = ::read(ends[0], chunk.data(), chunk.size())) > 0;) said.append(chunk.data(), count);
  ::close(ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  if (WEXITSTATUS(status) != 0) return "exited with status " + std::to_string(WEXITSTATUS(status));
  return said;
}

}  // namespace velumark
