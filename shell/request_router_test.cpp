/*
 * Sends requests through a router that carries the real application permissions and a fake file
 * service, and pins which ones run, which are refused and in what exact words. The fake read
 * operation records the scope it was given, so a refusal that still ran it would show. Other tests
 * ask the permission set directly and record the order in which services start and do their exit
 * work.
 */
#include "shell/request_router.hpp"

#include <gtest/gtest.h>

#include "shell/app_config.hpp"
#include "shell/app_info_service.hpp"

namespace velumark {
namespace {

// The service keeps a reference to scopes_seen, so the vector must outlive the router the service
// is added to; the test declares it first for that.
HostService fake_fs(std::vector<std::string>& scopes_seen) {
  return HostService{
      .name = "fs",
      .operations = {{"read_dir",
                      [&scopes_seen](const HostRequest&, const FileScope& scope) -> Result<HostReply> {
                        for (const auto& pattern : scope.allowed) scopes_seen.push_back(pattern);
                        return HostReply::json(nlohmann::json::array());
                      }},
                     {"remove",
                      [](const HostRequest&, const FileScope&) -> Result<HostReply> {
                        // Worded unlike the router's own refusals, so the table can tell an
                        // operation that ran and failed from one never reached.
                        return Failure{"forbidden path: /etc/passwd"};
                      }}},
      .initialize = {},
      .on_exit = {},
  };
}

HostRequest ask(std::string operation, std::string label = "main", bool shell_page = true) {
  return HostRequest{.operation = std::move(operation),
                     .headers = {},
                     .body = {},
                     .source = {.window_label = std::move(label), .shell_page = shell_page}};
}

TEST(RequestRouter, GrantsOnlyAllowedOperationsToTheMainWindowOfShellPages) {
  std::vector<std::string> scopes_seen;
  RequestRouter router(application_permissions());
  router.add(fake_fs(scopes_seen));
  router.add(app_info_service(AppConfig{}));

  struct Case {
    HostRequest request;
    std::string error;  // empty: the operation runs and succeeds
  };
  // The same unknown name gets two answers: fs.no_such_thing is "not allowed" for a page that is
  // not the shell's, but "not found" for the shell's main window. app.version is registered but
  // not granted, so it stays "not allowed" even there. The empty name leaves two spaces in its
  // message.
  const std::vector<Case> cases{
      {ask("fs.read_dir"), ""},
      {ask("fs.remove"), "forbidden path: /etc/passwd"},
      {ask("app.version"), "Command app.version not allowed by ACL"},
      {ask("fs.read_dir", "second"), "Command fs.read_dir not allowed by ACL"},
      {ask("fs.read_dir", "main", false), "Command fs.read_dir not allowed by ACL"},
      {ask("fs.no_such_thing", "main", false), "Command fs.no_such_thing not allowed by ACL"},
      {ask("fs.no_such_thing"), "Command fs.no_such_thing not found"},
      {ask("window_state.save_window_state"), "Command window_state.save_window_state not found"},
      {ask("read_dir"), "Command read_dir not found"},
      {ask(""), "Command  not found"},
  };
  for (const auto& c : cases) {
    const auto outcome = router.dispatch(c.request);
    if (c.error.empty()) {
      EXPECT_TRUE(outcome.ok()) << c.request.operation;
    } else {
      // Ends the test on an unexpected success, before error() is read from an outcome that has
      // none.
      ASSERT_FALSE(outcome.ok()) << c.request.operation;
      EXPECT_EQ(outcome.error(), c.error);
    }
  }
  // Three cases name fs.read_dir but only the first may run it, so each pattern appears once.
  EXPECT_EQ(scopes_seen, (std::vector<std::string>{"$HOME", "$HOME/**"}));
}

TEST(PermissionSet, GrantsTheInterfaceItsOperationsAndNothingElse) {
  const auto permissions = application_permissions();
  const RequestSource main{.window_label = "main", .shell_page = true};
  for (const auto* operation : {"fs.read_dir", "fs.list_notes", "fs.stat", "fs.read_text_file", "fs.read_image_file",
                                "fs.write_text_file", "fs.create_folder", "fs.remove", "fs.exists", "dialog.open",
                                "app_menu.set_available", "store.load", "store.get", "store.set", "store.save"}) {
    EXPECT_TRUE(permissions.allows(operation, main)) << operation;
  }
  for (const auto* operation : {"fs.rename", "fs.copy_file", "fs.mkdir", "dialog.message", "app.version",
                                "window_state.save_window_state", "window.set_title", "event.listen"}) {
    EXPECT_FALSE(permissions.allows(operation, main)) << operation;
  }
  EXPECT_TRUE(permissions.fs_scope.forbidden.empty());
}

TEST(RequestRouter, RunsServiceStartAndExitWorkInRegistrationOrder) {
  std::vector<std::string> calls;
  RequestRouter router(application_permissions());
  for (const auto* name : {"fs", "dialog", "window_state", "store"}) {
    // name is captured by value because the loop variable is gone when the callbacks run; the
    // literal it points to lasts.
    router.add(HostService{.name = name,
                           .operations = {},
                           .initialize = [&calls, name] { calls.push_back(std::string("start ") + name); },
                           .on_exit = [&calls, name] { calls.push_back(std::string("exit ") + name); }});
  }
  router.initialize_services();
  router.run_exit_work();
  EXPECT_EQ(calls, (std::vector<std::string>{"start fs", "start dialog", "start window_state", "start store", "exit fs",
                                             "exit dialog", "exit window_state", "exit store"}));
}

}  // namespace
}  // namespace velumark
