// The host's share of listing a notes folder: the reply of fs.list_notes and of fs.read_dir built for the same
// folder in turns, through the service as the shell runs it, with the application's file scope.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/fs/fs_service.hpp"
#include "shell/permission_set.hpp"

namespace {

using velumark::HostRequest;
using velumark::HostService;

constexpr int runs = 5;

struct Timed {
  double ms;
  std::size_t bytes;
};

Timed timed(const HostService& service, const std::string& operation, const HostRequest& request) {
  const velumark::FileScope scope = velumark::application_permissions().fs_scope;
  const auto start = std::chrono::steady_clock::now();
  const auto reply = service.operations.at(operation)(request, scope);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (!reply.ok()) throw std::runtime_error(operation + ": " + reply.error());
  return {ms, reply.value().body.size()};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " <folder>\n";
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::canonical(argv[1]);
  // The folder's parent stands for the home folder, which the application's scope opens.
  velumark::UserDirs dirs;
  dirs.home_dir = folder.parent_path().native();
  const velumark::RuntimeScope runtime;
  const HostService service = velumark::fs_service(runtime, dirs);
  const std::string body = nlohmann::json{{"path", folder.native()}}.dump();
  const HostRequest request{.operation = "",
                            .headers = {{"content-type", "application/json"}},
                            .body = {body.begin(), body.end()},
                            .source = {.window_label = "main", .shell_page = true}};
  std::vector<double> compact;
  std::vector<double> json;
  Timed compact_reply{};
  Timed json_reply{};
  for (int run = 0; run < runs; ++run) {
    compact_reply = timed(service, "list_notes", request);
    json_reply = timed(service, "read_dir", request);
    compact.push_back(compact_reply.ms);
    json.push_back(json_reply.ms);
  }
  // One line for the caller: each operation's median milliseconds and reply bytes.
  std::cout << median(compact) << ' ' << compact_reply.bytes << ' ' << median(json) << ' ' << json_reply.bytes << '\n';
  return 0;
}
