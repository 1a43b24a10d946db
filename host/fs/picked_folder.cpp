#include "host/fs/picked_folder.hpp"

#include <filesystem>
#include <string>

#include "host/fs/glob.hpp"

namespace velumark {
namespace {

void allow_folder_form(RuntimeScope& runtime, const std::string& folder, bool recursive) {
  const std::string escaped = glob_escape(folder);
  runtime.allow(escaped);
  runtime.allow(escaped + (escaped.ends_with('/') ? "" : "/") + (recursive ? "**" : "*"));
}

}  // namespace

void allow_picked_folder(RuntimeScope& runtime, std::string_view folder, bool recursive) {
  const std::filesystem::path path(folder);
  allow_folder_form(runtime, path.native(), recursive);
  std::error_code error;
  const auto parent = std::filesystem::canonical(path.parent_path(), error);
  if (!error) allow_folder_form(runtime, (parent / path.filename()).native(), recursive);
  // Files are matched link-resolved, so a folder that is itself a link needs its target too,
  // or none of the files the user just chose could be read.
  const auto target = std::filesystem::canonical(path, error);
  if (!error) allow_folder_form(runtime, target.native(), recursive);
}

}  // namespace velumark
