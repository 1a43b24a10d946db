#pragma once

#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/file_scope.hpp"
#include "core/host_service.hpp"
#include "host/common/scratch_folder_test_support.hpp"
#include "host/fs/fs_service.hpp"
#include "host/fs/runtime_scope.hpp"
#include "host/fs/user_dirs.hpp"

namespace velumark::fs_test {

/// Folders with only a home folder, as on a system that has no other per-user folders.
inline UserDirs home_only(const std::filesystem::path& home) {
  UserDirs dirs;
  dirs.home_dir = home.native();
  return dirs;
}

/// The file scope the application grants the page: home and everything below it.
inline FileScope home_scope() { return {.allowed = {"$HOME", "$HOME/**"}, .forbidden = {}}; }

/// What the page's URI-component encoding makes of a path, as the bridge sends it in a header.
inline std::string uri_component(std::string_view text) {
  static constexpr std::string_view unreserved = "-_.!~*'()";
  std::string encoded;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)) || unreserved.find(c) != std::string_view::npos) {
      encoded.push_back(c);
    } else {
      static constexpr std::string_view hex = "0123456789ABCDEF";
      const auto byte = static_cast<unsigned char>(c);
      encoded += {'%', hex[byte >> 4], hex[byte & 15]};
    }
  }
  return encoded;
}

inline std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

/// A request of the operation `operation` ("fs.stat") with a JSON body of named arguments.
inline HostRequest json_request(std::string operation, const nlohmann::json& arguments) {
  const std::string body = arguments.dump();
  return HostRequest{.operation = std::move(operation),
                     .headers = {{"content-type", "application/json"}},
                     .body = {body.begin(), body.end()},
                     .source = {.window_label = "main", .shell_page = true}};
}

/// A home folder with the file service over it, the way the application scopes it.
class FsFixture {
 public:
  FsFixture() : dirs_(home_only(root_.path() / "home")), service_(fs_service(runtime_, dirs_)) {
    std::filesystem::create_directories(home());
    std::filesystem::create_directories(outside());
  }

  [[nodiscard]] std::filesystem::path home() const { return root_.path() / "home"; }
  [[nodiscard]] std::filesystem::path outside() const { return root_.path() / "outside"; }
  RuntimeScope& runtime() { return runtime_; }

  /// Runs the request through the service's own operation with the application's file scope.
  Result<HostReply> run(const HostRequest& request) const {
    const auto name = request.operation.substr(request.operation.find('.') + 1);
    return service_.operations.at(name)(request, home_scope());
  }

  Result<HostReply> call(const std::string& operation, const nlohmann::json& arguments) const {
    return run(json_request(operation, arguments));
  }

 private:
  ScratchFolder root_;
  RuntimeScope runtime_;
  UserDirs dirs_;
  HostService service_;
};

inline nlohmann::json json_of(const HostReply& reply) {
  return nlohmann::json::parse(reply.body.begin(), reply.body.end());
}

}  // namespace velumark::fs_test
