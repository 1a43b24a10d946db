/*
 * Calls the fs.list_notes operation on real scratch folders, decodes its binary reply and compares
 * the result with what fs.stat and fs.read_dir say of the same paths. In the fixture, listed()
 * calls, decodes and sorts, while stated() builds an expected entry through fs.stat. Times and
 * versions come from the disk, so stated() has to run after the files are written. The last test
 * checks utf16_length alone, without a folder.
 */
#include "host/fs/list_notes.hpp"

#include <gtest/gtest.h>
#include <utime.h>

#include <cmath>
#include <cstring>
#include <optional>

#include "host/fs/fs_test_support.hpp"
#include "host/fs/note_listing.hpp"

namespace velumark {
namespace {

namespace fs = std::filesystem;
using fs_test::FsFixture;
using fs_test::json_of;

// One decoded entry. An empty `mtime` stands for a NaN in the reply, which means the time was not
// told.
struct Listed {
  std::string name;
  std::optional<std::int64_t> mtime;
  std::string version;

  bool operator==(const Listed&) const = default;
};

// GoogleTest uses this to print entries when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Listed& listed) {
  return out << '"' << listed.name << "\" " << (listed.mtime ? std::to_string(*listed.mtime) : "untold") << " \""
             << listed.version << '"';
}

template <typename T>
T read_at(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  // Copying the bytes avoids a misaligned read, as `offset` need not suit T. The caller must keep
  // offset + sizeof(T) within the buffer.
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

// Takes `units` UTF-16 code units of UTF-8 text from `at`, as the page cuts its decoded string.
std::string take_units(const std::string& text, std::size_t& at, std::uint32_t units) {
  const std::size_t start = at;
  while (units > 0) {
    // at() throws when a length runs past the text, so a wrong length fails the test instead of
    // reading beyond the end.
    const auto byte = static_cast<unsigned char>(text.at(at));
    // The first byte tells the length of the sequence: 0xC3 starts two bytes, 0xE2 three and 0xF0
    // four. A four-byte character is a surrogate pair in UTF-16 and so uses up two units.
    const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    units -= length == 4 ? 2 : 1;
    at += length;
  }
  return text.substr(start, at - start);
}

// The reply read back as the page reads it, every length checked against the whole.
std::vector<Listed> decoded(const std::vector<std::uint8_t>& bytes) {
  // The layout is two 4-byte numbers, a double per note, a pair of 4-byte lengths per note, then
  // the text. With two notes the times start at byte 8, the lengths at 24 and the text at 40.
  const auto count = read_at<std::uint32_t>(bytes, 0);
  const auto text_bytes = read_at<std::uint32_t>(bytes, 4);
  EXPECT_EQ(bytes.size(), 8 + count * 16 + text_bytes);
  const std::size_t lengths = 8 + count * 8;
  const std::string text(bytes.end() - text_bytes, bytes.end());
  std::vector<Listed> notes;
  std::size_t at = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto time = read_at<double>(bytes, 8 + i * 8);
    Listed listed;
    // The text holds each note's name followed directly by its version, and `at` moves on with
    // each call, so these two must stay in this order.
    listed.name = take_units(text, at, read_at<std::uint32_t>(bytes, lengths + i * 8));
    listed.version = take_units(text, at, read_at<std::uint32_t>(bytes, lengths + i * 8 + 4));
    if (!std::isnan(time)) listed.mtime = static_cast<std::int64_t>(time);
    notes.push_back(std::move(listed));
  }
  // Text left over would mean that the lengths add up to less than was sent.
  EXPECT_EQ(at, text.size());
  return notes;
}

// Each test gets a new fixture object and with it a scratch folder of its own. The notes folder is
// not created here; the tests do that themselves.
class ListNotesTest : public FsFixture, public testing::Test {
 protected:
  [[nodiscard]] fs::path notes() const { return home() / "notes"; }

  // What `stat` tells of the note, as the listing must tell it.
  [[nodiscard]] Listed stated(const std::string& name) const {
    // The reply is unwrapped without a check, so this is only for files that fs.stat accepts.
    const auto status = json_of(call("fs.stat", {{"path", (notes() / name).native()}}).value());
    return {name, status["mtime"].get<std::int64_t>(), status["version"].get<std::string>()};
  }

  [[nodiscard]] std::vector<Listed> listed() const {
    const auto reply = call("fs.list_notes", {{"path", notes().native()}});
    EXPECT_TRUE(reply.ok()) << reply.error();
    // EXPECT_TRUE lets the function go on, and ASSERT_TRUE cannot be used where a value is
    // returned, so a failed call has to leave here before value().
    if (!reply.ok()) return {};
    EXPECT_EQ(reply.value().content_type, "application/octet-stream");
    auto notes = decoded(reply.value().body);
    // The system yields entries in no set order. Sorting by name makes the result comparable,
    // provided the expected lists are in name order too.
    std::sort(notes.begin(), notes.end(), [](const Listed& a, const Listed& b) { return a.name < b.name; });
    return notes;
  }
};

TEST_F(ListNotesTest, ListsTheRegularMarkdownFilesWithWhatStatTellsOfThem) {
  struct Case {
    std::string what;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    std::vector<std::string> links;
    std::vector<std::string> listed;
  };
  const std::vector<Case> cases{
      {"an empty folder", {}, {}, {}, {}},
      {"names with characters of two, three and four bytes",
       {"2024-05-01 Café ☕.md", "2024-05-02 𝄞 clef.md"},
       {},
       {},
       {"2024-05-01 Café ☕.md", "2024-05-02 𝄞 clef.md"}},
      // The page decides what a note is; the host lists every "*.md" file, as the JSON listing let through.
      {"files that are not notes",
       {"a.txt", "b.MD", "c.md.bak", "notes.md", ".velumark-0123456789abcdef.tmp"},
       {},
       {},
       {"notes.md"}},
      {"sub-folders and links left out", {"2024-05-01 A.md"}, {"d.md"}, {"e.md"}, {"2024-05-01 A.md"}},
      // Such a name can be neither shown nor sent back as a path, so it is left out as the JSON listing left it.
      {"a name that is not UTF-8",
       {"2024-05-01 \xff\xfe.md", "2024-05-01 \xc3.md", "2024-05-01 A.md"},
       {},
       {},
       {"2024-05-01 A.md"}},
  };
  for (const auto& c : cases) {
    // All cases share one folder, so it is emptied before each of them.
    fs::remove_all(notes());
    fs::create_directories(notes());
    for (const auto& name : c.files) write_text(notes() / name, "text of " + name);
    for (const auto& name : c.folders) fs::create_directories(notes() / name);
    // Links point at the case's first file, so a case with links needs at least one file. The
    // target is a regular note, so a listing that followed links would show the link as well.
    for (const auto& name : c.links) fs::create_symlink(notes() / c.files.front(), notes() / name);
    std::vector<Listed> expected;
    for (const auto& name : c.listed) expected.push_back(stated(name));
    EXPECT_EQ(listed(), expected) << c.what;
  }
}

TEST_F(ListNotesTest, TellsNoTimeOfANoteThatStatRefuses) {
  fs::create_directories(notes());
  write_text(notes() / ".2024-05-01 Hidden.md", "hidden");
  write_text(notes() / "2024-05-01 Shown.md", "shown");
  EXPECT_EQ(listed(),
            (std::vector<Listed>{{".2024-05-01 Hidden.md", std::nullopt, ""}, stated("2024-05-01 Shown.md")}));
}

TEST_F(ListNotesTest, RemovesWhatACrashedSaveLeftAsItReadsTheFolder) {
  fs::create_directories(notes());
  write_text(notes() / "2024-05-01 A.md", "a");
  write_text(notes() / ".velumark-0123456789abcdef.tmp", "left by a crash");
  write_text(notes() / ".velumark-fedcba9876543210.tmp", "a save under way");
  // Only one temporary is given an old time; the other keeps that of its recent write, so age is
  // what tells them apart.
  const utimbuf long_ago{.actime = 1'000'000'000, .modtime = 1'000'000'000};
  ASSERT_EQ(::utime((notes() / ".velumark-0123456789abcdef.tmp").c_str(), &long_ago), 0);
  // The listing itself does the removing, so the checks for existence must come after it.
  EXPECT_EQ(listed(), std::vector<Listed>{stated("2024-05-01 A.md")});
  EXPECT_FALSE(fs::exists(notes() / ".velumark-0123456789abcdef.tmp"));
  EXPECT_TRUE(fs::exists(notes() / ".velumark-fedcba9876543210.tmp"));
}

TEST_F(ListNotesTest, IsRefusedWhereReadDirIs) {
  fs::create_directories(notes());
  write_text(notes() / "2024-05-01 A.md", "a");
  write_text(outside() / "2024-05-01 X.md", "x");
  fs::create_symlink(outside(), notes() / "out");
  // In turn: a folder outside the scope, a link inside that leads there, a file in place of a
  // folder, and a path that does not exist. Both operations must give the same error text for
  // each.
  for (const auto& folder : {outside(), notes() / "out", notes() / "2024-05-01 A.md", notes() / "missing"}) {
    const auto json_listing = call("fs.read_dir", {{"path", folder.native()}});
    const auto listing = call("fs.list_notes", {{"path", folder.native()}});
    ASSERT_FALSE(listing.ok()) << folder;
    EXPECT_EQ(listing.error(), json_listing.error()) << folder;
  }
}

TEST(NoteListing, CountsUtf16UnitsAsThePageCutsItsString) {
  // Units are neither bytes nor characters: "é☕" is five bytes but two units, and the clef is one
  // character but two units.
  EXPECT_EQ(utf16_length(""), 0u);
  EXPECT_EQ(utf16_length("a.md"), 4u);
  EXPECT_EQ(utf16_length("é☕"), 2u);
  EXPECT_EQ(utf16_length("𝄞"), 2u);
}

}  // namespace
}  // namespace velumark
