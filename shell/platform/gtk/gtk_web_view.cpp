#include "shell/platform/gtk/gtk_web_view.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/main_thread.hpp"
#include "shell/platform/gtk/gtk_automation.hpp"
#include "shell/platform/gtk/gtk_object.hpp"
#include "shell/platform/gtk/gtk_scheme_request.hpp"

namespace velumark::platform::gtk {
namespace {

constexpr const char* scheme = "velumark";
constexpr std::string_view own_scheme = "velumark:";
constexpr std::string_view own_origin = "velumark://localhost";
// The landing page and the application page, as the start page and the landing page's link name them.
constexpr std::array<std::string_view, 6> own_page_paths{"", "/", "/index.html", "/app", "/app/", "/app/index.html"};
constexpr const char* label_key = "velumark-window-label";

void serve(WebKitURISchemeRequest* request, gpointer handler) {
  assert_main_thread();
  (*static_cast<SchemeHandler*>(handler))(read_scheme_request(request), make_responder(request));
}

void open_in_browser(const char* uri) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
    g_warning("cannot open %s: %s", uri, error->message);
    g_error_free(error);
  }
}

// Any other address of the shell's scheme would replace the application page, and the unsaved text in it,
// with a fall-back page; a fragment stays within the page.
bool is_own_page(std::string_view uri) {
  if (!uri.starts_with(own_origin)) return false;
  std::string_view path = uri.substr(own_origin.size());
  path = path.substr(0, path.find('#'));
  return std::ranges::find(own_page_paths, path) != own_page_paths.end();
}

gboolean decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const std::string_view uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (is_own_page(uri)) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    // A link that asks for a new window stays in the one window when it is one of ours.
    webkit_web_view_load_uri(view, std::string(uri).c_str());
  } else if (uri == "about:blank" || uri == "about:srcdoc") {
    return FALSE;
  } else if (!uri.starts_with(own_scheme) && webkit_navigation_action_is_user_gesture(action)) {
    open_in_browser(std::string(uri).c_str());
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

WebKitWebContext* make_web_context(const WebStorageDirs& dirs, SchemeHandler* handler) {
  const Owned<WebKitWebsiteDataManager> storage(webkit_website_data_manager_new(
      "base-data-directory", dirs.data.c_str(), "base-cache-directory", dirs.cache.c_str(), nullptr));
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(storage.get());
  webkit_web_context_register_uri_scheme(context, scheme, serve, handler, nullptr);
  // Secure and CORS-enabled lets module scripts and fetch work; "local" would block the page's own modules.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  allow_automation(context);
  return context;
}

GtkWidget* make_web_view(WebKitWebContext* context, const std::string& label, const std::string& bridge_script) {
  const Owned<WebKitUserContentManager> content(webkit_user_content_manager_new());
  const char* const pages[] = {"velumark://localhost/*", nullptr};
  WebKitUserScript* bridge = webkit_user_script_new(bridge_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, pages, nullptr);
  webkit_user_content_manager_add_script(content.get(), bridge);
  webkit_user_script_unref(bridge);
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content.get(),
                              "is-controlled-by-automation", automation_allowed(), nullptr));
  g_object_set_data_full(G_OBJECT(view), label_key, g_strdup(label.c_str()), g_free);
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
  return view;
}

std::string window_label_of(WebKitWebView* view) {
  const auto* label = static_cast<const char*>(g_object_get_data(G_OBJECT(view), label_key));
  return label != nullptr ? label : "";
}

}  // namespace velumark::platform::gtk
