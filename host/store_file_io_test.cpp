/*
 * Checks whole-file replacement and reading against real folders. Most write tests compare the
 * folder's names as well as the content, because the writer puts a temporary file beside its
 * target and a forgotten one would show up there. Failure cases check that the message names the
 * path and that existing files are untouched.
 */
#include "host/store_file_io.hpp"

#include <gtest/gtest.h>

#include <set>

#include "host/store_test_support.hpp"

namespace velumark {
namespace {

using testing::read_text;
using testing::TempDir;
using testing::write_text;

// Lists one level only, by last path component; a set makes the comparison independent of
// directory order.
std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST(StoreFileWrite, CreatesMissingFoldersAndLeavesOnlyTheFile) {
  const TempDir temp;
  const auto path = temp.path() / "a" / "b" / "config.json";
  ASSERT_TRUE(write_store_file(path, "{}").ok());
  EXPECT_EQ(read_text(path), "{}");
  EXPECT_EQ(names_in(path.parent_path()), std::set<std::string>{"config.json"});
}

TEST(StoreFileWrite, ReplacesTheWholeFileAndKeepsItsMode) {
  const TempDir temp;
  const auto path = temp.path() / "config.json";
  // Longer on purpose: writing "{}" over it in place, without truncating, would leave "{}much
  // longer old content" and so on.
  write_text(path, "a much longer old content than the new one");
  // Owner-only differs from what a new file gets under a common umask such as 022, which would be
  // 0644, so the check shows that the mode was carried over.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_TRUE(write_store_file(path, "{}").ok());
  EXPECT_EQ(read_text(path), "{}");
  EXPECT_EQ(std::filesystem::status(path).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(names_in(temp.path()), std::set<std::string>{"config.json"});
}

TEST(StoreFileWrite, WritesThroughASymbolicLink) {
  const TempDir temp;
  const auto real = temp.path() / "real" / "config.json";
  write_text(real, "old");
  const auto link = temp.path() / "config.json";
  std::filesystem::create_symlink(real, link);
  ASSERT_TRUE(write_store_file(link, "new").ok());
  // A rename onto the link's own path would have turned it into a regular file.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(read_text(real), "new");
}

// The cases stop at different steps. For the folder target and the 300-letter name, the temporary
// file is written and the rename fails, so cleanup is tested; for the parent that is a file,
// creating the folder already fails.
TEST(StoreFileWrite, FailsWithoutLeavingATrace) {
  struct Case {
    std::string name;
    std::filesystem::path target;  // relative to the temporary folder
  };
  const std::vector<Case> cases{
      {"target is a folder", "config.json"},
      {"parent is a file", "plain/config.json"},
      {"name too long", std::string(300, 'n') + ".json"},
  };
  for (const auto& c : cases) {
    const TempDir temp;
    // Writing a file inside makes "config.json" a folder that is not empty.
    write_text(temp.path() / "config.json" / "inside", "kept");
    write_text(temp.path() / "plain", "kept");
    const auto before = names_in(temp.path());
    const auto written = write_store_file(temp.path() / c.target, "{}");
    ASSERT_FALSE(written.ok()) << c.name;
    EXPECT_NE(written.error().find(temp.path().string()), std::string::npos) << c.name << ": " << written.error();
    EXPECT_EQ(names_in(temp.path()), before) << c.name;
    EXPECT_EQ(read_text(temp.path() / "config.json" / "inside"), "kept") << c.name;
    EXPECT_EQ(read_text(temp.path() / "plain"), "kept") << c.name;
  }
}

TEST(StoreFileRead, ReportsFilesThatCannotBeRead) {
  const TempDir temp;
  std::filesystem::create_directory(temp.path() / "folder");
  // The missing file fails at open. A folder can be opened read-only, so it fails only at the
  // first read.
  for (const auto* name : {"missing.json", "folder"}) {
    const auto read = read_store_file(temp.path() / name);
    ASSERT_FALSE(read.ok()) << name;
    EXPECT_NE(read.error().find(name), std::string::npos) << read.error();
  }
}

}  // namespace
}  // namespace velumark
