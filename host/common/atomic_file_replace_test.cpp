/*
 * Runs atomic_file_replace on real files, links and FIFOs in scratch folders. A test sets up files
 * and permissions, makes the call, then reads the result back from disk: texts, permission bits,
 * inodes and the folder's list of names, where a left-over temporary file would show. Failures are
 * compared by step and error number, in some tests also by path. The inode tells the two ways of
 * replacing apart: a new file renamed over the old one brings another inode, a write in place
 * keeps it. The file-creation mask and the file-size limit belong to the whole process, so scoped
 * objects put them back.
 */
#include "host/common/atomic_file_replace.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/common/file_size_limit_test_support.hpp"
#include "host/common/scratch_folder_test_support.hpp"
#include "host/common/unprivileged_user_test_support.hpp"

namespace velumark {
namespace {

namespace fs = std::filesystem;

// The names are sorted because directory_iterator promises no order. Hidden files are listed too,
// so a temporary file shows whatever it is called.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::ranges::sort(names);
  return names;
}

// Follows links, as status does, and drops the file type from the answer.
fs::perms permissions_of(const fs::path& file) { return fs::status(file).permissions() & fs::perms::mask; }

// Sets the file-creation mask for one test and puts the previous one back.
class FileCreationMask {
 public:
  // umask sets the new mask and returns the old one in a single call. The mask is process-wide, so
  // it also acts on files that other threads create meanwhile.
  explicit FileCreationMask(mode_t mask) : previous_(::umask(mask)) {}
  ~FileCreationMask() { ::umask(previous_); }
  FileCreationMask(const FileCreationMask&) = delete;
  FileCreationMask& operator=(const FileCreationMask&) = delete;

 private:
  mode_t previous_;
};

// The mask takes bits away: 0666 without 022 leaves 0644, while 0600 and 0640 contain none of
// those bits and stay as given. With no mode passed, 0644 has to come out as well.
TEST(AtomicFileReplace, CreatesANewFileWithTheGivenModeNarrowedByTheMask) {
  // Needs a name: an unnamed object would put the old mask back at the end of this statement.
  const FileCreationMask mask(022);
  struct Case {
    std::optional<mode_t> mode;
    fs::perms expected;
  };
  const std::vector<Case> cases{
      {std::nullopt, fs::perms(0644)},
      {0666, fs::perms(0644)},
      {0600, fs::perms(0600)},
      {0640, fs::perms(0640)},
  };
  for (const auto& c : cases) {
    const ScratchFolder folder;
    const auto file = folder.path() / "state.json";
    // Two calls, so that the case without a mode goes through the default argument.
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
  // 0666 is the telling value: a file created with it under mask 022 gets 0644, so creation alone
  // cannot bring the old bits back.
  for (const auto old_bits : {fs::perms(0640), fs::perms(0600), fs::perms(0666)}) {
    const ScratchFolder folder;
    const auto file = folder.path() / "state.json";
    // Longer than the new text, so that writing over it without truncation would leave a tail
    // behind.
    write_text(file, "a much longer old text than the new one");
    fs::permissions(file, old_bits);
    // The 0600 passed here is the mode for a new file; the old 0640 and 0666 must win over it.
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
    // False leaves the link dangling, so the call has to create the file at its end.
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
      // Joining a path with an absolute one drops the left side, so the leading slash is cut off:
      // /real/state.json becomes real/state.json inside the scratch folder. Relative targets are
      // stored as they are and count from the link's own folder.
      fs::create_symlink(target.starts_with('/') ? folder.path() / target.substr(1) : fs::path(target),
                         folder.path() / link);
    }
    // The first link is the way in; in the chain it leads to notes/other.json and from there to
    // the real file.
    const auto failed = atomic_file_replace(folder.path() / c.links.front().first, "new");
    ASSERT_FALSE(failed) << c.name << ": " << failed->file;
    // A rename over the link's own path would have turned it into a regular file.
    for (const auto& [link, target] : c.links) EXPECT_TRUE(fs::is_symlink(folder.path() / link)) << c.name;
    EXPECT_EQ(read_text(real), "new") << c.name;
    EXPECT_EQ(names_in(folder.path() / "real"), std::vector<std::string>{"state.json"}) << c.name;
    // Nothing but the links may be in notes, so a temporary file made beside the link and left
    // there would be noticed.
    EXPECT_EQ(names_in(folder.path() / "notes").size(), c.links.size()) << c.name;
  }
}

TEST(AtomicFileReplace, AFailedWriteLeavesTheOldTextWholeAndNoTemporaryFile) {
  const ScratchFolder folder;
  const auto file = folder.path() / "state.json";
  write_text(file, "the old text, kept whole");
  // The limit lives as long as the lambda, so it is lifted before the checks below. Of the 65536
  // bytes 1024 fit, and the write beyond them fails with EFBIG.
  const auto failed = [&file] {
    const FileSizeLimit limit(1024);
    return atomic_file_replace(file, std::string(64 * 1024, 'x'));
  }();

  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->step, ReplaceStep::write);
  EXPECT_EQ(failed->error_number, EFBIG);
  // The failed write was to the temporary file, which is expected beside the target: a rename
  // cannot cross file systems.
  EXPECT_EQ(failed->file.parent_path(), folder.path());
  EXPECT_EQ(read_text(file), "the old text, kept whole");
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"state.json"});
}

// The cases share one folder, so the listing at the end shows what any of the failures left
// behind.
TEST(AtomicFileReplace, ReportsTheStepThatFailedAndLeavesNoTemporaryFile) {
  const ScratchFolder folder;
  fs::create_directories(folder.path() / "a folder" / "inside");
  write_text(folder.path() / "a file", "kept");
  fs::create_symlink("loop", folder.path() / "loop");
  make_fifo(folder.path() / "a fifo");
  fs::create_symlink("a fifo", folder.path() / "to the fifo");
  struct Case {
    std::string name;
    fs::path target;
    ReplaceStep step;
    // 0 where the refusal has no system error behind it, as for the FIFOs.
    int error_number;
    fs::path file;  // what the failed step acted on; the temporary file is only known by its folder
  };
  // The 300-character name exceeds the 255 bytes that common file systems allow, yet the failure
  // is expected at the rename: the temporary file must have been created under a shorter name of
  // its own. A missing or wrong parent is met earlier, at the creation.
  const std::vector<Case> cases{
      {"the target is a folder", folder.path() / "a folder", ReplaceStep::rename, EISDIR, folder.path() / "a folder"},
      {"the parent is missing", folder.path() / "missing" / "state.json", ReplaceStep::create, ENOENT,
       folder.path() / "missing"},
      {"the parent is a file", folder.path() / "a file" / "state.json", ReplaceStep::create, ENOTDIR,
       folder.path() / "a file"},
      {"the name is too long", folder.path() / std::string(300, 'n'), ReplaceStep::rename, ENAMETOOLONG,
       folder.path() / std::string(300, 'n')},
      {"the links go round", folder.path() / "loop", ReplaceStep::follow_link, ELOOP, folder.path() / "loop"},
      {"a FIFO is there", folder.path() / "a fifo", ReplaceStep::special_file, 0, folder.path() / "a fifo"},
      {"the links end at a FIFO", folder.path() / "to the fifo", ReplaceStep::special_file, 0,
       folder.path() / "a fifo"},
  };
  for (const auto& c : cases) {
    const auto failed = atomic_file_replace(c.target, "new");
    ASSERT_TRUE(failed) << c.name;
    EXPECT_EQ(failed->step, c.step) << c.name;
    EXPECT_EQ(failed->error_number, c.error_number) << c.name;
    EXPECT_EQ(c.step == ReplaceStep::create ? failed->file.parent_path() : failed->file, c.file) << c.name;
  }
  // The missing parent must not have been created, and both links must still be there.
  EXPECT_EQ(names_in(folder.path()), (std::vector<std::string>{"a fifo", "a file", "a folder", "loop", "to the fifo"}));
  EXPECT_TRUE(fifo_at(folder.path() / "a fifo"));
  EXPECT_EQ(names_in(folder.path() / "a folder"), std::vector<std::string>{"inside"});
  EXPECT_EQ(read_text(folder.path() / "a file"), "kept");
}

// What a replacement answered, as a line a test compares: "done", or the failed step and the error.
std::string outcome_of(const std::optional<ReplaceFailure>& failed) {
  if (!failed) return "done";
  return "step " + std::to_string(static_cast<int>(failed->step)) + ": " + std::strerror(failed->error_number);
}

// Builds the expected text through outcome_of, so no step number or system message is spelled out
// in a test. The file stays empty because outcome_of does not print it.
std::string refused(ReplaceStep step, int error_number) { return outcome_of(ReplaceFailure{step, {}, error_number}); }

// Gives 0 for a file that stat cannot reach. Comparing the number before and after tells a write
// in place from a rename.
ino_t inode_of(const fs::path& file) {
  struct stat status {};
  return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Fit for equality, not for ordering: the nanoseconds are not padded, so 12 s and 5 ns give
// "12.5".
std::string mtime_of(const fs::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) return "none";
  return std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
}

// The check looks at the disk at the moment it is asked. Before a rename the new text is already
// complete in a temporary file beside the old one; before a write in place the old text is still
// untouched. A refusal then has to remove the temporary file and leave the old file as it was.
TEST(AtomicFileReplace, ThePreconditionIsAskedLastAndItsRefusalTouchesNothing) {
  struct Case {
    std::string name;
    std::optional<std::string> old_text;
    bool second_link;
    // The texts in the file's folder when the check runs: the old one and the filled temporary file.
    std::vector<std::string> seen;
  };
  const std::vector<Case> cases{
      {"a replacement by rename", "old", false, {"new", "old"}},
      {"a new file", std::nullopt, false, {"new"}},
      {"a write in place", "old", true, {"old"}},
  };
  for (const bool allow : {false, true}) {
    for (const auto& c : cases) {
      const ScratchFolder scratch;
      const auto folder = scratch.path() / "notes";
      const auto file = folder / "note.md";
      fs::create_directories(folder);
      if (c.old_text) write_text(file, *c.old_text);
      // The second name lies outside notes, so it adds nothing to the texts the check finds there.
      if (c.second_link) fs::create_hard_link(file, scratch.path() / "linked.md");
      fs::create_symlink("notes/note.md", scratch.path() / "link.md");
      const std::string mtime_before = mtime_of(file);
      std::vector<fs::path> asked;
      std::vector<std::string> seen;
      const auto check = [&](const fs::path& target) {
        asked.push_back(target);
        for (const auto& entry : fs::directory_iterator(folder)) seen.push_back(read_text(entry.path()));
        std::ranges::sort(seen);
        return allow;
      };

      const auto failed = atomic_file_replace(scratch.path() / "link.md", "new", 0644, check);

      // The check is asked once and gets the file at the link's end, not link.md.
      EXPECT_EQ(asked, std::vector{file}) << c.name;
      EXPECT_EQ(seen, c.seen) << c.name;
      // A refused new file leaves the folder empty; in the other cases note.md is alone in it.
      EXPECT_EQ(names_in(folder),
                c.old_text || allow ? std::vector<std::string>{"note.md"} : std::vector<std::string>{})
          << c.name;
      if (allow) {
        EXPECT_EQ(outcome_of(failed), "done") << c.name;
        EXPECT_EQ(read_text(file), "new") << c.name;
        continue;
      }
      ASSERT_TRUE(failed) << c.name;
      EXPECT_EQ(failed->step, ReplaceStep::precondition) << c.name;
      EXPECT_EQ(failed->file, file) << c.name;
      // Can catch a file rewritten with its old text, which the comparison of texts below would
      // miss.
      EXPECT_EQ(mtime_of(file), mtime_before) << c.name;
      EXPECT_EQ(c.old_text ? read_text(file) : "none", c.old_text.value_or("none")) << c.name;
    }
  }
}

TEST(AtomicFileReplace, TheFilesOwnPermissionsBindAsForAPlainWrite) {
  const UnprivilegedUser user;
  struct Case {
    std::string name;
    mode_t folder_mode;
    mode_t file_mode;
    bool second_link;
    std::string outcome;
    bool in_place;  // the same file takes the text, rather than a new one renamed over it
  };
  // The refused rows have in_place set because a file left alone keeps its inode. In the second
  // row the folder would allow a rename, but the file's own mode has to refuse it.
  const std::vector<Case> cases{
      {"a writable file in a writable folder is replaced whole", 0755, 0640, false, "done", false},
      {"a file the user may not write is refused", 0755, 0444, false, refused(ReplaceStep::open, EACCES), true},
      {"a read-only file in a closed folder is refused", 0555, 0444, false, refused(ReplaceStep::open, EACCES), true},
      {"a file in a folder that takes no new entries is written in place", 0555, 0644, false, "done", true},
      {"a file with a second hard link is written in place", 0755, 0644, true, "done", true},
  };
  for (const auto& c : cases) {
    const ScratchFolder scratch;
    // mkdtemp makes the scratch folder with mode 0700, which would keep another user from reaching
    // notes.
    fs::permissions(scratch.path(), fs::perms(0755));
    const auto folder = scratch.path() / "notes";
    const auto file = folder / "note.md";
    write_text(file, "old");
    if (c.second_link) fs::create_hard_link(file, scratch.path() / "linked.md");
    ASSERT_EQ(::chown(folder.c_str(), user.uid(), user.gid()), 0);
    ASSERT_EQ(::chown(file.c_str(), user.uid(), user.gid()), 0);
    fs::permissions(file, fs::perms(c.file_mode));
    fs::permissions(folder, fs::perms(c.folder_mode));
    const ino_t before = inode_of(file);

    const auto outcome = user.run([&file] { return outcome_of(atomic_file_replace(file, "new")); });

    fs::permissions(folder, fs::perms(0755));  // so the scratch folder can be removed
    EXPECT_EQ(outcome, c.outcome) << c.name;
    const bool written = c.outcome == "done";
    EXPECT_EQ(read_text(file), written ? "new" : "old") << c.name;
    EXPECT_EQ(inode_of(file) == before, c.in_place) << c.name;
    EXPECT_EQ(permissions_of(file), fs::perms(c.file_mode)) << c.name;
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"note.md"}) << c.name;
    // A rename would have left the second name on the old text.
    if (c.second_link) {
      EXPECT_EQ(read_text(scratch.path() / "linked.md"), "new") << c.name;
    }
  }
}

TEST(AtomicFileReplace, KeepsTheOwnerAndGroupOrWritesInPlace) {
  if (!UnprivilegedUser::switches()) GTEST_SKIP() << "only root can give a file to another user";
  const UnprivilegedUser nobody;
  struct Case {
    std::string name;
    uid_t owner;
    gid_t group;
    bool as_nobody;
    bool in_place;
  };
  const std::vector<Case> cases{
      {"root replaces another user's file, which stays that user's", nobody.uid(), nobody.gid(), false, false},
      {"a user may not give the new file to root: the old one is written in place", 0, 0, true, true},
  };
  for (const auto& c : cases) {
    const ScratchFolder scratch;
    // Open to all, as is the file below, so that in the second row ownership alone forces the
    // write in place.
    fs::permissions(scratch.path(), fs::perms(0777));
    const auto file = scratch.path() / "note.md";
    write_text(file, "old");
    ASSERT_EQ(::chown(file.c_str(), c.owner, c.group), 0);
    fs::permissions(file, fs::perms(0666));
    const ino_t before = inode_of(file);

    const auto replace = [&file] { return outcome_of(atomic_file_replace(file, "new")); };
    // Root may give its new file to the old file's owner, so the first row ends with another
    // inode.
    const auto outcome = c.as_nobody ? nobody.run(replace) : replace();

    EXPECT_EQ(outcome, "done") << c.name;
    EXPECT_EQ(read_text(file), "new") << c.name;
    EXPECT_EQ(inode_of(file) == before, c.in_place) << c.name;
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, c.owner) << c.name;
    EXPECT_EQ(status.st_gid, c.group) << c.name;
    EXPECT_EQ(permissions_of(file), fs::perms(0666)) << c.name;
    EXPECT_EQ(names_in(scratch.path()), std::vector<std::string>{"note.md"}) << c.name;
  }
}

}  // namespace
}  // namespace velumark
