/*
 * Checks the version text in two ways: exact strings from hand-made statuses, which need no disk,
 * and then changes of a real file, where only equality or difference is compared because times and
 * inodes vary between runs.
 */
#include "host/fs/file_version.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/common/scratch_folder_test_support.hpp"
#include "host/common/unique_fd.hpp"

namespace velumark {
namespace {

namespace fs = std::filesystem;

// The mask is set apart from the values, so a case can mark a field as not reported although it
// holds a number.
struct statx status_of(std::int64_t seconds, std::uint32_t nanoseconds, std::uint64_t size, std::uint64_t inode,
                       unsigned mask = file_version_fields) {
  struct statx status {};
  status.stx_mask = mask;
  status.stx_mtime.tv_sec = seconds;
  status.stx_mtime.tv_nsec = nanoseconds;
  status.stx_size = size;
  status.stx_ino = inode;
  return status;
}

TEST(FileVersion, NanosecondsSizeAndInodeInDecimal) {
  struct Case {
    std::string name;
    struct statx status;
    std::optional<std::string> version;
  };
  // Ten billion seconds make 10^19 nanoseconds, above the signed 64-bit limit of about 9.22 ×
  // 10^18. Before 1970 the nanoseconds still count forward: -2 s plus 500000000 ns is -1500000000.
  const std::vector<Case> cases{
      {"a recent file", status_of(1714521600, 123456789, 5, 42), "1714521600123456789.5.42"},
      {"nanoseconds keep their leading zeros", status_of(1714521600, 7, 0, 1), "1714521600000000007.0.1"},
      {"the first second", status_of(0, 999, 12, 3), "999.12.3"},
      {"beyond 64-bit nanoseconds", status_of(10'000'000'000, 1, 1, 1), "10000000000000000001.1.1"},
      {"before 1970", status_of(-2, 500'000'000, 1, 1), "-1500000000.1.1"},
      {"no modification time", status_of(1, 0, 1, 1, STATX_SIZE | STATX_INO), std::nullopt},
      {"no inode", status_of(1, 0, 1, 1, STATX_MTIME | STATX_SIZE), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(file_version(c.status), c.version) << c.name;
}

TEST(FileVersion, AnEditOrAReplacementChangesTheVersion) {
  const ScratchFolder folder;
  const fs::path note = folder.path() / "note.md";
  write_text(note, "first");
  const auto first = file_version_of(note);
  ASSERT_TRUE(first);
  const UniqueFd open(::open(note.c_str(), O_RDONLY | O_CLOEXEC));
  EXPECT_EQ(file_version_of(open.get()), first);

  // The text grows from 5 to 15 bytes, so the version changes even if both writes get the same
  // timestamp.
  write_text(note, "edited in place");
  const auto edited = file_version_of(note);
  EXPECT_NE(edited, first);
  // The replacement has the same text and size. Both files exist at once, so their inodes differ,
  // and the rename brings the new one to the note's path.
  write_text(folder.path() / "theirs.md", "edited in place");
  fs::rename(folder.path() / "theirs.md", note);
  EXPECT_NE(file_version_of(note), edited);
  EXPECT_EQ(file_version_of(folder.path() / "missing.md"), std::nullopt);
}

}  // namespace
}  // namespace velumark
