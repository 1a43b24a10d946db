#include "host/window_state/state_file.hpp"

#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "host/common/atomic_file_replace.hpp"
#include "host/window_state/state_json.hpp"

namespace velumark {
namespace {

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
    case ReplaceStep::open:
    case ReplaceStep::rename:
    case ReplaceStep::precondition:
      break;
  }
  return "replace";
}

Failure replace_failure(const ReplaceFailure& failure) {
  return {"failed to " + std::string(doing(failure.step)) + " " + failure.file.string() + ": " +
          std::generic_category().message(failure.error_number)};
}

}  // namespace

WindowStateCache read_window_state_file(const std::filesystem::path& file) {
  // Only a regular file: opening a pipe would block the start.
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return {};
  try {
    std::ifstream stream(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    return parse_window_state_json(text).value_or(WindowStateCache{});
  } catch (const std::exception&) {
    // The stream throws on a read error (EIO, EISDIR) instead of ending: treated as unreadable.
    return {};
  }
}

Result<std::monostate> write_window_state_file(const std::filesystem::path& folder, const WindowStateCache& cache) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return Failure{"failed to create " + folder.string() + ": " + error.message()};
  if (const auto failed = atomic_file_replace(folder / window_state_file_name, window_state_json(cache))) {
    return replace_failure(*failed);
  }
  return std::monostate{};
}

}  // namespace velumark
