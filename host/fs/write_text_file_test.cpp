/*
 * Drives the write command through whole requests and compares the reply or exact error text, the
 * bytes on disk and, where a temporary file could be left over, the names in the folder. The
 * fixture gives a home inside the scope and a folder outside it, and the constructor adds the
 * notes folder that the tests write to. The version tests follow a page's own order: read the
 * note, put the version it got into the options, write, and use the version answered for the next
 * save.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/json_nesting_test_support.hpp"
#include "host/common/file_size_limit_test_support.hpp"
#include "host/common/unprivileged_user_test_support.hpp"
#include "host/fs/file_version.hpp"
#include "host/fs/fs_test_support.hpp"

namespace velumark {
namespace {

namespace fs = std::filesystem;
using fs_test::FsFixture;
using fs_test::uri_component;
using fs_test::write_request;

// The options with "{read}" put as the version the page read.
std::string naming(std::string options, const std::string& read) {
  // Options without the mark come back unchanged, so cases with a fixed version can share a loop
  // with the others; 6 is the length of "{read}".
  if (const auto at = options.find("{read}"); at != std::string::npos) options.replace(at, 6, read);
  return options;
}

class WriteTextFileTest : public FsFixture, public testing::Test {
 protected:
  WriteTextFileTest() { fs::create_directories(home() / "notes"); }

  // The spaces, the accent and the ampersand make this name depend on the path header being
  // encoded and decoded correctly.
  [[nodiscard]] fs::path note() const { return home() / "notes" / "2024-05-01 Café & co.md"; }

  Result<HostReply> write(const fs::path& path, std::string_view text, std::optional<std::string> options = {}) {
    return run(write_request(path, text, std::move(options)));
  }

  [[nodiscard]] std::vector<std::string> names_in(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    // Sorted because directory iteration has no fixed order.
    std::ranges::sort(names);
    return names;
  }
};

TEST_F(WriteTextFileTest, CreatesReplacesAndEmptiesTheFile) {
  write_text(home() / "notes" / "other.md", "other");
  // Each text is shorter than the one before, so bytes left over from the old file would show.
  for (const std::string text : {"first text", "second", ""}) {
    const auto outcome = write(note(), text);
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(read_text(note()), text);
  }
  // Compares the whole listing, so a leftover temporary file would fail the test.
  EXPECT_EQ(names_in(home() / "notes"), (std::vector<std::string>{"2024-05-01 Café & co.md", "other.md"}));
}

TEST_F(WriteTextFileTest, KeepsThePermissionBitsOfTheFileItReplaces) {
  // Bits the file-creation mask would clear: the replaced file must keep them all the same.
  const mode_t previous_mask = ::umask(022);
  write_text(note(), "old");
  // Set after the file is created, because creation under a mask of 022 cannot give 0666.
  fs::permissions(note(), fs::perms(0666));
  const bool replaced = write(note(), "new").ok();
  const fs::path fresh = home() / "notes" / "fresh.md";
  // 438 is 0666 in decimal, as JSON has no octal numbers. The mask does apply to a new file, and
  // 0666 without 022 is 0644.
  const bool created = write(fresh, "x", R"({"mode": 438})").ok();
  ::umask(previous_mask);

  // Asserted only now that the mask is restored: a failed ASSERT returns from the test at once and
  // would leave the changed mask to the tests after it.
  ASSERT_TRUE(replaced);
  EXPECT_EQ(fs::status(note()).permissions(), fs::perms(0666));
  ASSERT_TRUE(created);
  EXPECT_EQ(fs::status(fresh).permissions(), fs::perms(0644));
}

TEST_F(WriteTextFileTest, WritesThroughALinkAndLeavesTheLinkInPlace) {
  write_text(home() / "store" / "real.md", "old");
  // The target is relative to the link's own folder, not to the working directory, so the write
  // has to resolve it from there.
  fs::create_symlink("../store/real.md", home() / "notes" / "linked.md");
  const auto outcome = write(home() / "notes" / "linked.md", "new");
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_TRUE(fs::is_symlink(home() / "notes" / "linked.md"));
  EXPECT_EQ(read_text(home() / "store" / "real.md"), "new");
  // The temporary file is made beside the real file, so this is the folder to check for leftovers.
  EXPECT_EQ(names_in(home() / "store"), std::vector<std::string>{"real.md"});
}

TEST_F(WriteTextFileTest, AFailedWriteLeavesTheOldTextWholeAndNoTemporaryFile) {
  const std::string old_text = "the old note, kept whole";
  write_text(note(), old_text);
  // The lambda ends the life of the size limit right after the write, so the checks below run
  // without it. With 1024 bytes allowed, the text of 65536 bytes cannot be written whole.
  const auto outcome = [this] {
    const FileSizeLimit limit(1024);
    return write(note(), std::string(64 * 1024, 'x'));
  }();

  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error(),
            "failed to write bytes to file at path: " + note().native() + " with error: File too large");
  EXPECT_EQ(read_text(note()), old_text);
  EXPECT_EQ(names_in(note().parent_path()), std::vector<std::string>{note().filename()});
}

TEST_F(WriteTextFileTest, FailuresNameThePathAndTheSystemError) {
  write_text(note(), "old");
  fs::create_directories(home() / "notes" / "folder.md");
  write_text(home() / "notes" / "folder.md" / "inside.md", "kept");
  const fs::path folder = home() / "notes" / "folder.md";
  const fs::path no_parent = home() / "missing" / "a.md";
  const fs::path under_file = note() / "a.md";
  // 300 + 3 = 303 bytes, more than the 255 that common file systems allow for one name.
  const fs::path too_long = home() / "notes" / (std::string(300, 'n') + ".md");
  struct Case {
    fs::path path;
    std::optional<std::string> options;
    std::string error;
  };
  const auto open_error = [](const fs::path& path, std::string_view reason) {
    return "failed to open file at path: " + path.native() + " with error: " + std::string(reason);
  };
  // The first four cases use the default options and fail on the path itself; the last two fail on
  // whether the file already exists.
  const std::vector<Case> cases{
      {folder, {}, open_error(folder, "Is a directory")},
      {no_parent, {}, open_error(no_parent, "No such file or directory")},
      {under_file, {}, open_error(under_file, "Not a directory")},
      {too_long, {}, open_error(too_long, "File name too long")},
      {note(), R"({"createNew": true})", open_error(note(), "File exists")},
      {home() / "notes" / "none.md", R"({"create": false})",
       open_error(home() / "notes" / "none.md", "No such file or directory")},
  };
  for (const auto& c : cases) {
    const auto outcome = write(c.path, "new", c.options);
    ASSERT_FALSE(outcome.ok()) << c.path;
    EXPECT_EQ(outcome.error(), c.error);
  }
  EXPECT_EQ(read_text(note()), "old");
  EXPECT_EQ(read_text(folder / "inside.md"), "kept");
  EXPECT_EQ(names_in(home() / "notes"), (std::vector<std::string>{"2024-05-01 Café & co.md", "folder.md"}));
}

TEST_F(WriteTextFileTest, TheNotesOwnPermissionsDecideAsForAPlainWrite) {
  // Root is not held back by permission bits, so the writes below run as a user who is.
  const UnprivilegedUser user;
  struct Case {
    std::string name;
    mode_t folder_mode;
    mode_t note_mode;
    std::string answer;
  };
  const auto refused = "failed to open file at path: " + note().native() + " with error: Permission denied";
  // In the second case the folder takes no temporary file but the note itself can be written, so
  // the save has to succeed without a rename.
  const std::vector<Case> cases{
      {"a read-only note is refused", 0755, 0444, refused},
      {"a note in a folder that takes no new entries is saved", 0555, 0644, "saved"},
  };
  for (const auto& c : cases) {
    // The other user must be able to pass through each of these folders to reach the note at all;
    // the mode under test is set on the last one further down.
    for (const auto& folder : {home().parent_path(), home(), note().parent_path()}) {
      fs::permissions(folder, fs::perms(0755));
    }
    write_text(note(), "old");
    ASSERT_EQ(::chown(note().c_str(), user.uid(), user.gid()), 0);
    ASSERT_EQ(::chown(note().parent_path().c_str(), user.uid(), user.gid()), 0);
    fs::permissions(note(), fs::perms(c.note_mode));
    fs::permissions(note().parent_path(), fs::perms(c.folder_mode));

    const auto answer = user.run([this] {
      const auto outcome = write(note(), "new");
      return outcome.ok() ? std::string("saved") : outcome.error();
    });

    fs::permissions(note().parent_path(), fs::perms(0755));
    EXPECT_EQ(answer, c.answer) << c.name;
    EXPECT_EQ(read_text(note()), c.answer == "saved" ? "new" : "old") << c.name;
    EXPECT_EQ(names_in(note().parent_path()), std::vector<std::string>{note().filename()}) << c.name;
    fs::permissions(note(), fs::perms(0644));
  }
}

TEST_F(WriteTextFileTest, AppendAndCreateNewKeepTheirPlainMeaning) {
  const fs::path log = home() / "notes" / "log.md";
  ASSERT_TRUE(write(log, "a", R"({"append": true})").ok());
  // The tab after the colon is the one control character that the header check lets through.
  ASSERT_TRUE(write(log, "b", "{\"append\":\ttrue}").ok());
  EXPECT_EQ(read_text(log), "ab");
  const fs::path created = home() / "notes" / "new.md";
  ASSERT_TRUE(write(created, "n", R"({"createNew": true, "mode": null})").ok());
  EXPECT_EQ(read_text(created), "n");
  // With create off, the existing file is opened and emptied in place, not replaced through a
  // temporary file.
  ASSERT_TRUE(write(created, "rewritten", R"({"create": false})").ok());
  EXPECT_EQ(read_text(created), "rewritten");
}

TEST_F(WriteTextFileTest, ABodyMayBeAJsonArrayOfBytes) {
  auto request = write_request(note(), "");
  request.headers["content-type"] = "application/json; charset=utf-8";
  // Only 104, 105 and 33 are integers from 0 to 255, and they spell "hi!"; the other five elements
  // are skipped.
  const std::string array = R"([104, 105, "x", 300, -1, 2.5, null, 33])";
  request.body.assign(array.begin(), array.end());
  ASSERT_TRUE(run(request).ok());
  EXPECT_EQ(read_text(note()), "hi!");

  // The 600 nested arrays are a JSON array too, but deeper than the parser's limit, so they get
  // the same answer as a body that is no array.
  for (const std::string& body :
       std::vector<std::string>{"{}", "\"text\"", "not json", json_test::nested_arrays(600)}) {
    request.body.assign(body.begin(), body.end());
    const auto outcome = run(request);
    ASSERT_FALSE(outcome.ok()) << body;
    EXPECT_EQ(outcome.error(), "unexpected invoke body");
  }
  EXPECT_EQ(read_text(note()), "hi!");
}

TEST_F(WriteTextFileTest, RefusesBadHeadersAndPathsOutsideTheScope) {
  write_text(outside() / "x.md", "outside");
  // A link inside home that leads out of it: a path through it looks in scope until the link is
  // resolved.
  fs::create_symlink(outside(), home() / "out");
  // Puts the header in as given, so a case can hold a badly encoded path or, with nullopt, no path
  // header at all.
  const auto with_path_header = [this](std::optional<std::string> header, std::optional<std::string> options = {}) {
    auto request = write_request(note(), "new", std::move(options));
    if (header) {
      request.headers["path"] = *header;
    } else {
      request.headers.erase("path");
    }
    return run(request);
  };
  struct Case {
    std::optional<std::string> path_header;
    std::optional<std::string> options;
    std::string error;
  };
  const std::string invalid_options = "invalid args `options` for command `fs.write_text_file`: ";
  // Rows with a bad path send no options and rows with bad options send a good path, so each
  // message has one cause. The last row nests 600 levels under a key that is not an option, which
  // shows that depth is checked for the whole header.
  const std::vector<Case> cases{
      {std::nullopt, {}, "missing file path"},
      {"%2Fhome%FF.md", {}, "path is not a valid UTF-8"},
      {uri_component("http://host/a.md"), {}, "URL is not a valid path"},
      {uri_component((home() / ".." / "x.md").native()),
       {},
       "cannot traverse directory, rewrite the path without the use of `../`"},
      {uri_component((outside() / "x.md").native()), {}, "forbidden path: " + (outside() / "x.md").native()},
      {uri_component((home() / "out" / "x.md").native()), {}, "forbidden path: " + (home() / "out" / "x.md").native()},
      {uri_component((home() / "out" / "new.md").native()),
       {},
       "forbidden path: " + (home() / "out" / "new.md").native()},
      {uri_component(note().native()), "{\"createNew\": tru", invalid_options + "the header is not a JSON object"},
      {uri_component(note().native()), R"({"createNew": "yes"})",
       invalid_options + "invalid type: string, expected a boolean at `createNew`"},
      {uri_component(note().native()), R"({"mode": 4096})",
       invalid_options + "invalid value: 4096, expected Unix permission bits from 0 to 4095 at `mode`"},
      {uri_component(note().native()), "{\"append\": true}\n",
       invalid_options + "the header holds characters other than visible ASCII and tabs"},
      {uri_component(note().native()), R"({"expectVersion": 5})",
       invalid_options + "invalid type: number, expected a string at `expectVersion`"},
      {uri_component(note().native()), R"({"append": true, "extra": )" + json_test::nested_arrays(600) + "}",
       invalid_options + "the header nests arrays and objects deeper than 512 levels"},
  };
  for (const auto& c : cases) {
    const auto outcome = with_path_header(c.path_header, c.options);
    ASSERT_FALSE(outcome.ok()) << c.error;
    EXPECT_EQ(outcome.error(), c.error);
  }
  EXPECT_EQ(read_text(outside() / "x.md"), "outside");
  EXPECT_FALSE(fs::exists(outside() / "new.md"));
  EXPECT_FALSE(fs::exists(note()));
}

TEST_F(WriteTextFileTest, AWriteOverAVersionThePageHasNotSeenIsRefusedAndTouchesNothing) {
  struct Case {
    std::string name;
    std::string options;  // "{read}" stands for the version the page read
  };
  // Both routes are covered: the first and last rows use the replacement, the two between write in
  // place. The last row says "absent" while a file is there, so it is refused without naming any
  // version.
  const std::vector<Case> cases{
      {"a replacement", R"({"expectVersion": "{read}"})"},
      {"an append", R"({"append": true, "expectVersion": "{read}"})"},
      {"a write in place", R"({"create": false, "expectVersion": "{read}"})"},
      {"a new file expected", R"({"expectVersion": "absent"})"},
  };
  for (const auto& c : cases) {
    write_text(note(), "as the page read it");
    const auto read = run(fs_test::json_request("fs.read_text_file", {{"path", note().native()}}));
    ASSERT_TRUE(read.ok()) << read.error();
    // Another program (a sync client) saves its newer text by rename, as such programs do.
    write_text(home() / "notes" / ".theirs", "their newer text");
    fs::rename(home() / "notes" / ".theirs", note());
    // Compared again after the refused write, which must leave the file's version as it was.
    const auto theirs = file_version_of(note());
    const auto outcome = write(note(), "ours", naming(c.options, fs_test::version_of(read.value()).value()));

    ASSERT_FALSE(outcome.ok()) << c.name;
    EXPECT_EQ(outcome.error(), "the file changed on disk since it was read: " + note().native()) << c.name;
    EXPECT_EQ(read_text(note()), "their newer text") << c.name;
    EXPECT_EQ(file_version_of(note()), theirs) << c.name;
    EXPECT_EQ(names_in(home() / "notes"), std::vector<std::string>{note().filename()}) << c.name;
  }
}

TEST_F(WriteTextFileTest, AWriteOverTheVersionReadLandsAndAnswersTheNewVersion) {
  // The link can be made before the note exists, since creating a link does not look at its
  // target.
  fs::create_symlink(note().filename(), home() / "notes" / "link.md");
  struct Case {
    std::string name;
    fs::path path;
    std::string options;  // "{read}" stands for the version the page read
    std::string text;     // what the note holds after the write
  };
  const std::vector<Case> cases{
      {"a replacement", note(), R"({"expectVersion": "{read}"})", "new"},
      {"a replacement through a link", home() / "notes" / "link.md", R"({"expectVersion": "{read}"})", "new"},
      {"an append", note(), R"({"append": true, "expectVersion": "{read}"})", "oldnew"},
      {"a write in place", note(), R"({"create": false, "expectVersion": "{read}"})", "new"},
  };
  for (const auto& c : cases) {
    // Written afresh for each row, because the row before left other text and another version.
    write_text(note(), "old");
    const auto read = run(fs_test::json_request("fs.read_text_file", {{"path", c.path.native()}}));
    ASSERT_TRUE(read.ok()) << read.error();
    const auto outcome = write(c.path, "new", naming(c.options, fs_test::version_of(read.value()).value()));

    ASSERT_TRUE(outcome.ok()) << c.name << ": " << outcome.error();
    EXPECT_EQ(read_text(note()), c.text) << c.name;
    const auto written = fs_test::version_of(outcome.value());
    ASSERT_TRUE(written) << c.name;
    // The version answered by the write must equal the one that fs.stat and the folder listing
    // give, so a page can compare versions from any of them.
    EXPECT_EQ(fs_test::json_of(call("fs.stat", {{"path", note().native()}}).value())["version"], *written) << c.name;
    EXPECT_EQ(listed(note().parent_path(), note().filename())["version"], *written) << c.name;
    // The page's next save names the version this one answered.
    EXPECT_TRUE(write(c.path, "next", R"({"expectVersion": ")" + *written + R"("})").ok()) << c.name;
    // The save above has changed the file, so the same version is now out of date and is refused.
    EXPECT_FALSE(write(c.path, "stale", R"({"expectVersion": ")" + *written + R"("})").ok()) << c.name;
    EXPECT_EQ(read_text(note()), "next") << c.name;
  }
}

TEST_F(WriteTextFileTest, WhereNoFileIsAnExpectedVersionStillCreatesIt) {
  // The first value expects no file and the second names a version; with no file there to lose,
  // both must let the write create it.
  for (const std::string expect : {"absent", "1714521600000000000.3.42"}) {
    fs::remove(note());
    const auto outcome = write(note(), "created", R"({"expectVersion": ")" + expect + R"("})");
    ASSERT_TRUE(outcome.ok()) << expect << ": " << outcome.error();
    EXPECT_EQ(read_text(note()), "created") << expect;
    EXPECT_EQ(fs_test::version_of(outcome.value()), file_version_of(note())) << expect;
  }
  // createNew takes the in-place route, which must answer the new file's version as well.
  const auto created_new = write(home() / "notes" / "fresh.md", "n", R"({"createNew": true})");
  ASSERT_TRUE(created_new.ok()) << created_new.error();
  EXPECT_EQ(fs_test::version_of(created_new.value()), file_version_of(home() / "notes" / "fresh.md"));
}

TEST_F(WriteTextFileTest, AFolderPickedOutsideHomeIsWritable) {
  fs::create_directories(outside() / "picked");
  runtime().allow(glob_escape((outside() / "picked").native()) + "/*");
  ASSERT_TRUE(write(outside() / "picked" / "a.md", "a").ok());
  EXPECT_EQ(read_text(outside() / "picked" / "a.md"), "a");
}

}  // namespace
}  // namespace velumark
