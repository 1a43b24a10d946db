/*
 * Runs atomic_file_replace on real files in scratch folders and checks what is left on disk: text,
 * permission bits, links and folder entries. The call gives back nothing on success and otherwise
 * the failed step with its file and error number, so a result that holds a value is a failure.
 * Folders are listed afterwards because a leftover temporary file would show up as an extra name.
 * The success tests give each case a fresh folder, while the table of failures shares one that has
 * to come out unchanged.
 */
#include "host/atomic_file_replace.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/file_size_limit.hpp"
#include "host/scratch_folder.hpp"

namespace velumark {
namespace {

namespace fs = std::filesystem;

// Sorted because directory_iterator promises no order and the tests compare whole lists.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::ranges::sort(names);
  return names;
}

fs::perms permissions_of(const fs::path& file) { return fs::status(file).permissions() & fs::perms::mask; }

// Sets the file-creation mask for one test and puts the previous one back.
class FileCreationMask {
 public:
  // umask returns the mask it replaces, so one call both sets and saves. The mask belongs to the
  // whole process, not to this object.
  explicit FileCreationMask(mode_t mask) : previous_(::umask(mask)) {}
  ~FileCreationMask() { ::umask(previous_); }
  FileCreationMask(const FileCreationMask&) = delete;
  FileCreationMask& operator=(const FileCreationMask&) = delete;

 private:
  mode_t previous_;
};

TEST(AtomicFileReplace, CreatesANewFileWithTheGivenModeNarrowedByTheMask) {
  const FileCreationMask mask(022);
  struct Case {
    std::optional<mode_t> mode;
    fs::perms expected;
  };
  // With mask 022 the default 0666 becomes 0644, while 0600 and 0640 have no bits the mask would
  // clear.
  const std::vector<Case> cases{
      {std::nullopt, fs::perms(0644)},
      {0666, fs::perms(0644)},
      {0600, fs::perms(0600)},
      {0640, fs::perms(0640)},
  };
  for (const auto& c : cases) {
    const ScratchFolder folder;
    const auto file = folder.path() / "state.json";
    const auto failed = c.mode ? atomic_file_replace(file, "{}", *c.mode) : atomic_file_replace(file, "{}");
    ASSERT_FALSE(failed) << failed->file;
    EXPECT_EQ(read_text(file), "{}");
    EXPECT_EQ(permissions_of(file), c.expected);
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"state.json"});
  }
}

TEST(AtomicFileReplace, ReplacesTheWholeContentsAndKeepsTheOldBitsExactly) {
  // Bits the file-creation mask would clear must survive all the same.
  const FileCreationMask mask(022);
  for (const auto old_bits : {fs::perms(0640), fs::perms(0600), fs::perms(0666)}) {
    const ScratchFolder folder;
    const auto file = folder.path() / "state.json";
    // Longer than the new text, so an overwrite without truncation would leave a tail behind.
    write_text(file, "a much longer old text than the new one");
    fs::permissions(file, old_bits);
    // The new-file mode 0600 must not be used here: a file that was 0640 or 0666 would otherwise
    // end up narrower.
    ASSERT_FALSE(atomic_file_replace(file, "new", 0600));
    EXPECT_EQ(read_text(file), "new");
    EXPECT_EQ(permissions_of(file), old_bits);
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"state.json"});
  }
}

TEST(AtomicFileReplace, ReplacesTheFileTheLinksEndAtAndKeepsTheLinks) {
  struct Case {
    std::string name;
    // Each link and what it points at; a target starting with "/" is taken from the scratch folder.
    std::vector<std::pair<std::string, std::string>> links;
    // When false, the chain ends at a name that does not exist yet, and the replacement creates
    // the file there.
    bool real_exists;
  };
  const std::vector<Case> cases{
      {"relative link", {{"notes/state.json", "../real/state.json"}}, true},
      {"absolute link", {{"notes/state.json", "/real/state.json"}}, true},
      {"chain of links", {{"notes/state.json", "other.json"}, {"notes/other.json", "../real/state.json"}}, true},
      {"dangling link", {{"notes/state.json", "../real/state.json"}}, false},
  };
  for (const auto& c : cases) {
    const ScratchFolder folder;
    fs::create_directories(folder.path() / "notes");
    fs::create_directories(folder.path() / "real");
    const auto real = folder.path() / "real" / "state.json";
    if (c.real_exists) write_text(real, "old");
    for (const auto& [link, target] : c.links) {
      // The leading slash is cut because appending an absolute path with `/` would drop the
      // scratch folder. Other targets stay relative and are resolved from the link's own folder,
      // so "../real" in "notes" leads to "real".
      fs::create_symlink(target.starts_with('/') ? folder.path() / target.substr(1) : fs::path(target),
                         folder.path() / link);
    }
    const auto failed = atomic_file_replace(folder.path() / c.links.front().first, "new");
    ASSERT_FALSE(failed) << c.name << ": " << failed->file;
    for (const auto& [link, target] : c.links) EXPECT_TRUE(fs::is_symlink(folder.path() / link)) << c.name;
    EXPECT_EQ(read_text(real), "new") << c.name;
    EXPECT_EQ(names_in(folder.path() / "real"), std::vector<std::string>{"state.json"}) << c.name;
    EXPECT_EQ(names_in(folder.path() / "notes").size(), c.links.size()) << c.name;
  }
}

TEST(AtomicFileReplace, AFailedWriteLeavesTheOldTextWholeAndNoTemporaryFile) {
  const ScratchFolder folder;
  const auto file = folder.path() / "state.json";
  write_text(file, "the old text, kept whole");
  // 65536 bytes against a limit of 1024 make the write fail before the text is whole. The lambda
  // ends the life of `limit` before the checks below touch the files.
  const auto failed = [&file] {
    const FileSizeLimit limit(1024);
    return atomic_file_replace(file, std::string(64 * 1024, 'x'));
  }();

  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->step, ReplaceStep::write);
  EXPECT_EQ(failed->error_number, EFBIG);
  EXPECT_EQ(failed->file.parent_path(), folder.path());
  EXPECT_EQ(read_text(file), "the old text, kept whole");
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"state.json"});
}

TEST(AtomicFileReplace, ReportsTheStepThatFailedAndLeavesNoTemporaryFile) {
  const ScratchFolder folder;
  fs::create_directories(folder.path() / "a folder" / "inside");
  write_text(folder.path() / "a file", "kept");
  // Points at itself, so following it comes back to the same path until the hop limit gives ELOOP.
  fs::create_symlink("loop", folder.path() / "loop");
  struct Case {
    std::string name;
    fs::path target;
    ReplaceStep step;
    int error_number;
    fs::path file;  // what the failed step acted on; the temporary file is only known by its folder
  };
  // The folder and the long name fail only at the rename, because the temporary file has a name of
  // its own in the same parent and is filled first. A parent that is missing or is a file already
  // stops its creation.
  const std::vector<Case> cases{
      {"the target is a folder", folder.path() / "a folder", ReplaceStep::rename, EISDIR, folder.path() / "a folder"},
      {"the parent is missing", folder.path() / "missing" / "state.json", ReplaceStep::create, ENOENT,
       folder.path() / "missing"},
      {"the parent is a file", folder.path() / "a file" / "state.json", ReplaceStep::create, ENOTDIR,
       folder.path() / "a file"},
      {"the name is too long", folder.path() / std::string(300, 'n'), ReplaceStep::rename, ENAMETOOLONG,
       folder.path() / std::string(300, 'n')},
      {"the links go round", folder.path() / "loop", ReplaceStep::follow_link, ELOOP, folder.path() / "loop"},
  };
  for (const auto& c : cases) {
    const auto failed = atomic_file_replace(c.target, "new");
    ASSERT_TRUE(failed) << c.name;
    EXPECT_EQ(failed->step, c.step) << c.name;
    EXPECT_EQ(failed->error_number, c.error_number) << c.name;
    EXPECT_EQ(c.step == ReplaceStep::create ? failed->file.parent_path() : failed->file, c.file) << c.name;
  }
  // Checked once after all the cases, since a temporary file left by any of them would still be
  // here.
  EXPECT_EQ(names_in(folder.path()), (std::vector<std::string>{"a file", "a folder", "loop"}));
  EXPECT_EQ(names_in(folder.path() / "a folder"), std::vector<std::string>{"inside"});
  EXPECT_EQ(read_text(folder.path() / "a file"), "kept");
}

}  // namespace
}  // namespace velumark
