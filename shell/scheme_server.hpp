/*
 * Answers asset requests at once on the calling thread and hands operations to a worker, whose
 * result is posted back to the main thread for the reply. The assets, router and pool are held by
 * reference and must outlive the server, which must itself outlive its queued jobs.
 */
#pragma once

#include <memory>
#include <string>

#include "core/post_to_main.hpp"
#include "shell/asset_table.hpp"
#include "shell/platform/scheme_request.hpp"
#include "shell/request_router.hpp"
#include "shell/worker_pool.hpp"

namespace velumark {

/// Serves the shell's scheme: assets to any request, host operations to POSTs under "/ipc/".
class SchemeServer {
 public:
  SchemeServer(const AssetTable& assets, const RequestRouter& router, WorkerPool& workers, std::string launch_token,
               PostToMain post_to_main);

  void handle(platform::SchemeRequest request, std::unique_ptr<platform::SchemeResponder> responder) const;

 private:
  [[nodiscard]] HostRequest host_request(platform::SchemeRequest&& request) const;
  void serve_operation(platform::SchemeRequest request, std::unique_ptr<platform::SchemeResponder> responder) const;

  const AssetTable& assets_;
  const RequestRouter& router_;
  WorkerPool& workers_;
  std::string launch_token_;
  PostToMain post_to_main_;
};

}  // namespace velumark
