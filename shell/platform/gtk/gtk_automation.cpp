/*
 * Connects a WebDriver session to the application's view in builds with VELUMARK_AUTOMATION
 * defined. The context announces a session, the session then asks for a view, and it is handed the
 * one last set. Window properties carry text to the driver.
 */
#include "shell/platform/gtk/gtk_automation.hpp"

#include <cstring>

namespace velumark::platform::gtk {
namespace {

#ifdef VELUMARK_AUTOMATION
// A constant rather than an #ifdef around each function, so both builds compile the same code.
constexpr gboolean allowed = TRUE;
#else
constexpr gboolean allowed = FALSE;
#endif

// The driver may ask for the view while the window is still being made, so it is looked up at that moment.
WebKitWebView* automation_view = nullptr;

WebKitWebView* create_web_view(WebKitAutomationSession*, gpointer) { return automation_view; }

void automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  g_signal_connect(session, "create-web-view", G_CALLBACK(create_web_view), nullptr);
}

}  // namespace

gboolean automation_allowed() { return allowed; }

void allow_automation(WebKitWebContext* context) {
  if (!allowed) return;
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(automation_started), nullptr);
}

void set_automation_view(WebKitWebView* view) { automation_view = view; }

void show_text_to_automation(GtkWindow* window, const char* property, const char* text) {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  // A window has no GdkWindow until it is realized, and so nothing to hold the property.
  if (!allowed || surface == nullptr) return;
  // Format 8 means the length counts bytes, here without the closing null; replacing drops the
  // earlier text.
  gdk_property_change(surface, gdk_atom_intern(property, FALSE), gdk_atom_intern_static_string("UTF8_STRING"), 8,
                      GDK_PROP_MODE_REPLACE, reinterpret_cast<const guchar*>(text), static_cast<gint>(strlen(text)));
}

}  // namespace velumark::platform::gtk
