/*
 * Makes a uniquely named file and deletes it on destruction unless a rename moved it away. The
 * constructor leaves its outcome in open_error_, which the destructor reads together with renamed_
 * to decide whether there is a file of its own to unlink.
 */
#include "host/common/temp_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

namespace velumark {
namespace {

// Names of other writers' temporary files may already be there; a few fresh draws always do.
constexpr int name_attempts = 16;

std::string random_name() {
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::array<char, 32> name{};
  std::snprintf(name.data(), name.size(), ".velumark-%016llx.tmp", static_cast<unsigned long long>(random()));
  return name.data();
}

}  // namespace

TempFile::TempFile(const std::filesystem::path& folder, mode_t mode) {
  for (int attempt = 0; attempt < name_attempts; ++attempt) {
    path_ = folder / random_name();
    fd_ = UniqueFd(::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    open_error_ = fd_.valid() ? 0 : errno;
    // Only a taken name leads to another draw. After 16 of them open_error_ stays EEXIST, so the
    // destructor leaves the other writer's file alone.
    if (open_error_ != EEXIST) return;
  }
}

TempFile::~TempFile() {
  fd_.close();
  if (open_error_ == 0 && !renamed_) ::unlink(path_.c_str());
}

int TempFile::rename_over(const std::filesystem::path& target) {
  if (::rename(path_.c_str(), target.c_str()) != 0) return errno;
  renamed_ = true;
  return 0;
}

}  // namespace velumark
