#pragma once

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/file_scope.hpp"
#include "core/host_service.hpp"
#include "host/common/scratch_folder_test_support.hpp"
#include "host/fs/file_version.hpp"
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

/// A `write_text_file` request as the bridge sends it: the path in a header, the bytes as the body.
inline HostRequest write_request(const std::filesystem::path& path, std::string_view text,
                                 std::optional<std::string> options = {}) {
  HostRequest request{.operation = "fs.write_text_file",
                      .headers = {{"content-type", "application/octet-stream"}, {"path", uri_component(path.native())}},
                      .body = {text.begin(), text.end()},
                      .source = {.window_label = "main", .shell_page = true}};
  if (options) request.headers["options"] = *options;
  return request;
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

  /// The entry `name` as the listing of `folder` gives it; null when it is not listed.
  nlohmann::json listed(const std::filesystem::path& folder, const std::string& name) const {
    const auto listing = call("fs.read_dir", {{"path", folder.native()}});
    if (!listing.ok()) return nullptr;
    const auto entries = nlohmann::json::parse(listing.value().body.begin(), listing.value().body.end());
    for (const auto& entry : entries) {
      if (entry["name"] == name) return entry;
    }
    return nullptr;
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

/// The file version the reply's header carries; nothing when it carries none.
inline std::optional<std::string> version_of(const HostReply& reply) {
  for (const auto& [name, value] : reply.headers) {
    if (name == file_version_header) return value;
  }
  return std::nullopt;
}

}  // namespace velumark::fs_test
