#include "host/fs/canonical_path.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

namespace velumark {
namespace {

namespace fs = std::filesystem;

// As many links as the kernel follows in one lookup before it gives up with ELOOP.
constexpr int max_link_hops = 40;

// The names below the deepest existing ancestor, last name first, so that taking one off the
// path and putting it back at the end are both cheap.
using MissingNames = std::vector<fs::path>;

fs::path with_names(fs::path resolved, const MissingNames& missing) {
  for (auto name = missing.rbegin(); name != missing.rend(); ++name) resolved /= *name;
  return resolved;
}

}  // namespace

std::optional<fs::path> canonical_path(const fs::path& path) {
  std::error_code error;
  fs::path current = fs::absolute(path, error);
  if (error || current.native().size() >= PATH_MAX) return std::nullopt;
  // One path at a time, shortened or replaced in place: a long path costs its own length, not
  // a copy for every ancestor.
  MissingNames missing;
  for (int hops = 0;;) {
    struct stat status {};
    if (::stat(current.c_str(), &status) == 0) {
      auto resolved = fs::canonical(current, error);
      if (error) return std::nullopt;
      return with_names(std::move(resolved), missing);
    }
    if (errno == ELOOP) return std::nullopt;
    if (::lstat(current.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
      if (++hops > max_link_hops) return std::nullopt;
      const fs::path target = fs::read_symlink(current, error);
      if (error) return std::nullopt;
      current = target.is_absolute() ? target : current.parent_path() / target;
      continue;
    }
    fs::path parent = current.parent_path();
    if (parent == current) return std::nullopt;
    missing.push_back(current.filename());
    current = std::move(parent);
  }
}

}  // namespace velumark
