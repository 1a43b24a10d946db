/*
 * Calls the `fs` operations by name on a real folder tree and compares replies and error messages
 * word for word. The fixture makes a note, a subfolder with a note, a link to the first note and a
 * file outside the notes folder; tests add what they need beyond that. Requests go through `call`,
 * and `error_of` reduces one to its message. Only the malformed bodies are put into a request by
 * hand and given to `run`.
 */
#include "host/fs/fs_service.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/json_nesting_test_support.hpp"
#include "host/common/unprivileged_user_test_support.hpp"
#include "host/fs/fs_test_support.hpp"

namespace velumark {
namespace {

namespace fs = std::filesystem;
using fs_test::FsFixture;
using fs_test::json_of;
using nlohmann::json;

class FsServiceTest : public FsFixture, public testing::Test {
 protected:
  FsServiceTest() {
    // The five bytes of `alpha` are counted on below: `stat` reports size 5, and the read limits 3
    // and 5 fall inside the text and exactly at its end.
    write_text(notes() / "2024-05-01 A.md", "alpha");
    write_text(notes() / "sub" / "b.md", "beta");
    fs::create_symlink(notes() / "2024-05-01 A.md", notes() / "link.md");
    write_text(outside() / "x.md", "outside");
  }

  [[nodiscard]] fs::path notes() const { return home() / "notes"; }

  std::string error_of(const std::string& operation, const json& arguments) const {
    const auto outcome = call(operation, arguments);
    return outcome.ok() ? "(no error)" : outcome.error();
  }
};

TEST_F(FsServiceTest, ReadDirReportsEachEntryByItsOwnType) {
  // The byte 0xFF never occurs in UTF-8, and a JSON string must be UTF-8, so this entry cannot be
  // named in the reply. It is left out without failing the listing: four names on disk, three in
  // the answer.
  write_text(notes() / std::string("bad\xFF.md"), "skipped");
  const auto outcome = call("fs.read_dir", {{"path", notes().native()}});
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  std::map<std::string, json> by_name;
  for (const auto& entry : json_of(outcome.value())) by_name[entry["name"]] = entry;
  ASSERT_EQ(by_name.size(), 3u);
  const json file_status = json_of(call("fs.stat", {{"path", (notes() / "2024-05-01 A.md").native()}}).value());
  EXPECT_EQ(by_name["2024-05-01 A.md"], json({{"name", "2024-05-01 A.md"},
                                              {"isDirectory", false},
                                              {"isFile", true},
                                              {"isSymlink", false},
                                              {"mtime", file_status["mtime"]},
                                              {"version", file_status["version"]}}));
  EXPECT_EQ(by_name["sub"], json({{"name", "sub"},
                                  {"isDirectory", true},
                                  {"isFile", false},
                                  {"isSymlink", false},
                                  {"mtime", nullptr},
                                  {"version", nullptr}}));
  // The link is described as itself, not as the note it points to, so only `isSymlink` is true and
  // no time or version is given.
  EXPECT_EQ(by_name["link.md"], json({{"name", "link.md"},
                                      {"isDirectory", false},
                                      {"isFile", false},
                                      {"isSymlink", true},
                                      {"mtime", nullptr},
                                      {"version", nullptr}}));
  // Key order is checked in the raw text, since `nlohmann::json` sorts the keys of an object it
  // parses. In sorted order `name` would come after `isDirectory`, so the first check fails for a
  // sorted reply.
  const std::string text = fs_test::text_of(outcome.value().body);
  EXPECT_LT(text.find("\"name\""), text.find("\"isDirectory\""));
  EXPECT_LT(text.find("\"isFile\""), text.find("\"isSymlink\""));
}

TEST_F(FsServiceTest, StatFollowsLinksAndGivesMillisecondTimes) {
  struct stat status {};
  // Asked of the note itself, while the operation below is given the link: equal inode numbers
  // show that the link was followed.
  ASSERT_EQ(::stat((notes() / "2024-05-01 A.md").c_str(), &status), 0);
  const auto outcome = call("fs.stat", {{"path", (notes() / "link.md").native()}});
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  const json result = json_of(outcome.value());
  EXPECT_TRUE(result["isFile"]);
  EXPECT_FALSE(result["isDirectory"]);
  EXPECT_FALSE(result["isSymlink"]);
  EXPECT_EQ(result["size"], 5);
  // Whole milliseconds, cut and not rounded: 12 s and 345,678,901 ns give 12000 + 345 = 12345.
  EXPECT_EQ(result["mtime"], status.st_mtim.tv_sec * 1000 + status.st_mtim.tv_nsec / 1'000'000);
  EXPECT_EQ(result["atime"], status.st_atim.tv_sec * 1000 + status.st_atim.tv_nsec / 1'000'000);
  EXPECT_TRUE(result["birthtime"].is_null() || result["birthtime"].is_number_integer());
  EXPECT_FALSE(result["readonly"]);
  EXPECT_TRUE(result["fileAttributes"].is_null());
  EXPECT_EQ(result["ino"], status.st_ino);
  EXPECT_EQ(result["mode"], status.st_mode);
  EXPECT_EQ(result["nlink"], status.st_nlink);
  EXPECT_EQ(result["dev"], status.st_dev);
  const std::vector<std::string> order{
      "isFile", "isDirectory", "isSymlink", "size",  "mtime", "atime", "birthtime", "readonly", "fileAttributes",
      "dev",    "ino",         "mode",      "nlink", "uid",   "gid",   "rdev",      "blksize",  "blocks"};
  const std::string text = fs_test::text_of(outcome.value().body);
  // Comparing each name with the one before it covers the whole order. The quotes are part of the
  // search, so `dev` is not found inside `rdev`.
  for (std::size_t i = 1; i < order.size(); ++i) {
    EXPECT_LT(text.find('"' + order[i - 1] + '"'), text.find('"' + order[i] + '"')) << order[i];
  }
}

TEST_F(FsServiceTest, ReadTextFileAnswersTheBytesUnchanged) {
  // A byte order mark, a byte that is not UTF-8 and a CRLF: decoding the text or converting its
  // line ends would change at least one of them.
  const std::string bytes = "\xEF\xBB\xBFnot \xFF UTF-8\r\n";
  write_text(notes() / "raw.md", bytes);
  const auto outcome = call("fs.read_text_file", {{"path", (notes() / "raw.md").native()}});
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(fs_test::text_of(outcome.value().body), bytes);
  EXPECT_EQ(outcome.value().content_type, "application/octet-stream");
}

TEST_F(FsServiceTest, ReadStatAndListingTellOneVersion) {
  const fs::path note = notes() / "2024-05-01 A.md";
  const auto read = call("fs.read_text_file", {{"path", note.native()}});
  ASSERT_TRUE(read.ok()) << read.error();
  const auto version = fs_test::version_of(read.value());
  ASSERT_TRUE(version);
  // The read, `stat` on the note, `stat` through the link and the listing must agree, so that a
  // version taken from one of them can be compared with a version from another.
  EXPECT_EQ(json_of(call("fs.stat", {{"path", note.native()}}).value())["version"], *version);
  EXPECT_EQ(json_of(call("fs.stat", {{"path", (notes() / "link.md").native()}}).value())["version"], *version);
  EXPECT_EQ(listed(notes(), note.filename())["version"], *version);
  // `stat` gives a folder a version too, although a listing shows null for its subfolders.
  EXPECT_TRUE(json_of(call("fs.stat", {{"path", notes().native()}}).value())["version"].is_string());
}

TEST_F(FsServiceTest, RemoveNamingAVersionTakesOnlyThatVersion) {
  struct Case {
    std::string name;
    std::string remove;  // the path removed; the note is "note.md", reached directly or through a link
    std::string expect;  // "read": the version the page read
    bool removed;
  };
  // A version that differs and `absent` are both refused while the note exists. For the link, the
  // version expected is that of the note it points to, yet what goes is the link.
  const std::vector<Case> cases{
      {"the version read", "note.md", "read", true},
      {"the version read, the link removed", "to-note.md", "read", true},
      {"another version", "note.md", "1.5.1", false},
      {"no file expected", "note.md", "absent", false},
  };
  for (const auto& c : cases) {
    // Each round starts with a fresh note and link, since the round before may have removed
    // either. The version is then asked anew, because rewriting the file may have changed it.
    write_text(notes() / "note.md", "mine");
    fs::remove(notes() / "to-note.md");
    fs::create_symlink("note.md", notes() / "to-note.md");
    const std::string version = json_of(call("fs.stat", {{"path", (notes() / "note.md").native()}}).value())["version"];
    const fs::path path = notes() / c.remove;

    const auto outcome =
        call("fs.remove", {{"path", path.native()}, {"expectVersion", c.expect == "read" ? version : c.expect}});

    EXPECT_EQ(outcome.ok() ? "removed" : outcome.error(),
              c.removed ? "removed" : "the file changed on disk since it was read: " + path.native())
        << c.name;
    // `symlink_status` looks at the path itself; a plain `exists` would follow `to-note.md` to the
    // note.
    EXPECT_EQ(fs::exists(fs::symlink_status(path)), !c.removed) << c.name;
  }
  EXPECT_TRUE(fs::exists(notes() / "note.md"));
}

TEST_F(FsServiceTest, ExistsFollowsLinksAndRefusesPathsOutsideTheScope) {
  write_text(home() / "target.md", "t");
  fs::create_symlink(home() / "target.md", notes() / "to-target.md");
  // Leaves a link whose target is gone; since `exists` follows links, it must answer false.
  fs::remove(home() / "target.md");
  struct Case {
    fs::path path;
    bool exists;
  };
  for (const auto& c : std::vector<Case>{{notes() / "2024-05-01 A.md", true},
                                         {notes(), true},
                                         {notes() / "missing.md", false},
                                         {notes() / "to-target.md", false}}) {
    const auto outcome = call("fs.exists", {{"path", c.path.native()}});
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(json_of(outcome.value()), c.exists) << c.path;
  }
  // An absent file outside the scope gets the scope error and not false, so the answer does not
  // say that it is absent.
  EXPECT_EQ(error_of("fs.exists", {{"path", (outside() / "missing.md").native()}}),
            "forbidden path: " + (outside() / "missing.md").native());
}

TEST_F(FsServiceTest, RemoveTakesFilesLinksAndDirectories) {
  write_text(notes() / "empty" / ".keep", "");
  fs::remove(notes() / "empty" / ".keep");
  // The link goes first, while its note still exists, so the next checks can tell that only the
  // link was taken.
  ASSERT_TRUE(call("fs.remove", {{"path", (notes() / "link.md").native()}}).ok());
  EXPECT_FALSE(fs::exists(fs::symlink_status(notes() / "link.md")));
  EXPECT_TRUE(fs::exists(notes() / "2024-05-01 A.md"));
  ASSERT_TRUE(call("fs.remove", {{"path", (notes() / "2024-05-01 A.md").native()}}).ok());
  EXPECT_FALSE(fs::exists(notes() / "2024-05-01 A.md"));
  ASSERT_TRUE(call("fs.remove", {{"path", (notes() / "empty").native()}}).ok());
  EXPECT_FALSE(fs::exists(notes() / "empty"));

  // Without recursion a folder is removed only when empty; the note in `sub` must survive the
  // refusal.
  EXPECT_EQ(error_of("fs.remove", {{"path", (notes() / "sub").native()}}),
            "failed to remove path: " + (notes() / "sub").native() + " with error: Directory not empty");
  EXPECT_TRUE(fs::exists(notes() / "sub" / "b.md"));
}

// A removal with everything below the path would go past the scope, which is checked for the path
// only: home with its hidden folders, a folder with a link out of the scope.
TEST_F(FsServiceTest, RecursiveRemovalIsRefusedAndRemovesNothing) {
  write_text(home() / ".ssh" / "id_ed25519", "key");
  // An empty folder is among the cases to show that the option itself is refused, whatever the
  // folder holds.
  write_text(notes() / "empty" / ".keep", "");
  fs::remove(notes() / "empty" / ".keep");
  fs::create_symlink(outside(), notes() / "sub" / "out");
  const std::string refused =
      "invalid args `options` for command `fs.remove`: "
      "recursive removal is not offered: remove what the folder holds one entry at a time";
  for (const auto& folder : {home(), notes(), notes() / "sub", notes() / "empty"}) {
    EXPECT_EQ(error_of("fs.remove", {{"path", folder.native()}, {"options", {{"recursive", true}}}}), refused)
        << folder;
  }
  EXPECT_EQ(read_text(home() / ".ssh" / "id_ed25519"), "key");
  EXPECT_TRUE(fs::exists(notes() / "sub" / "b.md"));
  EXPECT_TRUE(fs::exists(notes() / "empty"));
  EXPECT_EQ(read_text(outside() / "x.md"), "outside");
  EXPECT_TRUE(call("fs.remove", {{"path", (notes() / "empty").native()}, {"options", {{"recursive", false}}}}).ok());
  EXPECT_FALSE(fs::exists(notes() / "empty"));
}

TEST_F(FsServiceTest, FailuresNameThePathAndTheSystemError) {
  const std::string missing = (notes() / "missing.md").native();
  const std::string file = (notes() / "2024-05-01 A.md").native();
  const std::string outside_file = (outside() / "x.md").native();
  struct Case {
    std::string operation;
    std::string path;
    std::string error;
  };
  // The wording of a message tells the step that failed. A directory can be opened for reading and
  // fails only when it is read, hence `failed to read file as text`, while a missing file already
  // fails to open. A missing path given to `fs.remove` is reported by the look at its metadata,
  // before a removal is tried.
  const std::vector<Case> cases{
      {"fs.read_dir", missing,
       "failed to read directory at path: " + missing + " with error: No such file or directory"},
      {"fs.read_dir", file, "failed to read directory at path: " + file + " with error: Not a directory"},
      {"fs.stat", missing, "failed to get metadata of path: " + missing + " with error: No such file or directory"},
      {"fs.read_text_file", missing,
       "failed to open file at path: " + missing + " with error: No such file or directory"},
      {"fs.read_text_file", notes().native(),
       "failed to read file as text at path: " + notes().native() + " with error: Is a directory"},
      {"fs.remove", missing, "failed to get metadata of path: " + missing + " with error: No such file or directory"},
      {"fs.read_dir", outside().native(), "forbidden path: " + outside().native()},
      {"fs.stat", outside_file, "forbidden path: " + outside_file},
      {"fs.read_text_file", outside_file, "forbidden path: " + outside_file},
      {"fs.remove", outside_file, "forbidden path: " + outside_file},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.operation, {{"path", c.path}}), c.error) << c.operation;
  EXPECT_TRUE(fs::exists(outside() / "x.md"));
}

TEST_F(FsServiceTest, HiddenNoteIsListedButNotRead) {
  write_text(notes() / ".hidden.md", "h");
  const auto listing = call("fs.read_dir", {{"path", notes().native()}});
  ASSERT_TRUE(listing.ok()) << listing.error();
  // Without the flag the loop would pass just as well if the hidden note were not listed at all.
  bool listed = false;
  for (const auto& entry : json_of(listing.value())) {
    if (entry["name"] != ".hidden.md") continue;
    listed = true;
    EXPECT_EQ(entry["mtime"], nullptr) << "the listing must not tell what stat refuses";
    EXPECT_EQ(entry["version"], nullptr) << "the listing must not tell what stat refuses";
  }
  EXPECT_TRUE(listed);
  const std::string hidden = (notes() / ".hidden.md").native();
  EXPECT_EQ(error_of("fs.stat", {{"path", hidden}}), "forbidden path: " + hidden);
  EXPECT_EQ(error_of("fs.read_text_file", {{"path", hidden}}), "forbidden path: " + hidden);
}

TEST_F(FsServiceTest, PathsMayBeFileUrlsOrRelativeToABaseDirectory) {
  // `%20` stands for the space in the file name, so the read succeeds only if the URL is decoded.
  const std::string file_url = "file://" + (notes() / "2024-05-01%20A.md").native();
  auto outcome = call("fs.read_text_file", {{"path", file_url}});
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(fs_test::text_of(outcome.value().body), "alpha");

  outcome = call("fs.read_text_file", {{"path", "notes/2024-05-01 A.md"}, {"options", {{"baseDir", 21}}}});
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(fs_test::text_of(outcome.value().body), "alpha");

  EXPECT_EQ(error_of("fs.read_text_file", {{"path", "a.md"}, {"options", {{"baseDir", 6}}}}),
            "the base directory Document does not exist on this system");
  // The file named exists outside the scope, but the `..` is refused as a bad argument and no
  // scope error is given.
  EXPECT_EQ(error_of("fs.read_text_file", {{"path", "../outside/x.md"}, {"options", {{"baseDir", 21}}}}),
            "invalid args `path` for command `fs.read_text_file`: "
            "cannot traverse directory, rewrite the path without the use of `../`");
}

TEST_F(FsServiceTest, MalformedArgumentsGetTheArgumentError) {
  struct Case {
    std::string body;
    std::string error;
  };
  const std::string file = (notes() / "2024-05-01 A.md").native();
  // The rows go from the body as a whole to single fields. Those about `options` and
  // `expectVersion` carry a good `path`, so that the path cannot be what is refused. The last body
  // nests 600 arrays, past the 512 levels allowed; its error names `path` although the depth is at
  // fault.
  const std::vector<Case> cases{
      {"not json",
       "invalid args `path` for command `fs.stat`: the request body is not a JSON object of named arguments"},
      {"[]", "invalid args `path` for command `fs.stat`: the request body is not a JSON object of named arguments"},
      {"{}", "invalid args `path` for command `fs.stat`: missing required key path"},
      {R"({"path": 7})", "invalid args `path` for command `fs.stat`: invalid type: number, expected a path"},
      {R"({"path": "https://x/a.md"})", "invalid args `path` for command `fs.stat`: URL is not a valid path"},
      {R"({"path": "/a/../b"})",
       "invalid args `path` for command `fs.stat`: cannot traverse directory, rewrite the path without the use of "
       "`../`"},
      {R"({"path": ")" + file + R"(", "options": 3})",
       "invalid args `options` for command `fs.stat`: invalid type: number, expected a map"},
      {R"({"path": ")" + file + R"(", "options": {"baseDir": 99}})",
       "invalid args `options` for command `fs.stat`: invalid value: 99, expected a base directory code from 1 to 23 "
       "at "
       "`baseDir`"},
      {R"({"path": ")" + file + R"(", "options": {"baseDir": "Home"}})",
       "invalid args `options` for command `fs.stat`: invalid type: string, expected a base directory code at "
       "`baseDir`"},
      {R"({"path": ")" + file + R"(", "options": {"recursive": "yes"}})",
       "invalid args `options` for command `fs.stat`: invalid type: string, expected a boolean at `recursive`"},
      {R"({"path": ")" + file + R"(", "expectVersion": 5})",
       "invalid args `expectVersion` for command `fs.stat`: invalid type: number, expected a string at "
       "`expectVersion`"},
      {R"({"path": ")" + file + R"(", "extra": )" + json_test::nested_arrays(600) + "}",
       "invalid args `path` for command `fs.stat`: the request body nests arrays and objects deeper than 512 levels"},
  };
  for (const auto& c : cases) {
    // The text is put in as raw bytes, since a body built from a `json` value would be well
    // formed.
    auto request = fs_test::json_request("fs.stat", json::object());
    request.body.assign(c.body.begin(), c.body.end());
    const auto outcome = run(request);
    ASSERT_FALSE(outcome.ok()) << c.body;
    EXPECT_EQ(outcome.error(), c.error) << c.body;
  }
  // Null options are accepted, unlike the number 3 above.
  EXPECT_TRUE(call("fs.stat", {{"path", file}, {"options", nullptr}}).ok());
}

// The page opens a note read-only when the read says this user may not write it; nothing is said otherwise.
TEST_F(FsServiceTest, ReadSaysWhenThisUserMayNotWriteTheFile) {
  // Root may write a file whatever its mode bits say, so the read has to run as another user for
  // the bits to matter.
  const UnprivilegedUser user;
  const auto note = notes() / "2024-05-01 A.md";
  // That user needs the execute bit on each folder leading to the note; 0755 gives it to everyone.
  for (const auto& folder : {home().parent_path(), home(), notes()}) fs::permissions(folder, fs::perms(0755));
  // As the owner, the user is judged by the owner digit of the mode: 6 in 0644 allows writing, 4
  // in 0444 does not.
  ASSERT_EQ(::chown(note.c_str(), user.uid(), user.gid()), 0);
  for (const auto& [mode, said] :
       std::vector<std::pair<fs::perms, std::string>>{{fs::perms(0644), "(nothing)"}, {fs::perms(0444), "false"}}) {
    fs::permissions(note, mode);
    const auto answer = user.run([this, &note] {
      const auto read = call("fs.read_text_file", {{"path", note.native()}});
      if (!read.ok()) return read.error();
      for (const auto& [name, value] : read.value().headers) {
        if (name == "X-Velumark-Writable") return value;
      }
      return std::string("(nothing)");
    });
    EXPECT_EQ(answer, said) << static_cast<unsigned>(mode);
  }
}

// A note too large for the page is read only up to a limit, and the reply says how large the whole file is.
TEST_F(FsServiceTest, ReadStopsAtItsLimitAndSaysTheWholeSize) {
  const auto header_of = [](const HostReply& reply) {
    for (const auto& [name, value] : reply.headers) {
      if (name == "X-Velumark-Size") return value;
    }
    return std::string("(none)");
  };
  struct Case {
    json max_bytes;
    std::string bytes;
    std::string size;
  };
  // The note has five bytes. A limit of 3 cuts it, so the size is told; 5 is just enough, so
  // nothing is cut and no size is sent. Null still reads the whole note, while 0 is a real limit
  // that returns no bytes yet tells the size.
  for (const auto& c :
       std::vector<Case>{{3, "alp", "5"}, {5, "alpha", "(none)"}, {nullptr, "alpha", "(none)"}, {0, "", "5"}}) {
    const auto read =
        call("fs.read_text_file", {{"path", (notes() / "2024-05-01 A.md").native()}, {"maxBytes", c.max_bytes}});
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(std::string(read.value().body.begin(), read.value().body.end()), c.bytes) << c.max_bytes;
    EXPECT_EQ(header_of(read.value()), c.size) << c.max_bytes;
  }
  // A negative count is refused as an argument and is not taken to mean no limit.
  EXPECT_EQ(
      error_of("fs.read_text_file", {{"path", (notes() / "2024-05-01 A.md").native()}, {"maxBytes", -1}}),
      "invalid args `maxBytes` for command `fs.read_text_file`: invalid type: number, expected a count of bytes at "
      "`maxBytes`");
}

}  // namespace
}  // namespace velumark
