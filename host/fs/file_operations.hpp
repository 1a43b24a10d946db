#pragma once

#include "core/host_request.hpp"
#include "host/fs/arguments.hpp"
#include "host/fs/path_check.hpp"
#include "host/fs/runtime_scope.hpp"
#include "host/fs/user_dirs.hpp"

namespace velumark {

/// The file operations the page may ask for. Each reads its arguments, checks its path against
/// the file scope and only then touches the disk. Safe to call from several threads at once.
class FileOperations {
 public:
  FileOperations(const RuntimeScope& runtime, const UserDirs& dirs);

  [[nodiscard]] Result<HostReply> read_dir(const HostRequest& request, const FileScope& scope) const;
  /// The folder's notes in the compact form of `NoteListing`: what `read_dir` tells of them, without JSON.
  [[nodiscard]] Result<HostReply> list_notes(const HostRequest& request, const FileScope& scope) const;
  [[nodiscard]] Result<HostReply> stat(const HostRequest& request, const FileScope& scope) const;
  [[nodiscard]] Result<HostReply> read_text_file(const HostRequest& request, const FileScope& scope) const;
  /// A picture inside the notes folder `path`, at `file` below it: its bytes and media type.
  [[nodiscard]] Result<HostReply> read_image_file(const HostRequest& request, const FileScope& scope) const;
  [[nodiscard]] Result<HostReply> write_text_file(const HostRequest& request, const FileScope& scope) const;
  /// Makes the folder `name` (one plain name) directly inside the notes folder `path`, unless it is there.
  [[nodiscard]] Result<HostReply> create_folder(const HostRequest& request, const FileScope& scope) const;
  [[nodiscard]] Result<HostReply> remove(const HostRequest& request, const FileScope& scope) const;
  [[nodiscard]] Result<HostReply> exists(const HostRequest& request, const FileScope& scope) const;

 private:
  [[nodiscard]] Result<FsArguments> checked_arguments(const HostRequest& request, const FileScope& scope) const;

  UserDirs dirs_;
  PathCheck check_;
};

}  // namespace velumark
