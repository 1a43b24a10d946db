/*
 * Builds the WebKit context and the web view for the application's page, and controls where that
 * view may go. Requests on the shell's scheme pass through `serve` to the handler registered with
 * the context. Navigations reach `decide_policy`, and load events reach `keep_application_page`,
 * which records the application page's address as object data on the view. Both consult that
 * address, so the rule for a navigation changes once the page has been shown. A context has to
 * exist before its view, which takes it at construction.
 */
#include "shell/platform/gtk/gtk_web_view.hpp"

#include <string>
#include <string_view>

#include "core/main_thread.hpp"
#include "shell/navigation_rule.hpp"
#include "shell/platform/gtk/gtk_automation.hpp"
#include "shell/platform/gtk/gtk_context_menu.hpp"
#include "shell/platform/gtk/gtk_date_picker.hpp"
#include "shell/platform/gtk/gtk_object.hpp"
#include "shell/platform/gtk/gtk_scheme_request.hpp"

namespace velumark::platform::gtk {
namespace {

// The allow list in `make_web_view` spells this scheme out as well, so the two must change
// together.
constexpr const char* scheme = "velumark";
constexpr const char* label_key = "velumark-window-label";
// The application page's address once the main frame showed it: from then on the view stays there.
constexpr const char* application_page_key = "velumark-application-page";

// `handler` is the pointer registered in `make_web_context`, not a copy, so each request calls
// whatever is stored there at that moment.
void serve(WebKitURISchemeRequest* request, gpointer handler) {
  assert_main_thread();
  (*static_cast<SchemeHandler*>(handler))(read_scheme_request(request), make_responder(request));
}

// GLib fills `error` only when the launch fails, so it is read and freed in that branch alone. A
// failure ends in a warning; the caller drops the navigation either way.
void open_in_browser(const char* uri) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
    g_warning("cannot open %s: %s", uri, error->message);
    g_error_free(error);
  }
}

// Empty until an application page was committed. The result points into the string stored on the
// view, which the next recorded address frees, so don't keep it across a load.
std::string_view shown_application_page(WebKitWebView* view) {
  const auto* uri = static_cast<const char*>(g_object_get_data(G_OBJECT(view), application_page_key));
  return uri != nullptr ? uri : "";
}

// Only the main frame's loads are told here. One of the shell's pages waits for the scheme handler on
// this thread, so the load is stopped before anything of it arrives, and the page it would have
// replaced stays as it was.
void keep_application_page(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_STARTED && !main_frame_may_load(shown_application_page(view))) {
    webkit_web_view_stop_loading(view);
    return;
  }
  // At the commit the address is final, redirects included, so what gets recorded is a page really
  // shown and not one merely asked for.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const char* uri = webkit_web_view_get_uri(view);
  if (uri != nullptr && is_application_page(uri)) {
    // WebKit owns `uri`, hence the copy; storing a new one frees the previous through `g_free`.
    g_object_set_data_full(G_OBJECT(view), application_page_key, g_strdup(uri), g_free);
  }
}

bool is_history(WebKitNavigationType type) {
  return type == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD || type == WEBKIT_NAVIGATION_TYPE_RELOAD ||
         type == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED;
}

// Every frame's navigations come here, told apart by their address only (see `decide_navigation`).
gboolean decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // A response decision is no navigation decision, so the cast below would not fit it. FALSE
  // leaves it to WebKit's default.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  // A clicked link with target="_blank" gives new_window true, user_gesture true and history
  // false; a reload of the page gives history true.
  const NavigationRequest request{
      .target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)),
      .new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION,
      .user_gesture = webkit_navigation_action_is_user_gesture(action) != FALSE,
      .history = is_history(webkit_navigation_action_get_navigation_type(action)),
  };
  switch (decide_navigation(request, shown_application_page(view))) {
    case NavigationVerdict::follow:
      return FALSE;
    case NavigationVerdict::load_in_view:
      // This starts a load of its own, which comes back here for a verdict, while the original
      // navigation is ignored below.
      webkit_web_view_load_uri(view, std::string(request.target).c_str());
      break;
    case NavigationVerdict::open_in_browser:
      open_in_browser(std::string(request.target).c_str());
      break;
    case NavigationVerdict::refuse:
      break;
  }
  // Every verdict but `follow` ends here: the navigation is dropped, and TRUE tells WebKit that
  // the decision was made.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

// The caller owns the returned reference. The context holds its own on the storage manager, so
// `storage` may let go at the end.
WebKitWebContext* make_web_context(const WebStorageDirs& dirs, SchemeHandler* handler) {
  const Owned<WebKitWebsiteDataManager> storage(webkit_website_data_manager_new(
      "base-data-directory", dirs.data.c_str(), "base-cache-directory", dirs.cache.c_str(), nullptr));
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(storage.get());
  // The null destroy function leaves the handler's lifetime to the caller.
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
  // These properties can be set only at construction. The new view has a floating reference, which
  // the container it is added to takes over.
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content.get(),
                              "is-controlled-by-automation", automation_allowed(), nullptr));
  g_object_set_data_full(G_OBJECT(view), label_key, g_strdup(label.c_str()), g_free);
  // Connected before the view is handed out, so the caller's first load already passes both
  // handlers.
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(keep_application_page), nullptr);
  trim_context_menus(WEBKIT_WEB_VIEW(view));
  follow_date_pickers(WEBKIT_WEB_VIEW(view));
  return view;
}

std::string window_label_of(WebKitWebView* view) {
  const auto* label = static_cast<const char*>(g_object_get_data(G_OBJECT(view), label_key));
  return label != nullptr ? label : "";
}

}  // namespace velumark::platform::gtk
