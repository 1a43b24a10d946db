/*
 * Reads a path's metadata with one statx call and turns it into JSON for the page. The raw times
 * pass through milliseconds, which yields nothing for a time the file system did not report, and
 * the JSON step writes such a gap as null, so the object has the same keys for every path.
 */
#include "host/fs/path_status.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

#include "host/fs/file_version.hpp"
#include "host/fs/io_failure.hpp"

namespace velumark {
namespace {

nlohmann::ordered_json nullable(const auto& value) {
  // Presence decides, not the value: a time of 0 is written as 0, not as null.
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::optional<std::int64_t> milliseconds(const struct statx& status, unsigned mask,
                                         const struct statx_timestamp& time) {
  if ((status.stx_mask & mask) == 0) return std::nullopt;
  // The nanoseconds count forward even before 1970: -1 s with 500,000,000 ns gives -1000 + 500 =
  // -500.
  return time.tv_sec * 1000 + time.tv_nsec / 1'000'000;
}

nlohmann::ordered_json to_json(const PathStatus& status) {
  return {{"isFile", status.is_file},
          {"isDirectory", status.is_directory},
          {"isSymlink", status.is_symlink},
          {"size", status.size},
          {"mtime", nullable(status.mtime)},
          {"version", nullable(status.version)},
          {"atime", nullable(status.atime)},
          {"birthtime", nullable(status.birthtime)},
          {"readonly", status.readonly},
          {"fileAttributes", nullptr},
          {"dev", status.dev},
          {"ino", status.ino},
          {"mode", status.mode},
          {"nlink", status.nlink},
          {"uid", status.uid},
          {"gid", status.gid},
          {"rdev", status.rdev},
          {"blksize", status.blksize},
          {"blocks", status.blocks}};
}

Result<PathStatus> read_path_status(const std::filesystem::path& path) {
  struct statx status {};
  // With no flags, statx follows a final link, so the status is that of the target. The birth time
  // is not among the basic fields and has to be asked for by name.
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &status) != 0) {
    return io_failure("failed to get metadata of path: ", path.native(), errno);
  }
  // `readonly` looks at the mode bits alone, not at what this process may do: 0444 gives true,
  // 0644 gives false because the owner may write.
  return PathStatus{
      .is_file = S_ISREG(status.stx_mode),
      .is_directory = S_ISDIR(status.stx_mode),
      .is_symlink = S_ISLNK(status.stx_mode),
      .size = status.stx_size,
      .mtime = milliseconds(status, STATX_MTIME, status.stx_mtime),
      .version = file_version(status),
      .atime = milliseconds(status, STATX_ATIME, status.stx_atime),
      .birthtime = milliseconds(status, STATX_BTIME, status.stx_btime),
      .readonly = (status.stx_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0,
      .dev = ::makedev(status.stx_dev_major, status.stx_dev_minor),
      .ino = status.stx_ino,
      .mode = status.stx_mode,
      .nlink = status.stx_nlink,
      .uid = status.stx_uid,
      .gid = status.stx_gid,
      .rdev = ::makedev(status.stx_rdev_major, status.stx_rdev_minor),
      .blksize = status.stx_blksize,
      .blocks = status.stx_blocks,
  };
}

}  // namespace velumark
