/*
 * Makes real starts over throwaway directories and checks what each came to. A non-null `first`
 * means this process runs the application, a null one with an empty problem means it handed over,
 * and a null one with text means it did neither. Each test keeps the first InstanceStart alive for
 * as long as the directory must count as taken, because the lock belongs to the instance inside
 * it.
 */
#include "shell/single_instance.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace velumark {
namespace {

using namespace std::chrono_literals;

class SingleInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velumark-instance-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(home_); }

  [[nodiscard]] std::string data_dir(const std::string& name = "app.velumark") const { return home_ + "/" + name; }

  std::string home_;
};

TEST_F(SingleInstance, ALaterStartOverTheSameFolderHandsOverAndOneOverAnotherRunsOnItsOwn) {
  const InstanceStart first = start_instance(data_dir());
  ASSERT_NE(first.first, nullptr);
  std::atomic<int> raised = 0;
  first.first->answer_later_starts([&raised] { ++raised; });

  const InstanceStart second = start_instance(data_dir());
  EXPECT_EQ(second.first, nullptr);
  EXPECT_EQ(second.problem, "");
  // Read without waiting, so the callback must have run by the time the second start returns.
  EXPECT_EQ(raised, 1);

  const InstanceStart elsewhere = start_instance(data_dir("other"));
  EXPECT_NE(elsewhere.first, nullptr);
  EXPECT_EQ(raised, 1);
}

TEST_F(SingleInstance, TheNextStartRunsOnceTheFirstEndedOrStoppedAnswering) {
  InstanceStart first = start_instance(data_dir());
  first.first->answer_later_starts([] {});
  first.first->stop_answering();
  // Still ending: the next start neither runs beside it nor hands over to it.
  const InstanceStart waiting = start_instance(data_dir(), 300ms);
  EXPECT_EQ(waiting.first, nullptr);
  EXPECT_NE(waiting.problem.find("does not answer"), std::string::npos) << waiting.problem;

  // Destroying the instance gives up its lock, which stop_answering alone did not.
  first.first.reset();
  EXPECT_NE(start_instance(data_dir()).first, nullptr);
}

TEST_F(SingleInstance, AFolderThatCannotHoldTheLockStillLetsTheApplicationStart) {
  // A regular file in the place of a parent directory makes creating the data directory fail, even
  // for root.
  std::ofstream(home_ + "/file") << "not a folder";
  const InstanceStart start = start_instance(home_ + "/file/app.velumark");
  EXPECT_NE(start.first, nullptr);
  EXPECT_EQ(start.problem, "");
}

TEST_F(SingleInstance, AKilledFirstInstanceLeavesNothingThatStopsTheNextStart) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const InstanceStart first = start_instance(data_dir());
    if (!first.first) _exit(1);
    first.first->answer_later_starts([] {});
    (void)!write(ready[1], "r", 1);
    // The child must not return from here, or it would go on through the rest of the test run as a
    // second process.
    for (;;) pause();
  }
  char byte = 0;
  // Waits until the child holds the lock and answers; otherwise the start below could take the
  // lock first.
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  EXPECT_EQ(start_instance(data_dir()).first, nullptr) << "the other process runs and answers";

  kill(child, SIGKILL);
  // kill only sends the signal. Waiting for the child makes sure that it has ended, and its lock
  // with it, before the next start.
  waitpid(child, nullptr, 0);
  EXPECT_NE(start_instance(data_dir(), 300ms).first, nullptr);
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
}  // namespace velumark
