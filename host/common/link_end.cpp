/*
 * Walks a chain of symbolic links by hand, one lstat and one read per link.
 */
#include "host/common/link_end.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace velumark {
namespace {

// As many as the system follows in one path.
constexpr int max_link_hops = 40;

}  // namespace

LinkEnd link_end(std::filesystem::path path) {
  // The bound is inclusive: after 40 links a 41st round is still needed to see that the path is no
  // link.
  for (int hops = 0; hops <= max_link_hops; ++hops) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return {path};
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(path, error);
    if (error) return {path, error.value()};
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return {path, ELOOP};
}

}  // namespace velumark
