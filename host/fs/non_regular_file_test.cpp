/*
 * Checks that text reads and writes aimed at a FIFO, directly or through a symbolic link, come
 * back with an error instead of blocking. The fixture puts the FIFO and a link to it in the notes
 * folder; each such request then runs in a bounded child, and its outcome is compared as text. The
 * status request comes last and runs in the test's own process.
 */
#include <gtest/gtest.h>

#include "host/common/bounded_child_test_support.hpp"
#include "host/fs/fs_test_support.hpp"

namespace velumark {
namespace {

namespace fs = std::filesystem;
using fs_test::FsFixture;

class NonRegularFileTest : public FsFixture, public testing::Test {
 protected:
  NonRegularFileTest() {
    fs::create_directories(notes());
    make_fifo(fifo());
    fs::create_symlink(fifo(), notes() / "link.md");
  }

  [[nodiscard]] fs::path notes() const { return home() / "notes"; }
  [[nodiscard]] fs::path fifo() const { return notes() / "pipe.md"; }

  // Nobody opens the FIFO's other end: a request that waits for it is ended in its child.
  std::string outcome_of(const HostRequest& request) const {
    return run_bounded(
        [&] {
          const auto outcome = run(request);
          return outcome.ok() ? std::string("done") : outcome.error();
        },
        {.seconds = 10});
  }
};

TEST_F(NonRegularFileTest, AFifoIsRefusedByReadsAndWritesInsteadOfWaitedOn) {
  // The message names the path as it was asked for, so the link cases expect the link's own path,
  // not that of the FIFO behind it.
  const auto refused = [](const fs::path& path) {
    return "failed to open file at path: " + path.native() + " with error: not a regular file";
  };
  struct Case {
    std::string name;
    HostRequest request;
    std::string outcome;
  };
  const std::vector<Case> cases{
      {"read", fs_test::json_request("fs.read_text_file", {{"path", fifo().native()}}), refused(fifo())},
      {"read through a link", fs_test::json_request("fs.read_text_file", {{"path", (notes() / "link.md").native()}}),
       refused(notes() / "link.md")},
      {"write", fs_test::write_request(fifo(), "text"), refused(fifo())},
      {"write through a link", fs_test::write_request(notes() / "link.md", "text"), refused(notes() / "link.md")},
      {"append", fs_test::write_request(fifo(), "text", R"({"append": true})"), refused(fifo())},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome_of(c.request), c.outcome) << c.name;
    // The error text alone would not show a write that had replaced the FIFO with a regular file.
    EXPECT_TRUE(fifo_at(fifo())) << c.name;
  }
  const auto status = call("fs.stat", {{"path", fifo().native()}});
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(fs_test::json_of(status.value())["isFile"], false);
}

}  // namespace
}  // namespace velumark
