/*
 * Drives the server through a real router, the application permissions and a real worker pool,
 * with a fake file service behind them and a queue in place of the main thread. A request is
 * handed over, a worker runs the operation and posts the reply, and the test thread then runs that
 * posted task, so each test reads its response as if the call were synchronous. The refusal cases
 * each spoil one part of a request that would otherwise succeed.
 */
#include "shell/scheme_server.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "shell/test_asset_table.hpp"

namespace velumark {
namespace {

// Moves the reply into an optional owned by the caller, which must outlive the responder.
class CapturingResponder final : public platform::SchemeResponder {
 public:
  explicit CapturingResponder(std::optional<platform::SchemeResponse>& into) : into_(into) {}
  void respond(platform::SchemeResponse response) override { into_ = std::move(response); }

 private:
  std::optional<platform::SchemeResponse>& into_;
};

// Stands in for the event loop: tasks posted to "main" run when the test drains them.
class MainQueue {
 public:
  void post(std::function<void()> task) {
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    posted_.notify_all();
  }
  void run_one() {
    std::unique_lock lock(mutex_);
    // The predicate is checked before sleeping, so a task posted before this call is not missed.
    // There is no time limit: the wait lasts until something is posted.
    posted_.wait(lock, [this] { return !tasks_.empty(); });
    auto task = std::move(tasks_.front());
    tasks_.erase(tasks_.begin());
    // The task runs without the lock, so it may post again; locking a std::mutex twice on one
    // thread is not allowed.
    lock.unlock();
    task();
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::vector<std::function<void()>> tasks_;
};

class SchemeServerTest : public ::testing::Test {
 protected:
  // Services are added after server_ was built, which works because the server refers to router_
  // instead of copying it. It must be done before the first request, since dispatch runs on the
  // workers.
  SchemeServerTest() : router_(application_permissions()), workers_(2) {
    router_.add(HostService{.name = "fs",
                            .operations = {{"exists",
                                            [](const HostRequest& request, const FileScope&) -> Result<HostReply> {
                                              // Echoes the parsed body, so a test can see that the
                                              // bytes sent by the page reached the operation.
                                              return HostReply::json(nlohmann::json::parse(request.body));
                                            }},
                                           {"read_text_file",
                                            [](const HostRequest&, const FileScope&) -> Result<HostReply> {
                                              auto reply = HostReply::bytes({'n'});
                                              reply.headers = {{"X-Velumark-Version", "1714521600000000000.1.42"}};
                                              return reply;
                                            }},
                                           {"write_text_file",
                                            [this](const HostRequest& request, const FileScope&) -> Result<HostReply> {
                                              // Runs on a worker thread, while the tests read
                                              // written_ only after serve returns; the queue's
                                              // mutex orders the two.
                                              written_.emplace_back(request.body.begin(), request.body.end());
                                              return HostReply::json(nullptr);
                                            }}},
                            .initialize = {},
                            .on_exit = {}});
  }

  platform::SchemeResponse serve(platform::SchemeRequest request) {
    std::optional<platform::SchemeResponse> response;
    server_.handle(std::move(request), std::make_unique<CapturingResponder>(response));
    // Assets and unreadable bodies are answered inside handle, so the response is already there
    // and no task will come; waiting for one would block forever. An operation's reply arrives
    // only through the queue.
    if (!response) main_.run_one();
    return *response;
  }

  // A request that passes the source checks: its token equals the one given to server_, and its
  // origin and view address are the shell's. Tests change a copy of it.
  static platform::SchemeRequest operation(std::string name) {
    const std::string body = R"({"path":"/home/a/notes"})";
    return platform::SchemeRequest{
        .uri = "velumark://localhost/ipc/" + name,
        .method = "POST",
        .headers = {{"x-velumark-token", "token-1"}, {"origin", "velumark://localhost"}},
        .body = std::vector<std::uint8_t>(body.begin(), body.end()),
        .window_label = "main",
        .view_uri = "velumark://localhost/app/",
    };
  }

  static std::string text(const platform::SchemeResponse& response) {
    return {response.body.begin(), response.body.end()};
  }

  testing::TestAssetTable assets_;
  // The comma expression adds the page before the table is taken. Members are built in declaration
  // order, so assets_ must stay above table_, and server_ below all it refers to.
  AssetTable table_ = (assets_.add("/index.html", "landing"), assets_.table());
  RequestRouter router_;
  WorkerPool workers_;
  MainQueue main_;
  std::vector<std::string> written_;  // the bodies the write operation was given
  SchemeServer server_{table_, router_, workers_, "token-1", [this](auto task) { main_.post(std::move(task)); }};
};

TEST_F(SchemeServerTest, RunsAnOperationForTheShellsOwnPage) {
  const auto response = serve(operation("fs.exists"));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.content_type, "application/json");
  EXPECT_EQ(text(response), R"({"path":"/home/a/notes"})");
  // %2E decodes to a dot, so the router sees fs.exists: names are decoded before permissions and
  // lookup.
  EXPECT_EQ(serve(operation("fs%2Eexists")).status, 200);
}

TEST_F(SchemeServerTest, PassesTheReplysHeadersOnAndLetsThePageReadThem) {
  const auto response = serve(operation("fs.read_text_file"));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(text(response), "n");
  // The comparison includes order: the allowed origin, then the reply's own headers, then the list
  // of their names.
  const std::vector<std::pair<std::string, std::string>> headers{
      {"Access-Control-Allow-Origin", "velumark://localhost"},
      {"X-Velumark-Version", "1714521600000000000.1.42"},
      {"Access-Control-Expose-Headers", "X-Velumark-Version"}};
  EXPECT_EQ(response.headers, headers);
}

TEST_F(SchemeServerTest, RefusesRequestsItCannotTraceToTheShellsPage) {
  const auto refused = [this](platform::SchemeRequest request) {
    const auto response = serve(std::move(request));
    EXPECT_EQ(response.status, 400);
    EXPECT_EQ(text(response), "Command fs.exists not allowed by ACL");
  };
  auto no_token = operation("fs.exists");
  no_token.headers.erase("x-velumark-token");
  refused(no_token);
  auto wrong_token = operation("fs.exists");
  wrong_token.headers["x-velumark-token"] = "token-2";
  refused(wrong_token);
  auto foreign_origin = operation("fs.exists");
  foreign_origin.headers["origin"] = "https://example.org";
  refused(foreign_origin);
  auto foreign_view = operation("fs.exists");
  foreign_view.view_uri = "https://example.org/";
  refused(foreign_view);
  auto lookalike_view = operation("fs.exists");
  lookalike_view.view_uri = "velumark://localhost.example.org/";
  refused(lookalike_view);
  // A missing origin is accepted, as the token and the view address still have to match.
  auto no_origin = operation("fs.exists");
  no_origin.headers.erase("origin");
  EXPECT_EQ(serve(no_origin).status, 200);
}

TEST_F(SchemeServerTest, FailsARequestWhoseBodyCouldNotBeReadInsteadOfTakingItAsEmpty) {
  auto broken = operation("fs.write_text_file");
  broken.body.clear();
  // With the body also cleared, only body_error tells this request from the valid empty write
  // below.
  broken.body_error = "Error reading data from TLS socket";
  const auto response = serve(broken);
  EXPECT_EQ(response.status, 400);
  EXPECT_EQ(text(response), "failed to read the request body: Error reading data from TLS socket");
  EXPECT_TRUE(written_.empty());

  auto empty = operation("fs.write_text_file");
  empty.body.clear();
  EXPECT_EQ(serve(empty).status, 200);
  EXPECT_EQ(written_, std::vector<std::string>{""});
}

TEST_F(SchemeServerTest, ServesAssetsToAnyOtherRequest) {
  auto get = operation("fs.exists");
  // The address stays under /ipc/ and only the method differs, which is enough to send it to the
  // assets.
  get.method = "GET";
  const auto response = serve(get);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(text(response), "landing");
  const auto header = std::pair<std::string, std::string>{"Access-Control-Allow-Origin", "velumark://localhost"};
  EXPECT_EQ(response.headers, std::vector{header});
  // A reply without headers of its own gets no Access-Control-Expose-Headers entry.
  EXPECT_EQ(serve(operation("fs.exists")).headers, std::vector{header});
}

}  // namespace
}  // namespace velumark
