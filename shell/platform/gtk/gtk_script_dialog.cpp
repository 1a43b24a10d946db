/*
 * Replaces the web view's alert and confirm boxes with GTK message dialogs. The signal handler
 * show builds a box and returns at once, keeping a reference to WebKit's dialog; answered later
 * passes the result back and closes it. The title travels as data attached to the view.
 */
#include "shell/platform/gtk/gtk_script_dialog.hpp"

#include "shell/platform/gtk/gtk_automation.hpp"

namespace velumark::platform::gtk {
namespace {

constexpr const char* title_key = "velumark-script-dialog-title";

void answered(GtkDialog* box, gint response, gpointer data) {
  auto* dialog = static_cast<WebKitScriptDialog*>(data);
  // Only a confirm carries a result; an alert is merely closed.
  if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
    webkit_script_dialog_confirm_set_confirmed(dialog, response == GTK_RESPONSE_OK);
  }
  webkit_script_dialog_close(dialog);
  gtk_widget_destroy(GTK_WIDGET(box));
}

// gtk_widget_get_toplevel returns the topmost ancestor even when that isn't a window, hence the
// check; the box then has no parent.
GtkWindow* window_of(WebKitWebView* view) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  return gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr;
}

gboolean show(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  // FALSE leaves prompts and other kinds to WebKit's default handler.
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  const bool confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
  // The message is passed through "%s" so that a percent sign in the page's text isn't taken as a
  // format.
  GtkWidget* box = gtk_message_dialog_new(
      window_of(view), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO, confirm ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
      webkit_script_dialog_get_message(dialog));
  gtk_window_set_title(GTK_WINDOW(box), static_cast<const char*>(g_object_get_data(G_OBJECT(view), title_key)));
  // Enter answers OK; Escape answers as closing the box does, which a confirm takes as Cancel.
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  // The page stays blocked until the answer, which may come after WebKit's own handling returned.
  g_signal_connect_data(
      box, "response", G_CALLBACK(answered), webkit_script_dialog_ref(dialog),
      [](gpointer data, GClosure*) { webkit_script_dialog_unref(static_cast<WebKitScriptDialog*>(data)); },
      G_CONNECT_DEFAULT);
  // Realizing creates the box's GdkWindow before the automation text is set and before the box
  // appears.
  gtk_widget_realize(box);
  show_text_to_automation(GTK_WINDOW(box), automation_text_property, webkit_script_dialog_get_message(dialog));
  gtk_widget_show(box);
  return TRUE;
}

}  // namespace

void show_script_dialogs_as_own(WebKitWebView* view, const std::string& title) {
  // The view owns this copy and frees it when it is finalized or the title is replaced.
  g_object_set_data_full(G_OBJECT(view), title_key, g_strdup(title.c_str()), g_free);
  g_signal_connect(view, "script-dialog", G_CALLBACK(show), nullptr);
}

}  // namespace velumark::platform::gtk
