/*
 * Drives the service through its operation table and its start and exit hooks, using a tracker on
 * a scratch folder and a fake window that records commands. Operations called through the fixture
 * run on a separate thread while the test thread plays the main thread, running what they post
 * until the answer is ready. Expected results are read from the reply, the recorded commands and
 * the state file.
 */
#include "host/window_state/window_state_service.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "core/json_nesting_test_support.hpp"
#include "host/common/scratch_folder_test_support.hpp"
#include "host/window_state/fake_window_handle_test_support.hpp"
#include "host/window_state/state_file.hpp"
#include "host/window_state/state_json.hpp"

namespace velumark {
namespace {

// Stands in for the event loop: the test thread runs what the operations post to it.
class MainThread {
 public:
  // The returned function keeps a pointer to this object, so the object must outlive any service
  // given it. Workers call it, hence the lock.
  PostToMain poster() {
    return [this](std::function<void()> task) {
      const std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
      posted_.notify_one();
    };
  }

  // Runs posted work on this thread until the operation, running on another, has answered.
  Result<HostReply> serve(std::future<Result<HostReply>> answer) {
    // Polls the future as well as the queue, because an operation such as filename posts nothing
    // and a wait on the queue alone would never end.
    while (answer.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
      std::unique_lock lock(mutex_);
      // On a timeout with an empty queue, go back and look at the future again.
      if (!posted_.wait_for(lock, std::chrono::milliseconds(1), [this] { return !tasks_.empty(); })) continue;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      // Released before the task runs, so that posting from within it, or from a worker meanwhile,
      // does not block on this mutex.
      lock.unlock();
      task();
    }
    return answer.get();
  }

 private:
  // Guards tasks_, which workers fill and the test thread empties.
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
};

HostRequest request(std::string operation, std::string_view body) {
  return HostRequest{.operation = std::move(operation),
                     .headers = {},
                     .body = std::vector<std::uint8_t>(body.begin(), body.end()),
                     .source = {}};
}

std::string text(const HostReply& reply) { return {reply.body.begin(), reply.body.end()}; }

class WindowStateHostServiceTest : public ::testing::Test {
 protected:
  // The table is keyed by the bare name, while the request carries the "window_state." prefix that
  // shows up in error messages. Capturing the operation by reference is sound because serve
  // returns only after the worker has answered.
  Result<HostReply> call(const std::string& operation, std::string_view body) {
    const auto& work = host.operations.at(operation);
    return main_thread.serve(
        std::async(std::launch::async,
                   [&work, asked = request("window_state." + operation, body)] { return work(asked, FileScope{}); }));
  }

  // The order matters: the tracker takes the folder's path, and the host refers to the tracker and
  // the main thread, so it is built last and destroyed first.
  ScratchFolder folder;
  WindowStateTracker service{folder.path(), state_flags::all};
  MainThread main_thread;
  HostService host = window_state_service(service, main_thread.poster());
};

TEST_F(WindowStateHostServiceTest, LoadsAtStartAndSavesAtExit) {
  SavedWindowState saved;
  saved.width = 1000;
  saved.height = 700;
  // Written before initialize, which is what reads it.
  write_text(folder.path() / window_state_file_name, window_state_json({{"main", saved}}));
  EXPECT_EQ(host.name, "window_state");
  host.initialize();
  const auto window = std::make_shared<FakeWindowHandle>();
  service.window_ready(window);
  EXPECT_EQ(window->commands, (std::vector<std::string>{"decorations true", "position 0,0", "size 1000x700",
                                                        "fullscreen false", "show", "focus"}));
  // The file still holds 0,0 here, so finding 70,80 in it afterwards shows that the exit hook
  // saved again.
  window->position = {70, 80};
  host.on_exit();
  saved.x = 70;
  saved.y = 80;
  EXPECT_EQ(read_window_state_file(folder.path() / window_state_file_name), (WindowStateCache{{"main", saved}}));
}

// The quotes belong to the expected text, since the reply is a JSON string.
TEST_F(WindowStateHostServiceTest, AnswersTheFileName) {
  const auto answer = call("filename", "");
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(text(answer.value()), R"(".window-state.json")");
}

TEST_F(WindowStateHostServiceTest, SavesAndRestoresOnDemandOnTheMainThread) {
  const auto window = std::make_shared<FakeWindowHandle>();
  service.window_ready(window);
  window->position = {300, 200};
  const auto saved = call("save_window_state", "");
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(text(saved.value()), "null");
  EXPECT_EQ(read_window_state_file(folder.path() / window_state_file_name).at("main").x, 300);

  // Drops what was recorded so far, so that the comparison sees the commands of the requested
  // restore alone.
  window->commands.clear();
  const auto restored = call("restore_state", R"({"label": "main"})");
  ASSERT_TRUE(restored.ok()) << restored.error();
  EXPECT_EQ(window->commands, (std::vector<std::string>{"decorations true", "position 300,200", "size 1200x800",
                                                        "fullscreen false", "show", "focus"}));
}

// The malformed bodies fail while the label is read, before anything is posted. The label "other"
// is well formed, so its error comes from the tracker and returns through the future without the
// "invalid args" prefix.
TEST_F(WindowStateHostServiceTest, RefusesARestoreWithoutAKnownLabel) {
  struct Case {
    std::string body;
    std::string message;
  };
  const std::string bad_args = "invalid args `label` for command `window_state.restore_state`: ";
  const std::vector<Case> cases{
      {"", bad_args + "the request body is not a JSON object of named arguments"},
      {"[]", bad_args + "the request body is not a JSON object of named arguments"},
      {"{}", bad_args + "missing required key label"},
      {R"({"label": 3})", bad_args + "expected a string"},
      {R"({"label": "other"})", "window not found: other"},
      {R"({"label": "main", "extra": )" + json_test::nested_arrays(600) + "}",
       bad_args + "the request body nests arrays and objects deeper than 512 levels"},
  };
  for (const auto& test : cases) {
    const auto answer = call("restore_state", test.body);
    ASSERT_FALSE(answer.ok()) << test.body;
    EXPECT_EQ(answer.error(), test.message) << test.body;
  }
}

// The poster destroys its task on return, which breaks the promise, so the operation can be called
// straight from the test thread without blocking. The absent file shows that the save did not run.
TEST_F(WindowStateHostServiceTest, WorkTheMainThreadDropsFailsInsteadOfHanging) {
  const HostService dropping = window_state_service(service, [](std::function<void()>) {});
  const auto answer = dropping.operations.at("save_window_state")(request("window_state.save_window_state", ""), {});
  ASSERT_FALSE(answer.ok());
  EXPECT_FALSE(std::filesystem::exists(folder.path() / window_state_file_name));
}

}  // namespace
}  // namespace velumark
