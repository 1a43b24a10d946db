#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <stdexcept>

namespace velumark {

/// Limits the size of the files this process writes, so that a write fails part-way as on a full
/// disk (with EFBIG instead of a signal); the previous limit is back when this is dropped.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : previous_handler_(::signal(SIGXFSZ, SIG_IGN)) {
    if (::getrlimit(RLIMIT_FSIZE, &previous_limit_) != 0) throw std::runtime_error("cannot read the file-size limit");
    rlimit small = previous_limit_;
    small.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) throw std::runtime_error("cannot set the file-size limit");
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_limit_);
    ::signal(SIGXFSZ, previous_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  sighandler_t previous_handler_;
  rlimit previous_limit_{};
};

}  // namespace velumark
