/*
 * Calls dialog.open with a fake picker and checks both its answer and which files become readable
 * afterwards. The fixture's runtime scope links the two: open() passes it to the dialog service,
 * and readable() tries a real file read, so a grant shows by its effect. The picked folder lies
 * under outside(), where a read fails until a choice has opened it.
 */
#include "host/fs/dialog_service.hpp"

#include <gtest/gtest.h>

#include <climits>

#include "core/json_nesting_test_support.hpp"
#include "host/fs/fs_test_support.hpp"

namespace velumark {
namespace {

namespace fs = std::filesystem;
using fs_test::FsFixture;
using fs_test::json_request;
using nlohmann::json;

// Gives a fixed answer and records the options of each call, so a test can also prove that the
// picker was not asked at all.
class FakePicker : public FolderPicker {
 public:
  explicit FakePicker(std::optional<std::string> answer) : answer_(std::move(answer)) {}

  std::optional<std::string> choose_folder(const FolderPickerOptions& options) override {
    shown.push_back(options);
    return answer_;
  }

  std::vector<FolderPickerOptions> shown;

 private:
  std::optional<std::string> answer_;
};

class DialogServiceTest : public FsFixture, public testing::Test {
 protected:
  DialogServiceTest() {
    // One file directly in the folder and one a level down tell a plain grant from a recursive
    // one.
    write_text(picked() / "a.md", "a");
    write_text(picked() / "sub" / "b.md", "b");
  }

  [[nodiscard]] fs::path picked() const { return outside() / "picked"; }

  Result<HostReply> open(FakePicker& picker, const json& options) {
    // The service lasts for this call only, so whatever a choice opens must be kept in the runtime
    // scope for readable() to see it.
    const HostService service = dialog_service(picker, runtime());
    return service.operations.at("open")(json_request("dialog.open", {{"options", options}}), FileScope{});
  }

  bool readable(const fs::path& file) const { return call("fs.read_text_file", {{"path", file.native()}}).ok(); }

  const json folder_options = {{"directory", true}, {"multiple", false}, {"title", "Select Notes Folder"}};
};

TEST_F(DialogServiceTest, AChosenFolderIsAnsweredAndOpenedForThisRun) {
  FakePicker picker(picked().native());
  // Rules out that the file was readable all along, which would make the check after the choice
  // worthless.
  ASSERT_FALSE(readable(picked() / "a.md"));
  const auto outcome = open(picker, folder_options);
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(fs_test::json_of(outcome.value()), picked().native());
  ASSERT_EQ(picker.shown.size(), 1u);
  EXPECT_EQ(picker.shown[0].title, "Select Notes Folder");
  EXPECT_FALSE(picker.shown[0].default_path);
  EXPECT_TRUE(readable(picked() / "a.md"));
  EXPECT_FALSE(readable(picked() / "sub" / "b.md"));
}

TEST_F(DialogServiceTest, AChosenFolderThatIsALinkOpensTheFolderItLeadsTo) {
  const fs::path link = outside() / "link-to-picked";
  fs::create_directory_symlink(picked(), link);
  FakePicker picker(link.native());
  ASSERT_TRUE(open(picker, folder_options).ok());
  // The file is read by way of the link, while the grant must cover the folder behind it and
  // neither its subfolders nor its neighbours.
  EXPECT_TRUE(readable(link / "a.md"));
  EXPECT_FALSE(readable(link / "sub" / "b.md"));
  EXPECT_FALSE(readable(outside() / "elsewhere.md"));
}

TEST_F(DialogServiceTest, ARecursiveChoiceOpensTheWholeSubtree) {
  FakePicker picker(picked().native());
  json options = folder_options;
  options["recursive"] = true;
  options["defaultPath"] = home().native();
  ASSERT_TRUE(open(picker, options).ok());
  EXPECT_EQ(picker.shown.at(0).default_path, home().native());
  EXPECT_TRUE(readable(picked() / "sub" / "b.md"));
}

TEST_F(DialogServiceTest, CancellingAnswersNullAndOpensNothing) {
  FakePicker picker(std::nullopt);
  const auto outcome = open(picker, folder_options);
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_TRUE(fs_test::json_of(outcome.value()).is_null());
  EXPECT_FALSE(readable(picked() / "a.md"));
}

TEST_F(DialogServiceTest, RefusesWhatItCannotShowWithoutShowingAnything) {
  FakePicker picker(picked().native());
  struct Case {
    json options;
    std::string reason;
  };
  const std::string single = "only the choice of a single folder is offered (directory true, multiple false)";
  // The overlong defaultPath is one slash and 4095 letters, 4096 bytes in all, just one over the
  // limit. The 600 nested arrays pass the limit of 512 levels, and that error too is reported
  // under options.
  const std::vector<Case> cases{
      {json::object(), single},
      {{{"directory", true}, {"multiple", true}}, single},
      {{{"directory", true}, {"title", 5}}, "invalid type: number, expected a string at `title`"},
      {nullptr, "invalid type: null, expected a map"},
      {{{"directory", true}, {"defaultPath", "/" + std::string(PATH_MAX - 1, 'a')}},
       "path is too long: 4096 bytes, the system takes at most 4095 at `defaultPath`"},
      {{{"directory", true}, {"extra", json::parse(json_test::nested_arrays(600))}},
       "the request body nests arrays and objects deeper than 512 levels"},
  };
  for (const auto& c : cases) {
    const auto outcome = open(picker, c.options);
    ASSERT_FALSE(outcome.ok()) << c.options;
    EXPECT_EQ(outcome.error(), "invalid args `options` for command `dialog.open`: " + c.reason);
  }
  // One list serves all the cases, so a single refusal that came after the picker was shown would
  // leave an entry here.
  EXPECT_TRUE(picker.shown.empty());
}

TEST_F(DialogServiceTest, AFolderNameThatIsNotUtf8IsAnErrorAndOpensNothing) {
  // The byte 0xFF never occurs in UTF-8, yet Linux accepts it in a file name.
  fs::create_directories(outside() / "bad\xFF");
  FakePicker picker((outside() / "bad\xFF").native());
  const auto outcome = open(picker, folder_options);
  ASSERT_FALSE(outcome.ok());
  // Searching backwards from position 0 makes this a test of how the message starts; the path
  // after it is the converted text, not the original bytes.
  EXPECT_EQ(outcome.error().rfind("the chosen folder's path is not valid UTF-8: ", 0), 0u);
  // The scope is asked directly because JSON text must be UTF-8 and could not carry this path in a
  // read request.
  EXPECT_FALSE(runtime().allows((outside() / "bad\xFF").native()));
}

}  // namespace
}  // namespace velumark
