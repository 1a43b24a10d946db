/*
 * Builds the version text from three statx fields. The path and descriptor lookups request the
 * same fields and share one formatter, so they agree on an unchanged file.
 */
#include "host/fs/file_version.hpp"

#include <fcntl.h>

#include <algorithm>

namespace velumark {
namespace {

// Seconds × 10⁹ leave the 64-bit range in the year 2262.
__extension__ typedef __int128 Nanoseconds;

std::string decimal(Nanoseconds value) {
  const bool negative = value < 0;
  std::string digits;
  do {
    // The remainder of a negative value is negative, so each digit is negated instead of the whole
    // value: -15 gives "5", "1", "-", then reversed "-15".
    const auto digit = static_cast<int>(value % 10);
    digits.push_back(static_cast<char>('0' + (negative ? -digit : digit)));
    value /= 10;
  } while (value != 0);
  if (negative) digits.push_back('-');
  std::reverse(digits.begin(), digits.end());
  return digits;
}

}  // namespace

std::optional<std::string> file_version(const struct statx& status) {
  // stx_mask tells which fields were really filled in; a requested one may be missing.
  if ((status.stx_mask & file_version_fields) != file_version_fields) return std::nullopt;
  const Nanoseconds mtime = Nanoseconds{status.stx_mtime.tv_sec} * 1'000'000'000 + status.stx_mtime.tv_nsec;
  return decimal(mtime) + "." + std::to_string(status.stx_size) + "." + std::to_string(status.stx_ino);
}

std::optional<std::string> file_version_of(const std::filesystem::path& path) {
  struct statx status {};
  if (::statx(AT_FDCWD, path.c_str(), 0, file_version_fields, &status) != 0) return std::nullopt;
  return file_version(status);
}

std::optional<std::string> file_version_of(int fd) {
  struct statx status {};
  // AT_EMPTY_PATH with an empty path makes statx describe the descriptor itself.
  if (::statx(fd, "", AT_EMPTY_PATH, file_version_fields, &status) != 0) return std::nullopt;
  return file_version(status);
}

}  // namespace velumark
