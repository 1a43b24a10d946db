#include "host/fs/canonical_path.hpp"

#include <sys/stat.h>

#include <cerrno>

namespace velumark {
namespace {

namespace fs = std::filesystem;

// As many links as the kernel follows in one lookup before it gives up with ELOOP.
constexpr int max_link_hops = 40;

std::optional<fs::path> resolve(const fs::path& path, int& hops) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    std::error_code error;
    auto resolved = fs::canonical(path, error);
    if (error) return std::nullopt;
    return resolved;
  }
  if (errno == ELOOP) return std::nullopt;
  if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
    if (++hops > max_link_hops) return std::nullopt;
    std::error_code error;
    const fs::path target = fs::read_symlink(path, error);
    if (error) return std::nullopt;
    return resolve(target.is_absolute() ? target : path.parent_path() / target, hops);
  }
  const fs::path parent = path.parent_path();
  if (parent == path) return std::nullopt;
  auto resolved_parent = resolve(parent, hops);
  if (!resolved_parent) return std::nullopt;
  return *resolved_parent / path.filename();
}

}  // namespace

std::optional<fs::path> canonical_path(const fs::path& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  if (error) return std::nullopt;
  int hops = 0;
  return resolve(absolute, hops);
}

}  // namespace velumark
