#include "host/fs/folder_image.hpp"

#include <algorithm>

#include "host/fs/canonical_path.hpp"
#include "host/fs/image_type.hpp"
#include "host/fs/read_file.hpp"

namespace velumark {
namespace {

Failure refused(std::string_view relative, std::string_view why) {
  return Failure{"refused image " + std::string(relative) + ": " + std::string(why)};
}

bool plain_name(std::string_view part) {
  return !part.empty() && part != "." && part != ".." && part.find('\0') == std::string_view::npos;
}

// Split by hand: the fuzz build's clang cannot take the standard library's split view.
bool plain_names(std::string_view relative) {
  if (relative.empty() || relative.front() == '/') return false;
  for (std::size_t start = 0;;) {
    const auto end = relative.find('/', start);
    if (!plain_name(relative.substr(start, end - start))) return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

bool is_below(const std::filesystem::path& path, const std::filesystem::path& folder) {
  const auto [folder_end, path_at] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return folder_end == folder.end() && path_at != path.end();
}

}  // namespace

Result<std::filesystem::path> image_inside(const std::filesystem::path& folder, std::string_view relative) {
  if (!plain_names(relative)) return refused(relative, "not a path inside the notes folder");
  const auto root = canonical_path(folder);
  std::error_code error;
  // Every link on the way, the last name's too, is followed to where it really leads.
  const auto target = std::filesystem::canonical(folder / relative, error);
  if (!root || error) return refused(relative, error ? error.message() : "the folder cannot be resolved");
  if (!is_below(target, *root)) return refused(relative, "it leads out of the notes folder");
  return target;
}

Result<FolderImage> read_folder_image(const std::filesystem::path& path) {
  // A file larger than the limit is read no further than it.
  auto read = read_file(path, max_image_bytes);
  if (!read.ok()) return Failure{read.error()};
  if (read.value().cut_from) return refused(path.native(), "larger than 20 MB");
  const auto type = image_type(read.value().bytes);
  if (!type) return refused(path.native(), "not an image");
  return FolderImage{std::move(read.value().bytes), std::string(*type), std::move(read.value().version)};
}

}  // namespace velumark
