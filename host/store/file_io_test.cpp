/*
 * Exercises reads and replacements against real files in scratch folders, looking at the error
 * text and at what is left on disk. Folder listings are compared as whole sets, so a temporary
 * file left behind by a write fails the test even when the target itself is right. Cases that
 * could block on a FIFO run in a child with a time limit.
 */
#include "host/store/file_io.hpp"

#include <gtest/gtest.h>

#include <set>

#include "host/common/bounded_child_test_support.hpp"
#include "host/common/scratch_folder_test_support.hpp"

namespace velumark {
namespace {

// A set makes the comparison independent of the order in which the directory is listed, which is
// unspecified.
std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST(StoreFileWrite, CreatesMissingFoldersAndLeavesOnlyTheFile) {
  const ScratchFolder temp;
  const auto path = temp.path() / "a" / "b" / "config.json";
  ASSERT_TRUE(write_store_file(path, "{}").ok());
  EXPECT_EQ(read_text(path), "{}");
  EXPECT_EQ(names_in(path.parent_path()), std::set<std::string>{"config.json"});
}

TEST(StoreFileWrite, FailsWithoutLeavingATrace) {
  struct Case {
    std::string name;
    std::filesystem::path target;  // relative to the temporary folder
    std::string failed_to;
    std::filesystem::path on;  // what the failure names, relative to the temporary folder
    std::string reason;
  };
  // 305 characters with the suffix, more than the 255 bytes that common file systems allow for one
  // name.
  const std::string long_name = std::string(300, 'n') + ".json";
  // For "plain/config.json" the failure names "plain", the folder that could not be made, and not
  // the target; that is why `on` is separate from `target`.
  const std::vector<Case> cases{
      {"target is a folder", "config.json", "cannot replace", "config.json", "Is a directory"},
      {"parent is a file", "plain/config.json", "cannot create folder", "plain", "Not a directory"},
      {"name too long", long_name, "cannot replace", long_name, "File name too long"},
  };
  for (const auto& c : cases) {
    const ScratchFolder temp;
    // Makes "config.json" a folder that is not empty, so a file cannot be renamed over it and any
    // damage to its content would show.
    write_text(temp.path() / "config.json" / "inside", "kept");
    write_text(temp.path() / "plain", "kept");
    // Taken after the setup and before the write, so the later comparison catches both added and
    // removed names.
    const auto before = names_in(temp.path());
    const auto written = write_store_file(temp.path() / c.target, "{}");
    ASSERT_FALSE(written.ok()) << c.name;
    EXPECT_EQ(written.error(), c.failed_to + " \"" + (temp.path() / c.on).string() + "\": " + c.reason) << c.name;
    EXPECT_EQ(names_in(temp.path()), before) << c.name;
    EXPECT_EQ(read_text(temp.path() / "config.json" / "inside"), "kept") << c.name;
    EXPECT_EQ(read_text(temp.path() / "plain"), "kept") << c.name;
  }
}

TEST(StoreFileRead, ReportsFilesThatCannotBeRead) {
  const ScratchFolder temp;
  std::filesystem::create_directory(temp.path() / "folder");
  for (const auto* name : {"missing.json", "folder"}) {
    const auto read = read_store_file(temp.path() / name);
    ASSERT_FALSE(read.ok()) << name;
    // Looks for the name only, which leaves open at which step the read of a missing file or of a
    // folder fails.
    EXPECT_NE(read.error().find(name), std::string::npos) << read.error();
  }
}

// Nobody opens the FIFO's other end: a read or write that waits for it is ended in its child.
TEST(StoreFileNonRegular, AFifoIsRefusedByReadsAndWritesInsteadOfWaitedOnAndKept) {
  const ScratchFolder temp;
  const auto path = temp.path() / "config.json";
  make_fifo(path);
  const auto outcome = run_bounded(
      [&] {
        const auto read = read_store_file(path);
        const auto written = write_store_file(path, "{}");
        return (read.ok() ? "read" : read.error()) + " | " + (written.ok() ? "written" : written.error());
      },
      {.seconds = 10});
  // Both operations end in the same reason and differ in the verb alone, so one quoted tail serves
  // for the two expected messages.
  const std::string quoted = "\"" + path.string() + "\": not a regular file";
  EXPECT_EQ(outcome, "cannot read " + quoted + " | cannot replace " + quoted);
  // The refused write must leave the FIFO itself in place, not swap it for a regular file.
  EXPECT_TRUE(fifo_at(path));
  EXPECT_EQ(names_in(temp.path()), std::set<std::string>{"config.json"});
}

}  // namespace
}  // namespace velumark
