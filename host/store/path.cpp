#include "host/store/path.hpp"

#include <string>

namespace velumark {

std::filesystem::path normalized_folder(const std::filesystem::path& folder) {
  auto normal = folder.lexically_normal();
  return normal.has_filename() ? normal : normal.parent_path();
}

Result<std::filesystem::path> resolve_store_path(const std::filesystem::path& data_dir, std::string_view requested) {
  // The system reads a path only up to a NUL: "config.json\0" would be a second store on config.json.
  if (requested.find('\0') != std::string_view::npos) return Failure{"path contains a NUL character"};
  const std::filesystem::path asked(requested);
  auto resolved = (asked.is_absolute() ? asked : data_dir / asked).lexically_normal();
  const auto inside = resolved.lexically_relative(data_dir);
  const bool names_a_file_inside =
      !inside.empty() && *inside.begin() != ".." && inside != "." && resolved.has_filename();
  if (!names_a_file_inside) return Failure{"forbidden path: " + std::string(requested)};
  return resolved;
}

}  // namespace velumark
