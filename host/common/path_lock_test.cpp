/*
 * Checks that differing paths to one file give one lock key, and that locks on free or different
 * files are granted at once. The first test compares keys without taking locks, because a second
 * lock on the same file in one thread would wait for ever.
 */
#include "host/common/path_lock.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/common/scratch_folder_test_support.hpp"

namespace velumark {
namespace {

namespace fs = std::filesystem;

TEST(PathLock, EveryNameOfOneFileSharesOneLock) {
  const ScratchFolder folder;
  write_text(folder.path() / "real" / "note.md", "n");
  write_text(folder.path() / "real" / "other.md", "o");
  fs::create_symlink("real/note.md", folder.path() / "link.md");
  fs::create_symlink("link.md", folder.path() / "chain.md");
  fs::create_symlink("real", folder.path() / "folder-link");
  fs::create_symlink("real/missing.md", folder.path() / "dangling.md");
  struct Case {
    fs::path path;
    fs::path file;  // the file it names
  };
  const fs::path note = folder.path() / "real" / "note.md";
  // Not created: links and folders leading to a missing file must still agree on its key.
  const fs::path missing = folder.path() / "real" / "missing.md";
  const std::vector<Case> cases{
      {folder.path() / "real" / "." / "note.md", note},
      {folder.path() / "real//note.md", note},
      {folder.path() / "link.md", note},
      {folder.path() / "chain.md", note},
      {folder.path() / "folder-link" / "note.md", note},
      {folder.path() / "dangling.md", missing},
      {folder.path() / "folder-link" / "missing.md", missing},
  };
  for (const auto& c : cases) EXPECT_EQ(path_lock_key(c.path), path_lock_key(c.file)) << c.path;
  EXPECT_NE(path_lock_key(note), path_lock_key(folder.path() / "real" / "other.md"));
  // Two names in the same folder, one of them missing, must not fall together.
  EXPECT_NE(path_lock_key(note), path_lock_key(missing));
}

// A lock left held, or one file's lock taken for another, hangs this test.
TEST(PathLock, AReleasedOrAnotherFileDoesNotWait) {
  const ScratchFolder folder;
  const fs::path note = folder.path() / "note.md";
  { const PathLock first(note); }
  // Taken after the first lock's scope has ended, and still held while the other file is locked
  // below.
  const PathLock again(note);
  const PathLock other(folder.path() / "other.md");
}

}  // namespace
}  // namespace velumark
