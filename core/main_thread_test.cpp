/*
 * Checks thread detection and its assertion on the test's own thread and on a second one.
 */
#include "core/main_thread.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace velumark {
namespace {

TEST(MainThread, IsTheThreadThatStartedTheProcess) {
  EXPECT_TRUE(on_main_thread());
  bool on_other = true;
  // Joining first makes the write to on_other visible before it is read.
  std::thread([&on_other] { on_other = on_main_thread(); }).join();
  EXPECT_FALSE(on_other);
}

TEST(MainThread, AssertionStopsOnlyDebugBuildsAndOnlyOffTheMainThread) {
  assert_main_thread();
  EXPECT_DEBUG_DEATH(std::thread(assert_main_thread).join(), "on_main_thread");
}

}  // namespace
}  // namespace velumark
