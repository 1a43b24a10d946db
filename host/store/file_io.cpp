#include "host/store/file_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "host/common/atomic_file_replace.hpp"
#include "host/common/unique_fd.hpp"

namespace velumark {
namespace {

Failure failure(std::string_view what, const std::filesystem::path& path, int code) {
  return {std::string(what) + " \"" + path.string() + "\": " + std::generic_category().message(code)};
}

std::string_view failed_to(ReplaceStep step) {
  switch (step) {
    case ReplaceStep::follow_link:
      return "cannot follow";
    case ReplaceStep::create:
      return "cannot create";
    case ReplaceStep::open:
    case ReplaceStep::rename:
    case ReplaceStep::precondition:
      return "cannot replace";
    case ReplaceStep::set_mode:
    case ReplaceStep::write:
    case ReplaceStep::flush:
    case ReplaceStep::close:
      break;
  }
  return "cannot write";
}

}  // namespace

Result<std::string> read_store_file(const std::filesystem::path& path) {
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return failure("cannot open", path, errno);
  std::string content;
  char buffer[8192];
  for (;;) {
    const auto count = ::read(file.get(), buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return failure("cannot read", path, errno);
    if (count == 0) return content;
    content.append(buffer, static_cast<std::size_t>(count));
  }
}

Result<std::monostate> write_store_file(const std::filesystem::path& path, std::string_view bytes) {
  const auto folder = path.parent_path();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return failure("cannot create folder", folder, error.value());
  if (const auto failed = atomic_file_replace(path, bytes)) {
    return failure(failed_to(failed->step), failed->file, failed->error_number);
  }
  return std::monostate{};
}

Result<std::monostate> keep_unreadable_store_file(const std::filesystem::path& path, std::string_view bytes) {
  if (bytes.find_first_not_of(" \t\r\n") == std::string_view::npos) return std::monostate{};
  auto copy = path;
  copy += ".corrupt";
  return write_store_file(copy, bytes);
}

}  // namespace velumark
