/*
 * Moves whole store files between disk and memory and words each failure as action, quoted path
 * and reason. A write makes the parent folders, then leaves the replacement to
 * `atomic_file_replace`, whose failed step selects the verb of the message. Keeping a corrupt file
 * aside is the same write under a second name.
 */
#include "host/store/file_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "host/common/atomic_file_replace.hpp"
#include "host/common/open_nonblocking.hpp"
#include "host/common/read_all.hpp"

namespace velumark {
namespace {

Failure failure(std::string_view what, const std::filesystem::path& path, int code) {
  return {std::string(what) + " \"" + path.string() + "\": " + std::generic_category().message(code)};
}

Failure not_regular(std::string_view what, const std::filesystem::path& path) {
  return {std::string(what) + " \"" + path.string() + "\": " + std::string(special_file_error)};
}

std::string_view failed_to(ReplaceStep step) {
  switch (step) {
    case ReplaceStep::follow_link:
      return "cannot follow";
    case ReplaceStep::create:
      return "cannot create";
    case ReplaceStep::special_file:
    case ReplaceStep::open:
    case ReplaceStep::rename:
    case ReplaceStep::precondition:
      return "cannot replace";
    case ReplaceStep::set_mode:
    case ReplaceStep::write:
    case ReplaceStep::flush:
    case ReplaceStep::close:
      // These steps share the return below the switch. Without a default label, a compiler that
      // warns about unhandled enumerators can point out a newly added step.
      break;
  }
  return "cannot write";
}

}  // namespace

Result<std::string> read_store_file(const std::filesystem::path& path) {
  const OpenedFile file = open_nonblocking(path, O_RDONLY);
  // Checked before the descriptor, so that a special file gets its fixed text instead of a system
  // error message.
  if (file.special) return not_regular("cannot read", path);
  if (!file.fd.valid()) return failure("cannot open", path, file.error_number);
  std::string content;
  if (const int error = read_all(file.fd.get(), content); error != 0) return failure("cannot read", path, error);
  return content;
}

Result<std::monostate> write_store_file(const std::filesystem::path& path, std::string_view bytes) {
  const auto folder = path.parent_path();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return failure("cannot create folder", folder, error.value());
  if (const auto failed = atomic_file_replace(path, bytes)) {
    if (failed->step == ReplaceStep::special_file) return not_regular(failed_to(failed->step), failed->file);
    return failure(failed_to(failed->step), failed->file, failed->error_number);
  }
  return std::monostate{};
}

Result<std::monostate> keep_unreadable_store_file(const std::filesystem::path& path, std::string_view bytes) {
  // An empty string also gives npos, so "" and " \n" both succeed without a copy.
  if (bytes.find_first_not_of(" \t\r\n") == std::string_view::npos) return std::monostate{};
  auto copy = path;
  // Appends to the name itself, where `/=` would add a path component: "config.json" becomes
  // "config.json.corrupt". A copy left by an earlier load is replaced.
  copy += ".corrupt";
  return write_store_file(copy, bytes);
}

}  // namespace velumark
