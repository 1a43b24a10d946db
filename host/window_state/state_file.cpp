/*
 * Moves the window cache between memory and its file. Reading turns every failure into an empty
 * cache, while writing reports the failure as a sentence naming the step and the path.
 */
#include "host/window_state/state_file.hpp"

#include <fcntl.h>

#include <string>
#include <system_error>

#include "host/common/atomic_file_replace.hpp"
#include "host/common/open_nonblocking.hpp"
#include "host/common/read_all.hpp"
#include "host/window_state/state_json.hpp"

namespace velumark {
namespace {

// The steps that break out share the verb "replace". Listing them instead of using a default lets
// the compiler warn when a new step has no case.
std::string_view doing(ReplaceStep step) {
  switch (step) {
    case ReplaceStep::follow_link:
      return "follow";
    case ReplaceStep::create:
      return "create";
    case ReplaceStep::set_mode:
      return "set the mode of";
    case ReplaceStep::write:
      return "write";
    case ReplaceStep::flush:
      return "flush";
    case ReplaceStep::close:
      return "close";
    case ReplaceStep::special_file:
    case ReplaceStep::open:
    case ReplaceStep::rename:
    case ReplaceStep::precondition:
      break;
  }
  return "replace";
}

// A special file is handled first because its message is a fixed text rather than one looked up
// from error_number.
Failure replace_failure(const ReplaceFailure& failure) {
  if (failure.step == ReplaceStep::special_file) {
    return {"failed to replace " + failure.file.string() + ": " + std::string(special_file_error)};
  }
  return {"failed to " + std::string(doing(failure.step)) + " " + failure.file.string() + ": " +
          std::generic_category().message(failure.error_number)};
}

}  // namespace

WindowStateCache read_window_state_file(const std::filesystem::path& file) {
  // Never blocking: a pipe there would hold the start for ever.
  const OpenedFile opened = open_nonblocking(file, O_RDONLY);
  if (!opened.fd.valid()) return {};
  std::string text;
  if (read_all(opened.fd.get(), text) != 0) return {};
  return parse_window_state_json(text).value_or(WindowStateCache{});
}

Result<std::monostate> write_window_state_file(const std::filesystem::path& folder, const WindowStateCache& cache) {
  std::error_code error;
  // A folder that already exists sets no error, so repeated saves pass through here.
  std::filesystem::create_directories(folder, error);
  if (error) return Failure{"failed to create " + folder.string() + ": " + error.message()};
  // A value in the result means failure; an empty one means the file was replaced.
  if (const auto failed = atomic_file_replace(folder / window_state_file_name, window_state_json(cache))) {
    return replace_failure(*failed);
  }
  return std::monostate{};
}

}  // namespace velumark
