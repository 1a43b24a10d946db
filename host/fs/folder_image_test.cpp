/*
 * Reads pictures through `fs.read_image_file` from a real folder tree, and checks the type
 * detection on bare byte strings. The fixture lays out pictures, links, a pipe and files around
 * the size limit; each case names one file and compares the media type or the whole message. The
 * message tells which step refused: the scope check, the resolving of the name or the read.
 */
#include "host/fs/folder_image.hpp"

#include <gtest/gtest.h>

#include "host/fs/fs_test_support.hpp"
#include "host/fs/image_type.hpp"

namespace velumark {
namespace {

namespace fs = std::filesystem;
using fs_test::FsFixture;

// The length is given because the literal holds NUL bytes: built from the pointer alone, the
// string would end after the eight signature bytes instead of holding all 16.
const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

class FolderImageTest : public FsFixture, public testing::Test {
 protected:
  FolderImageTest() {
    write_text(notes() / "diagram.png", png);
    write_text(notes() / "attachments" / "a b.png", png);
    write_text(notes() / ".hidden" / "h.png", png);
    write_text(notes() / "notes.png", "just text, named like a picture");
    write_text(home() / "beside.png", png);
    write_text(outside() / "secret.png", png);
    // Two ways out: a link as the last name and a link as a folder on the way. Both targets exist,
    // so only where they lead can refuse them.
    fs::create_symlink(outside() / "secret.png", notes() / "out.png");
    fs::create_symlink(outside(), notes() / "out-folder");
    fs::create_symlink(notes() / "diagram.png", notes() / "attachments" / "in.png");
    // A plain blocking open of a pipe without a writer waits, so a reader that opened it that way
    // would hang the test instead of failing it.
    make_fifo(notes() / "pipe.png");
    write_text(notes() / "huge.png", png);
    // Growing the file keeps the PNG signature at its start, so size is the only ground for
    // refusal: 20971521 bytes is one past the limit, while `largest.png` at 20971520 is still
    // read.
    fs::resize_file(notes() / "huge.png", max_image_bytes + 1);
    write_text(notes() / "largest.png", png);
    fs::resize_file(notes() / "largest.png", max_image_bytes);
  }

  [[nodiscard]] fs::path notes() const { return home() / "notes"; }

  // The media type read, or the failure's message.
  std::string outcome(const std::string& file) const {
    const auto read = call("fs.read_image_file", {{"path", notes().native()}, {"file", file}});
    return read.ok() ? read.value().content_type : read.error();
  }
};

TEST_F(FolderImageTest, ReadsOnlyPicturesThatReallyLieInTheNotesFolder) {
  const auto refused = [](const std::string& what, const std::string& why) {
    return "refused image " + what + ": " + why;
  };
  const std::string not_inside = "not a path inside the notes folder";
  const std::string leads_out = "it leads out of the notes folder";
  struct Case {
    std::string file;
    std::string outcome;
  };
  // Refusals made while resolving repeat the name as it was sent; those made while reading carry
  // the full path, because the reader is given only the resolved path.
  // `attachments/../diagram.png` would end inside the folder and is refused all the same, for its
  // `..` name.
  const std::vector<Case> cases{
      {"diagram.png", "image/png"},
      {"attachments/a b.png", "image/png"},
      {"attachments/in.png", "image/png"},
      {"largest.png", "image/png"},
      {"../beside.png", refused("../beside.png", not_inside)},
      {"attachments/../diagram.png", refused("attachments/../diagram.png", not_inside)},
      {"./diagram.png", refused("./diagram.png", not_inside)},
      {notes().native() + "/diagram.png", refused(notes().native() + "/diagram.png", not_inside)},
      {"", refused("", not_inside)},
      {"out.png", refused("out.png", leads_out)},
      {"out-folder/secret.png", refused("out-folder/secret.png", leads_out)},
      {"missing.png", refused("missing.png", "No such file or directory")},
      {"notes.png", refused((notes() / "notes.png").native(), "not an image")},
      {"huge.png", refused((notes() / "huge.png").native(), "larger than 20 MB")},
      {"pipe.png",
       "failed to open file at path: " + (notes() / "pipe.png").native() + " with error: not a regular file"},
      {"attachments",
       "failed to read file as text at path: " + (notes() / "attachments").native() + " with error: Is a directory"},
      // Inside the folder but not in the scope: hidden names are the user's own business.
      {".hidden/h.png", "forbidden path: " + (notes() / ".hidden" / "h.png").native()},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.file), c.outcome) << c.file;
}

TEST_F(FolderImageTest, RefusesAFolderOutsideTheScopeAndTellsTheVersionRead) {
  const auto outside_folder = call("fs.read_image_file", {{"path", outside().native()}, {"file", "secret.png"}});
  ASSERT_FALSE(outside_folder.ok());
  EXPECT_EQ(outside_folder.error(), "forbidden path: " + outside().native());
  const auto read = call("fs.read_image_file", {{"path", notes().native()}, {"file", "diagram.png"}});
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(fs_test::text_of(read.value().body), png);
  EXPECT_TRUE(fs_test::version_of(read.value()));
}

TEST(ImageType, IsToldByTheFirstBytesAlone) {
  using namespace std::string_literals;
  struct Case {
    std::string name;
    std::string bytes;
    std::optional<std::string_view> type;
  };
  // The `s` suffix keeps the NUL bytes inside a literal. The avif and mp4 literals are split
  // before `ftyp` because a hex escape takes every hex digit that follows: unsplit, the `f` would
  // be read as part of the number.
  const std::vector<Case> cases{
      {"png", png, "image/png"},
      {"jpeg", "\xff\xd8\xff\xe0"s, "image/jpeg"},
      {"gif", "GIF89a.."s, "image/gif"},
      {"webp", "RIFF\x10\0\0\0WEBPVP8 "s, "image/webp"},
      {"a wave file", "RIFF\x10\0\0\0WAVEfmt "s, std::nullopt},
      {"avif",
       "\0\0\0\x1c"
       "ftypavif"s,
       "image/avif"},
      {"mp4",
       "\0\0\0\x1c"
       "ftypisom"s,
       std::nullopt},
      {"bmp", "BM\x36\0"s, "image/bmp"},
      {"ico", "\0\0\1\0\1\0"s, "image/x-icon"},
      {"svg", "<svg xmlns='http://www.w3.org/2000/svg'/>"s, "image/svg+xml"},
      {"svg with a prolog",
       "\xef\xbb\xbf<?xml version='1.0'?>\n<!-- drawn by hand -->\n<!DOCTYPE "
       "svg>\n<svg>\n<script>alert(1)</script></svg>",
       "image/svg+xml"},
      {"svg with no end", "<svg"s, std::nullopt},
      {"html", "<!doctype html><html><svg></svg></html>"s, std::nullopt},
      {"an element named like svg", "<svgx>"s, std::nullopt},
      {"an unclosed comment", "<!-- <svg>"s, std::nullopt},
      {"text", "A note about <svg>"s, std::nullopt},
      {"empty", ""s, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(image_type(bytes), c.type) << c.name;
  }
}

}  // namespace
}  // namespace velumark
