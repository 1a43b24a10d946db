#include "host/atomic_file_replace.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/scratch_folder.hpp"

namespace velumark {
namespace {

namespace fs = std::filesystem;

std::size_t entries(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(AtomicFileReplace, CreatesANewFile) {
  const ScratchFolder folder;
  const auto file = folder.path() / "state.json";
  ASSERT_TRUE(atomic_file_replace(file, "{}").ok());
  EXPECT_EQ(read_file_text(file), "{}");
  EXPECT_EQ(entries(folder.path()), 1U);
}

TEST(AtomicFileReplace, ReplacesTheWholeContentsAndKeepsTheMode) {
  const ScratchFolder folder;
  const auto file = folder.path() / "state.json";
  write_file_text(file, "a much longer old text than the new one");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(atomic_file_replace(file, "new").ok());
  EXPECT_EQ(read_file_text(file), "new");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(entries(folder.path()), 1U);
}

TEST(AtomicFileReplace, ReplacesTheFileALinkPointsAtAndKeepsTheLink) {
  const ScratchFolder folder;
  fs::create_directory(folder.path() / "real");
  const auto real = folder.path() / "real" / "state.json";
  const auto link = folder.path() / "state.json";
  write_file_text(real, "old");
  fs::create_symlink(fs::path("real") / "state.json", link);
  ASSERT_TRUE(atomic_file_replace(link, "new").ok());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read_file_text(real), "new");
}

TEST(AtomicFileReplace, FailsWithoutLeavingATemporaryFile) {
  const ScratchFolder folder;
  struct Case {
    std::string name;
    fs::path target;
  };
  fs::create_directories(folder.path() / "a folder" / "inside");
  write_file_text(folder.path() / "a file", "kept");
  const std::vector<Case> cases{
      {"the target is a folder", folder.path() / "a folder"},
      {"the parent is missing", folder.path() / "missing" / "state.json"},
      {"the parent is a file", folder.path() / "a file" / "state.json"},
      {"the name is too long", folder.path() / std::string(300, 'n')},
  };
  for (const auto& test : cases) {
    const auto written = atomic_file_replace(test.target, "new");
    ASSERT_FALSE(written.ok()) << test.name;
    EXPECT_NE(written.error().find("failed to"), std::string::npos) << test.name;
  }
  EXPECT_EQ(entries(folder.path()), 2U);
  EXPECT_EQ(entries(folder.path() / "a folder"), 1U);
  EXPECT_EQ(read_file_text(folder.path() / "a file"), "kept");
}

}  // namespace
}  // namespace velumark
