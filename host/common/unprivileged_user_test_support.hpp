#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <stdexcept>
#include <string>

#include "host/common/write_all.hpp"

namespace velumark {

/// A user whom the permission bits bind, for tests of what a file's mode allows. Root passes every
/// bit, so under root (as in CI) this is "nobody" and the work runs in a child process switched to
/// that user; under any other user it is the user itself and the work runs here.
class UnprivilegedUser {
 public:
  UnprivilegedUser() {
    if (!switches()) return;
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) throw std::runtime_error("no user nobody to run as");
    uid_ = nobody->pw_uid;
    gid_ = nobody->pw_gid;
  }

  [[nodiscard]] static bool switches() { return ::geteuid() == 0; }
  [[nodiscard]] uid_t uid() const { return uid_; }
  [[nodiscard]] gid_t gid() const { return gid_; }

  /// Runs `work` as the user and returns what it said.
  [[nodiscard]] std::string run(const std::function<std::string()>& work) const {
    if (!switches()) return work();
    std::array<int, 2> ends{};
    if (::pipe(ends.data()) != 0) throw std::runtime_error("cannot make a pipe");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("cannot start a child process");
    if (child == 0) {
      ::close(ends[0]);
      const bool switched =
          ::setgroups(0, nullptr) == 0 && ::setresgid(gid_, gid_, gid_) == 0 && ::setresuid(uid_, uid_, uid_) == 0;
      (void)write_all(ends[1], switched ? work() : "cannot switch to the user");
      ::_exit(0);
    }
    ::close(ends[1]);
    std::string said;
    std::array<char, 512> chunk{};
    for (ssize_t count; (count = ::read(ends[0], chunk.data(), chunk.size())) > 0;) said.append(chunk.data(), count);
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return said;
  }

 private:
  uid_t uid_ = ::geteuid();
  gid_t gid_ = ::getegid();
};

}  // namespace velumark
