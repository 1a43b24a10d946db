/*
 * Writes a file under its path lock in one of two ways: replacing it atomically, or opening and
 * writing it in place when the options or the kind of target rule out a replacement. An expected
 * version becomes a callable, handed to the replacement or run just before the write in place. A
 * failure on either route is turned into a message with a path, and a success is answered with the
 * file's version, read before the lock is released.
 */
#include "host/fs/write_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string_view>
#include <variant>

#include "host/common/atomic_file_replace.hpp"
#include "host/common/open_nonblocking.hpp"
#include "host/common/path_lock.hpp"
#include "host/common/unique_fd.hpp"
#include "host/common/write_all.hpp"
#include "host/fs/file_version.hpp"
#include "host/fs/io_failure.hpp"

namespace velumark {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view open_failed = "failed to open file at path: ";
constexpr std::string_view write_failed = "failed to write bytes to file at path: ";

int open_flags(const WriteOptions& options) {
  // O_EXCL has a defined meaning only together with O_CREAT, so create_new sets both and the value
  // of create no longer matters.
  const int creation = options.create_new ? O_CREAT | O_EXCL : options.create ? O_CREAT : 0;
  return O_WRONLY | creation | (options.append ? O_APPEND : O_TRUNC);
}

Failure not_regular(const fs::path& path) {
  return Failure{std::string(open_failed) + path.native() + " with error: " + std::string(special_file_error)};
}

Result<std::monostate> write_in_place(const fs::path& path, std::string_view bytes, const WriteOptions& options) {
  OpenedFile opened = open_nonblocking(path, open_flags(options), options.mode);
  if (opened.special) return not_regular(path);
  if (!opened.fd.valid()) return io_failure(open_failed, path.native(), opened.error_number);
  UniqueFd& file = opened.fd;
  int error = write_all(file.get(), bytes);
  // Closed by hand because close can report a late write error, which a destructor could not pass
  // on. After a failed write this is skipped, so the first error is the one reported.
  if (error == 0) error = file.close();
  if (error != 0) return io_failure(write_failed, path.native(), error);
  return std::monostate{};
}

// Directories, pipes and devices are not replaced by a file: a folder fails as a plain write does,
// and the others are refused.
bool replaceable(const fs::path& path) {
  struct stat status {};
  // A path that stat cannot examine counts as replaceable, which lets a file that does not exist
  // yet take the replacement route.
  return ::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode);
}

// The page sees the path it asked for, except for the link a chain of links broke off at.
Failure replace_failure(const fs::path& path, const ReplaceFailure& failure) {
  switch (failure.step) {
    case ReplaceStep::special_file:
      return not_regular(path);
    case ReplaceStep::follow_link:
      return io_failure(open_failed, failure.file.native(), failure.error_number);
    case ReplaceStep::open:
    case ReplaceStep::create:
    case ReplaceStep::rename:
      return io_failure(open_failed, path.native(), failure.error_number);
    case ReplaceStep::precondition:
      return changed_on_disk(path);
    case ReplaceStep::set_mode:
    case ReplaceStep::write:
    case ReplaceStep::flush:
    case ReplaceStep::close:
      break;
  }
  return io_failure(write_failed, path.native(), failure.error_number);
}

ReplacePrecondition still_expected(const WriteOptions& options) {
  // An empty function means there is nothing to check, so write_checked tests it before calling
  // it.
  if (!options.expected) return {};
  return [expected = *options.expected](const fs::path& target) { return holds_expected(target, expected); };
}

Result<std::monostate> write_checked(const fs::path& path, std::string_view text, const WriteOptions& options) {
  const ReplacePrecondition unchanged = still_expected(options);
  // Appending needs the old content to stay, while create_new and a false create depend on whether
  // the file exists at the moment it is opened, which the flags of open settle in a single step.
  if (options.append || options.create_new || !options.create || !replaceable(path)) {
    if (unchanged && !unchanged(path)) return changed_on_disk(path);
    return write_in_place(path, text, options);
  }
  if (const auto failed = atomic_file_replace(path, text, options.mode, unchanged)) {
    return replace_failure(path, *failed);
  }
  return std::monostate{};
}

}  // namespace

Result<std::optional<std::string>> write_file(const fs::path& path, std::span<const std::uint8_t> bytes,
                                              const WriteOptions& options) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const PathLock lock(path);
  const auto written = write_checked(path, text, options);
  if (!written.ok()) return Failure{written.error()};
  // Read under the lock: this write's version, not a later one's from another thread.
  return file_version_of(path);
}

}  // namespace velumark
