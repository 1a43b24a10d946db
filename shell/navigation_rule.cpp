#include "shell/navigation_rule.hpp"

#include <algorithm>
#include <array>
#include <optional>

namespace velumark {
namespace {

constexpr std::string_view own_scheme = "velumark:";
constexpr std::string_view own_origin = "velumark://localhost";
// The landing page and the application page, as the start page and the landing page's link name them.
constexpr std::array<std::string_view, 3> landing_paths{"", "/", "/index.html"};
constexpr std::array<std::string_view, 3> application_paths{"/app", "/app/", "/app/index.html"};

std::string_view without_fragment(std::string_view uri) { return uri.substr(0, uri.find('#')); }

// The page's path on the shell's origin; nothing for any other address (a query makes another address).
std::optional<std::string_view> own_path(std::string_view uri) {
  if (!uri.starts_with(own_origin)) return std::nullopt;
  return without_fragment(uri.substr(own_origin.size()));
}

bool one_of(std::optional<std::string_view> path, const auto& paths) {
  return path && std::ranges::find(paths, *path) != paths.end();
}

bool is_own_page(std::string_view uri) {
  const auto path = own_path(uri);
  return one_of(path, landing_paths) || one_of(path, application_paths);
}

// The desktop's browser takes web addresses the user chose, never the shell's own or about: ones.
NavigationVerdict outside(const NavigationRequest& request) {
  const bool web = !request.target.starts_with(own_scheme) && !request.target.starts_with("about:");
  return web && request.user_gesture ? NavigationVerdict::open_in_browser : NavigationVerdict::refuse;
}

NavigationVerdict before_application_page(const NavigationRequest& request) {
  if (is_own_page(request.target)) {
    return request.new_window ? NavigationVerdict::load_in_view : NavigationVerdict::follow;
  }
  if (request.target == "about:blank" || request.target == "about:srcdoc") return NavigationVerdict::follow;
  return outside(request);
}

NavigationVerdict on_application_page(const NavigationRequest& request, std::string_view shown) {
  if (request.history) return NavigationVerdict::refuse;
  const bool same_document = !request.new_window && request.target.find('#') != std::string_view::npos &&
                             without_fragment(request.target) == without_fragment(shown);
  const bool in_a_frame = !request.new_window && (is_own_page(request.target) || request.target == "about:srcdoc");
  if (same_document || in_a_frame) return NavigationVerdict::follow;
  return outside(request);
}

}  // namespace

bool is_application_page(std::string_view uri) { return one_of(own_path(uri), application_paths); }

bool main_frame_may_load(std::string_view shown_application_page) { return shown_application_page.empty(); }

NavigationVerdict decide_navigation(const NavigationRequest& request, std::string_view shown_application_page) {
  if (shown_application_page.empty()) return before_application_page(request);
  return on_application_page(request, shown_application_page);
}

}  // namespace velumark
