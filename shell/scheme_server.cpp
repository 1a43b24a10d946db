#include "shell/scheme_server.hpp"

#include "core/percent_decode.hpp"
#include "shell/asset_resolver.hpp"
#include "shell/launch_token.hpp"

namespace velumark {
namespace {

constexpr std::string_view ipc_prefix = "velumark://localhost/ipc/";
// Lower case, because request header names are stored that way and the lookup is exact.
constexpr std::string_view token_header = "x-velumark-token";

std::vector<std::pair<std::string, std::string>> allow_shell_origin() {
  return {{"Access-Control-Allow-Origin", std::string(shell_origin)}};
}

// A missing header and an empty one look the same to the caller.
std::string header(const platform::SchemeRequest& request, std::string_view name) {
  const auto found = request.headers.find(name);
  return found == request.headers.end() ? std::string() : found->second;
}

// The added slash ends the host name; without it, a longer host that merely begins with the
// shell's would match too.
bool on_shell_scheme(std::string_view uri) { return uri.starts_with(std::string(shell_origin) + "/"); }

// The reply's own headers, exposed by name: without that the page's fetch may not read them.
std::vector<std::pair<std::string, std::string>> reply_headers(const HostReply& reply) {
  auto headers = allow_shell_origin();
  if (reply.headers.empty()) return headers;
  std::string names;
  for (const auto& [name, value] : reply.headers) {
    headers.emplace_back(name, value);
    names += (names.empty() ? "" : ", ") + name;
  }
  headers.emplace_back("Access-Control-Expose-Headers", names);
  return headers;
}

platform::SchemeResponse to_response(const Result<HostReply>& outcome) {
  if (!outcome.ok()) {
    const auto& message = outcome.error();
    return {400, "text/plain", allow_shell_origin(), std::vector<std::uint8_t>(message.begin(), message.end())};
  }
  return {200, outcome.value().content_type, reply_headers(outcome.value()), outcome.value().body};
}

}  // namespace

SchemeServer::SchemeServer(const AssetTable& assets, const RequestRouter& router, WorkerPool& workers,
                           std::string launch_token, PostToMain post_to_main)
    : assets_(assets),
      router_(router),
      workers_(workers),
      launch_token_(std::move(launch_token)),
      post_to_main_(std::move(post_to_main)) {}

void SchemeServer::handle(platform::SchemeRequest request, std::unique_ptr<platform::SchemeResponder> responder) const {
  if (request.method == "POST" && request.uri.starts_with(ipc_prefix)) {
    serve_operation(std::move(request), std::move(responder));
    return;
  }
  auto asset = resolve_asset(assets_, request.uri);
  responder->respond({asset.status, std::move(asset.content_type), allow_shell_origin(), std::move(asset.body)});
}

// Expects a uri that starts with ipc_prefix, which handle has checked. The token and origin are
// read before the headers are moved out.
HostRequest SchemeServer::host_request(platform::SchemeRequest&& request) const {
  // Neither channel says which frame asked: only the bridge in the shell's own top-level page holds the
  // token, and the origin and the view's address must be the shell's too.
  const std::string origin = header(request, "origin");
  // An absent origin header is accepted, but the token and the view's address must still match.
  const bool shell_page = same_token(launch_token_, header(request, token_header)) &&
                          (origin.empty() || origin == shell_origin) && on_shell_scheme(request.view_uri);
  const std::string_view name = std::string_view(request.uri).substr(ipc_prefix.size());
  return HostRequest{
      .operation = percent_decode(name.substr(0, name.find_first_of("?#"))),
      .headers = std::move(request.headers),
      .body = std::move(request.body),
      .source = RequestSource{.window_label = std::move(request.window_label), .shell_page = shell_page},
  };
}

void SchemeServer::serve_operation(platform::SchemeRequest request,
                                   std::unique_ptr<platform::SchemeResponder> responder) const {
  if (request.body_error) {
    // An unread body is not an empty one: a write would empty the file and answer success.
    const std::string message = "failed to read the request body: " + *request.body_error;
    responder->respond(
        {400, "text/plain", allow_shell_origin(), std::vector<std::uint8_t>(message.begin(), message.end())});
    return;
  }
  auto job = std::make_shared<HostRequest>(host_request(std::move(request)));
  // std::function needs a copyable callable, so the responder travels in a shared_ptr.
  std::shared_ptr<platform::SchemeResponder> reply_to = std::move(responder);
  workers_.post([this, job, reply_to] {
    auto response = std::make_shared<platform::SchemeResponse>(to_response(router_.dispatch(*job)));
    post_to_main_([reply_to, response] { reply_to->respond(std::move(*response)); });
  });
}

}  // namespace velumark
