/*
 * Drives the fs.create_folder command against a temporary home and compares outcomes as exact
 * messages, then looks at the disk for folders that should or should not be there. The constructor
 * lays out a notes folder with a file and two links, one leading out of the scope and one to a
 * folder inside home, so that the name check, the scope check and the creation itself have cases
 * that fail.
 */
#include <gtest/gtest.h>

#include "host/fs/fs_test_support.hpp"

namespace velumark {
namespace {

namespace fs = std::filesystem;
using fs_test::FsFixture;

class SubFolderTest : public FsFixture, public testing::Test {
 protected:
  SubFolderTest() {
    fs::create_directories(notes());
    write_text(notes() / "taken", "a file, not a folder");
    fs::create_symlink(outside(), notes() / "linked");
    fs::create_directories(home() / "elsewhere");
    // This link resolves inside home, so it passes the scope check and fails only at creation.
    fs::create_symlink(home() / "elsewhere", notes() / "inner");
  }

  [[nodiscard]] fs::path notes() const { return home() / "notes"; }

  // Empty when made, else the failure's message.
  std::string outcome(const fs::path& folder, const std::string& name) const {
    const auto made = call("fs.create_folder", {{"path", folder.native()}, {"name", name}});
    return made.ok() ? "" : made.error();
  }
};

TEST_F(SubFolderTest, MakesOnlyADirectSubFolderOfAFolderInTheScope) {
  // The refused name is echoed at the end of the message, so for an empty name the message ends in
  // a space.
  const auto not_plain = [](const std::string& name) {
    return "invalid args `name` for command `fs.create_folder`: not a plain folder name: " + name;
  };
  struct Case {
    fs::path folder;
    std::string name;
    std::string outcome;
  };
  // The cases share one folder tree and run in order, so a later one sees what earlier ones made.
  const std::vector<Case> cases{
      {notes(), "attachments", ""},
      // Made already: nothing to do.
      {notes(), "attachments", ""},
      {notes(), "", not_plain("")},
      {notes(), ".", not_plain(".")},
      {notes(), "..", not_plain("..")},
      {notes(), "../escaped", not_plain("../escaped")},
      {notes(), "a/b", not_plain("a/b")},
      {notes(), ".hidden", not_plain(".hidden")},
      {notes(), notes().native(), not_plain(notes().native())},
      {notes(), "taken",
       "failed to create folder at path: " + (notes() / "taken").native() + " with error: Not a directory"},
      // A link is no folder of the notes folder's own, wherever it points.
      {notes(), "linked", "forbidden path: " + (notes() / "linked").native()},
      {notes(), "inner",
       "failed to create folder at path: " + (notes() / "inner").native() + " with error: Not a directory"},
      {home() / "missing", "attachments",
       "failed to create folder at path: " + (home() / "missing" / "attachments").native() +
           " with error: No such file or directory"},
      {outside(), "attachments", "forbidden path: " + outside().native()},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.folder, c.name), c.outcome) << c.folder << " " << c.name;
  EXPECT_TRUE(fs::is_directory(notes() / "attachments"));
  // A message alone would not show that a refused name left nothing behind, so the disk is checked
  // too.
  EXPECT_FALSE(fs::exists(home() / "escaped"));
  EXPECT_FALSE(fs::exists(outside() / "attachments"));
  EXPECT_TRUE(fs::is_regular_file(notes() / "taken"));
}

TEST_F(SubFolderTest, NeedsBothArguments) {
  EXPECT_EQ(call("fs.create_folder", {{"path", notes().native()}}).error(),
            "invalid args `name` for command `fs.create_folder`: missing required key name");
  EXPECT_FALSE(call("fs.create_folder", {{"name", "attachments"}}).ok());
}

}  // namespace
}  // namespace velumark
