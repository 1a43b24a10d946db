#include "host/fs/file_operations.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include "host/common/invalid_args.hpp"
#include "host/common/named_arguments.hpp"
#include "host/fs/directory_entry.hpp"
#include "host/fs/file_version.hpp"
#include "host/fs/folder_image.hpp"
#include "host/fs/json_reply.hpp"
#include "host/fs/list_notes.hpp"
#include "host/fs/path_status.hpp"
#include "host/fs/read_file.hpp"
#include "host/fs/remove_path.hpp"
#include "host/fs/stale_temporaries.hpp"
#include "host/fs/sub_folder.hpp"
#include "host/fs/write_file.hpp"
#include "host/fs/write_request.hpp"

namespace velumark {
namespace {

// Said only of a file this user may not write.
constexpr std::string_view file_writable_header = "X-Velumark-Writable";
// Said only of a read that its limit cut short: the whole file's size in bytes.
constexpr std::string_view file_size_header = "X-Velumark-Size";

Result<std::string> read_text_argument(const HostRequest& request, const std::string& key) {
  const auto arguments = read_named_arguments(request.body);
  if (!arguments.ok()) return Failure{arguments.error()};
  const auto found = arguments.value().find(key);
  if (found == arguments.value().end() || !found->is_string()) {
    return invalid_args(key, request.operation, "missing required key " + key);
  }
  return found->get<std::string>();
}

HostReply with_version(HostReply reply, const std::optional<std::string>& version) {
  if (version) reply.headers.emplace_back(file_version_header, *version);
  return reply;
}

}  // namespace

FileOperations::FileOperations(const RuntimeScope& runtime, const UserDirs& dirs)
    : dirs_(dirs), check_(runtime, dirs) {}

Result<FsArguments> FileOperations::checked_arguments(const HostRequest& request, const FileScope& scope) const {
  auto arguments = read_fs_arguments(request, dirs_);
  if (!arguments.ok()) return arguments;
  const auto allowed = check_.check(arguments.value().path, scope);
  if (!allowed.ok()) return Failure{allowed.error()};
  return arguments;
}

Result<HostReply> FileOperations::read_dir(const HostRequest& request, const FileScope& scope) const {
  const auto arguments = checked_arguments(request, scope);
  if (!arguments.ok()) return Failure{arguments.error()};
  // A folder is listed when it is opened: what a crashed save left there goes, and is not listed.
  remove_stale_temporaries(arguments.value().path);
  auto entries = read_directory(arguments.value().path);
  if (!entries.ok()) return Failure{entries.error()};
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (auto& entry : entries.value()) {
    // A time or version is only told where `stat` would tell it.
    if (entry.mtime && !check_.check(arguments.value().path / entry.name, scope).ok()) {
      entry.mtime.reset();
      entry.version.reset();
    }
    list.push_back(to_json(entry));
  }
  return ordered_json_reply(list);
}

Result<HostReply> FileOperations::list_notes(const HostRequest& request, const FileScope& scope) const {
  const auto arguments = checked_arguments(request, scope);
  if (!arguments.ok()) return Failure{arguments.error()};
  // A folder is listed when it is opened: what a crashed save left there goes as it is read.
  auto listing = velumark::list_notes(arguments.value().path, check_.entries_in(arguments.value().path, scope));
  if (!listing.ok()) return Failure{listing.error()};
  return HostReply::bytes(std::move(listing.value()));
}

Result<HostReply> FileOperations::stat(const HostRequest& request, const FileScope& scope) const {
  const auto arguments = checked_arguments(request, scope);
  if (!arguments.ok()) return Failure{arguments.error()};
  const auto status = read_path_status(arguments.value().path);
  if (!status.ok()) return Failure{status.error()};
  return ordered_json_reply(to_json(status.value()));
}

Result<HostReply> FileOperations::read_text_file(const HostRequest& request, const FileScope& scope) const {
  const auto arguments = checked_arguments(request, scope);
  if (!arguments.ok()) return Failure{arguments.error()};
  auto contents = read_file(arguments.value().path, arguments.value().max_bytes);
  if (!contents.ok()) return Failure{contents.error()};
  auto reply = with_version(HostReply::bytes(std::move(contents.value().bytes)), contents.value().version);
  // A read cut short at its limit says how large the whole file is.
  if (const auto size = contents.value().cut_from) reply.headers.emplace_back(file_size_header, std::to_string(*size));
  // The page opens a note it may not write read-only, rather than let typing meet a save that must fail.
  if (::access(arguments.value().path.c_str(), W_OK) != 0) reply.headers.emplace_back(file_writable_header, "false");
  return reply;
}

Result<HostReply> FileOperations::read_image_file(const HostRequest& request, const FileScope& scope) const {
  const auto folder = checked_arguments(request, scope);
  if (!folder.ok()) return Failure{folder.error()};
  const auto name = read_text_argument(request, "file");
  if (!name.ok()) return Failure{name.error()};
  // Only what lies in the notes folder or below it, where it really is, and what the scope allows there.
  const auto path = image_inside(folder.value().path, name.value());
  if (!path.ok()) return Failure{path.error()};
  const auto allowed = check_.check(path.value(), scope);
  if (!allowed.ok()) return Failure{allowed.error()};
  auto image = read_folder_image(path.value());
  if (!image.ok()) return Failure{image.error()};
  auto reply = HostReply::bytes(std::move(image.value().bytes));
  reply.content_type = image.value().type;
  return with_version(std::move(reply), image.value().version);
}

Result<HostReply> FileOperations::write_text_file(const HostRequest& request, const FileScope& scope) const {
  std::vector<std::uint8_t> converted;
  std::span<const std::uint8_t> bytes = request.body;
  if (has_json_body(request)) {
    auto array = json_byte_array(request.body);
    if (!array) return Failure{"unexpected invoke body"};
    converted = std::move(*array);
    bytes = converted;
  }
  const auto target = read_write_target(request, dirs_);
  if (!target.ok()) return Failure{target.error()};
  const auto allowed = check_.check(target.value().path, scope);
  if (!allowed.ok()) return Failure{allowed.error()};
  const auto written = write_file(target.value().path, bytes, target.value().options);
  if (!written.ok()) return Failure{written.error()};
  return with_version(HostReply::json(nullptr), written.value());
}

Result<HostReply> FileOperations::create_folder(const HostRequest& request, const FileScope& scope) const {
  const auto folder = checked_arguments(request, scope);
  if (!folder.ok()) return Failure{folder.error()};
  const auto name = read_text_argument(request, "name");
  if (!name.ok()) return Failure{name.error()};
  // One plain name, so the page can make no folder but a direct one of a folder it may reach.
  if (!plain_folder_name(name.value())) {
    return invalid_args("name", request.operation, "not a plain folder name: " + name.value());
  }
  const auto allowed = check_.check(folder.value().path / name.value(), scope);
  if (!allowed.ok()) return Failure{allowed.error()};
  const auto made = make_sub_folder(folder.value().path, name.value());
  if (!made.ok()) return Failure{made.error()};
  return HostReply::json(nullptr);
}

Result<HostReply> FileOperations::remove(const HostRequest& request, const FileScope& scope) const {
  const auto arguments = checked_arguments(request, scope);
  if (!arguments.ok()) return Failure{arguments.error()};
  // The scope is checked for the path given only: everything below it, hidden folders and links
  // out of the scope included, would go with it. The interface removes one note at a time.
  if (arguments.value().recursive) {
    return invalid_args("options", request.operation,
                        "recursive removal is not offered: remove what the folder holds one entry at a time");
  }
  const auto removed = remove_path(arguments.value().path, arguments.value().expected);
  if (!removed.ok()) return Failure{removed.error()};
  return HostReply::json(nullptr);
}

Result<HostReply> FileOperations::exists(const HostRequest& request, const FileScope& scope) const {
  const auto arguments = checked_arguments(request, scope);
  if (!arguments.ok()) return Failure{arguments.error()};
  struct ::stat status {};
  return HostReply::json(::stat(arguments.value().path.c_str(), &status) == 0);
}

}  // namespace velumark
