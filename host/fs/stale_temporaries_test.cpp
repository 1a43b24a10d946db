/*
 * Runs the sweep on real files in a scratch folder with a set of near-miss names, ages and entry
 * types, and checks the name rule against a name that TempFile really makes. That second test ties
 * the two together: if the naming of TempFile changed alone, the sweep would stop finding its
 * files.
 */
#include "host/fs/stale_temporaries.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <fstream>

#include "host/common/scratch_folder_test_support.hpp"
#include "host/common/temp_file.hpp"

namespace velumark {
namespace {

namespace fs = std::filesystem;

void make_file(const fs::path& path, bool old) {
  std::ofstream(path) << "text";
  if (!old) return;
  // The sweep judges age by modification time, so old files get one from 2001.
  const utimbuf long_ago{.actime = 1'000'000'000, .modtime = 1'000'000'000};
  ASSERT_EQ(::utime(path.c_str(), &long_ago), 0);
}

TEST(StaleTemporaries, GoOnlyWhenOfTheReplacementsOwnNamingOldAndRegular) {
  const ScratchFolder folder;
  struct Entry {
    std::string name;
    bool old;
    bool stays;
  };
  // The old entries that stay differ from the pattern by a longer ending, upper-case digits, too
  // few digits, text in front or an ordinary name; the young one has a fitting name and is kept by
  // its age alone.
  const std::vector<Entry> entries{
      {".velumark-0123456789abcdef.tmp", true, false},
      {".velumark-0123456789abcdef.tmp.md", true, true},
      {".velumark-fedcba9876543210.tmp", false, true},  // a save under way
      {".velumark-0123456789ABCDEF.tmp", true, true},
      {".velumark-0123.tmp", true, true},
      {"2024-05-01 .velumark-0123456789abcdef.tmp", true, true},
      {"2024-05-01 Plan.md", true, true},
  };
  for (const auto& entry : entries) make_file(folder.path() / entry.name, entry.old);
  fs::create_directory(folder.path() / ".velumark-aaaaaaaaaaaaaaaa.tmp");
  fs::create_symlink(folder.path() / "2024-05-01 Plan.md", folder.path() / ".velumark-bbbbbbbbbbbbbbbb.tmp");

  remove_stale_temporaries(folder.path());

  for (const auto& entry : entries) EXPECT_EQ(fs::exists(folder.path() / entry.name), entry.stays) << entry.name;
  EXPECT_TRUE(fs::is_directory(folder.path() / ".velumark-aaaaaaaaaaaaaaaa.tmp"));
  EXPECT_TRUE(fs::is_symlink(folder.path() / ".velumark-bbbbbbbbbbbbbbbb.tmp"));
}

TEST(StaleTemporaries, KnowTheNamesTheReplacementGives) {
  const ScratchFolder folder;
  const TempFile temp(folder.path(), 0600);
  EXPECT_TRUE(is_temporary_name(temp.path().filename().native())) << temp.path();
}

}  // namespace
}  // namespace velumark
