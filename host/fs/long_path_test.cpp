#include <gtest/gtest.h>

#include <climits>

#include "host/common/bounded_child_test_support.hpp"
#include "host/fs/fs_test_support.hpp"

namespace velumark {
namespace {

namespace fs = std::filesystem;
using fs_test::FsFixture;
using nlohmann::json;

// Folders that do not exist, one letter each, below `folder`, `length` bytes in all: each missing
// ancestor is a step of the check's walk up to what exists.
std::string missing_folders(const fs::path& folder, std::size_t length) {
  std::string path = folder.native();
  while (path.size() < length) path += "/a";
  path.resize(length);
  if (path.back() == '/') path.back() = 'b';
  return path;
}

std::string too_long(std::size_t length) {
  return "path is too long: " + std::to_string(length) + " bytes, the system takes at most 4095";
}

class LongPathTest : public FsFixture, public testing::Test {
 protected:
  // The outcome of an operation on the path, told as text, from a child bound to 64 MiB more
  // than this process: a check whose cost grows with the square of the length dies there.
  std::string outcome_of(const std::string& operation, const json& arguments) const {
    return run_bounded([&] { return said(call(operation, arguments)); }, {.extra_memory = rlim_t{64} << 20});
  }

  std::string write_outcome(const std::string& path) const {
    return run_bounded([&] { return said(run(fs_test::write_request(path, "text"))); },
                       {.extra_memory = rlim_t{64} << 20});
  }

  static std::string said(const Result<HostReply>& outcome) {
    return outcome.ok() ? "ok " + fs_test::text_of(outcome.value().body) : outcome.error();
  }
};

TEST_F(LongPathTest, EveryOperationRefusesAPathTooLongForTheSystem) {
  for (const std::size_t length : {std::size_t{PATH_MAX}, std::size_t{16 * 1024}, std::size_t{20 * 1024}}) {
    const std::string path = missing_folders(home(), length);
    for (const std::string operation :
         {"fs.read_dir", "fs.list_notes", "fs.stat", "fs.read_text_file", "fs.remove", "fs.exists"}) {
      EXPECT_EQ(outcome_of(operation, {{"path", path}}),
                "invalid args `path` for command `" + operation + "`: " + too_long(length))
          << operation << " " << length;
    }
    EXPECT_EQ(write_outcome(path), too_long(length)) << length;
  }
}

TEST_F(LongPathTest, APathTooLongOnlyOnceJoinedToItsBaseDirectoryIsRefusedToo) {
  const std::string relative = missing_folders("notes", PATH_MAX - 1);
  const std::size_t joined = home().native().size() + 1 + relative.size();
  EXPECT_EQ(outcome_of("fs.exists", {{"path", relative}, {"options", {{"baseDir", 21}}}}), too_long(joined));
  EXPECT_EQ(run_bounded([&] { return said(run(fs_test::write_request(relative, "text", R"({"baseDir": 21})"))); }),
            too_long(joined));
}

TEST_F(LongPathTest, ALongPathTheSystemTakesIsCheckedAtTheCostOfItsLength) {
  const std::string longest = missing_folders(home(), PATH_MAX - 1);
  EXPECT_EQ(outcome_of("fs.exists", {{"path", longest}}), "ok false");
  EXPECT_EQ(outcome_of("fs.exists", {{"path", missing_folders(outside(), PATH_MAX - 1)}}),
            "forbidden path: " + missing_folders(outside(), PATH_MAX - 1));
}

}  // namespace
}  // namespace velumark
