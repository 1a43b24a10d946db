/*
 * Checks the version comparison against real files in a scratch folder, first alone and then as
 * the precondition of an atomic replacement. The second test makes the competing save inside the
 * precondition callback, so the race happens at the same point on each run.
 */
#include "host/fs/expected_version.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/common/atomic_file_replace.hpp"
#include "host/common/scratch_folder_test_support.hpp"
#include "host/fs/file_version.hpp"

namespace velumark {
namespace {

namespace fs = std::filesystem;

TEST(ExpectedVersion, AFileMeetsOnlyItsOwnVersionAndNoFileMeetsAny) {
  const ScratchFolder folder;
  const fs::path note = folder.path() / "note.md";
  write_text(note, "text");
  fs::create_directories(folder.path() / "folder");
  fs::create_symlink("note.md", folder.path() / "link.md");
  const std::string current = *file_version_of(note);
  struct Case {
    std::string name;
    fs::path path;
    std::string expect;
    bool holds;
  };
  // Appending "0" to the current version lengthens its inode part, which gives a well-formed
  // version that differs. The last path runs through note.md, a regular file, so the lookup fails
  // with ENOTDIR, which counts as no file just as ENOENT does.
  const std::vector<Case> cases{
      {"the version read", note, current, true},
      {"the version read, through a link", folder.path() / "link.md", current, true},
      {"another version", note, current + "0", false},
      {"no file expected, a file there", note, "absent", false},
      {"no file expected, a folder there", folder.path() / "folder", "absent", false},
      {"a version expected, no file there", folder.path() / "missing.md", current, true},
      {"no file expected, none there", folder.path() / "missing.md", "absent", true},
      {"no file expected, a file where a folder should be", note / "under.md", "absent", true},
  };
  for (const auto& c : cases) EXPECT_EQ(holds_expected(c.path, expected_version(c.expect)), c.holds) << c.name;
}

TEST(ExpectedVersion, AChangeBetweenTheFillAndTheRenameIsRefused) {
  const ScratchFolder folder;
  const fs::path note = folder.path() / "note.md";
  write_text(note, "as the page read it");
  // Taken before the replacement starts, so it describes the text that the callback then replaces.
  const ExpectedVersion read{file_version_of(note)};
  // Another program saves its own text while this one's temporary file is being filled.
  const auto theirs_then_check = [&](const fs::path& target) {
    write_text(folder.path() / ".sync-tmp", "their newer text");
    // The rename puts another inode at the note's path, so the version differs even if time and
    // size were equal.
    fs::rename(folder.path() / ".sync-tmp", note);
    return holds_expected(target, read);
  };
  const auto failed = atomic_file_replace(note, "ours", 0644, theirs_then_check);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->step, ReplaceStep::precondition);
  EXPECT_EQ(read_text(note), "their newer text");
  // Only note.md may remain: .sync-tmp was renamed onto it, and the refused replacement must leave
  // no temporary file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
  EXPECT_EQ(changed_on_disk(note).message, "the file changed on disk since it was read: " + note.native());
}

}  // namespace
}  // namespace velumark
