// Further windows that show outside pages (the help windows): a web view in a web context of its
// own, so their pages share no storage, process or scheme with the program's page and never see
// the internals object. What the main frame shows follows the window's rule
// (`web_window_action`).
#include "shell/web_window.hpp"

#include "shell/paths.hpp"
#include "shell/shell_core.hpp"
#include "shell/web_window_policy.hpp"

#include "core/desktop_open.hpp"

#include <memory>

namespace zorvik::shell {
namespace {

struct WebWindowHandlers {
  std::function<NavigationOutcome(std::string_view url)> navigation_rule;
  std::function<void(const WebWindowGeometry& geometry)> on_geometry;
};

void open_outside(const char* uri) {
  if (uri != nullptr) {
    (void)core::open_with_desktop(uri);  // the browser's own failures are not ours to report
  }
}

NavigationOutcome outcome_for(const WebWindowHandlers& own, const char* uri) {
  return uri != nullptr && own.navigation_rule ? own.navigation_rule(uri)
                                               : NavigationOutcome::block;
}

// True when the signal is handled here (the decision made), false to leave it to the web view.
bool act(WebWindowAction action, const char* uri) {
  if (action == WebWindowAction::open_outside) {
    open_outside(uri);
  }
  return action != WebWindowAction::proceed;
}

// Navigation actions come for the main frame and for embedded pages alike, without saying which:
// an address for the browser is let through and decided at its reply, which names the frame.
gboolean on_web_window_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                              WebKitPolicyDecisionType type, gpointer data) {
  const auto& own = *static_cast<WebWindowHandlers*>(data);
  const char* uri = nullptr;
  WebWindowStage stage = WebWindowStage::navigation;
  WebWindowFrame frame = WebWindowFrame::unknown;
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      stage = type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION ? WebWindowStage::navigation
                                                                    : WebWindowStage::new_window;
      break;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
      stage = WebWindowStage::response;
      frame = webkit_response_policy_decision_is_main_frame_main_resource(response)
                  ? WebWindowFrame::main
                  : WebWindowFrame::embedded;
      break;
    }
    default:
      return FALSE;
  }
  if (!act(web_window_action(stage, frame, outcome_for(own, uri)), uri)) {
    return FALSE;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Only main-frame loads fail here. One for the browser that failed before its reply (no
// connection, a certificate error) still goes to the browser, and no error page replaces the
// help page; the loads stopped above end with errors of their own that need nothing more.
gboolean on_web_window_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                   gpointer data) {
  if (g_error_matches(error, WEBKIT_POLICY_ERROR,
                      WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
      g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
    return FALSE;
  }
  const auto& own = *static_cast<WebWindowHandlers*>(data);
  return act(web_window_action(WebWindowStage::load_failure, WebWindowFrame::main,
                               outcome_for(own, uri)),
             uri)
             ? TRUE
             : FALSE;
}

GtkWidget* on_web_window_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;
}

void report_geometry(GtkWindow* window, const WebWindowHandlers& handlers) {
  if (!handlers.on_geometry) {
    return;
  }
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk_window == nullptr ||
      (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_ICONIFIED) != 0) {
    return;  // a minimised window keeps the bounds it had
  }
  // GTK 3 already gives positions and sizes in logical pixels.
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  gtk_window_get_position(window, &x, &y);
  gtk_window_get_size(window, &width, &height);
  if (width <= 0 || height <= 0) {
    return;
  }
  handlers.on_geometry(WebWindowGeometry{static_cast<double>(x), static_cast<double>(y),
                                         static_cast<double>(width), static_cast<double>(height)});
}

gboolean on_web_window_configure(GtkWidget* window, GdkEvent*, gpointer data) {
  report_geometry(GTK_WINDOW(window), *static_cast<WebWindowHandlers*>(data));
  return FALSE;
}

gboolean on_web_window_delete(GtkWidget* window, GdkEvent*, gpointer data) {
  report_geometry(GTK_WINDOW(window), *static_cast<WebWindowHandlers*>(data));
  return FALSE;  // closes
}

void delete_handlers(gpointer data, GClosure*) {
  delete static_cast<WebWindowHandlers*>(data);
}

WebKitWebContext* web_window_context(ShellCore& core) {
  if (core.web_window_context == nullptr) {
    // Their own storage below the program's folders, so a chat keeps its conversation.
    const auto data = app_data_folder(core.config.identifier);
    const auto cache = app_cache_folder(core.config.identifier);
    WebKitWebsiteDataManager* manager =
        data && cache ? webkit_website_data_manager_new(
                            "base-data-directory", (*data / "help-web").c_str(),
                            "base-cache-directory", (*cache / "help-web").c_str(), nullptr)
                      : webkit_website_data_manager_new_ephemeral();
    core.web_window_context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
  }
  return core.web_window_context;
}

}  // namespace

GtkWindow* build_web_window(ShellCore& core, const WebWindowSpec& spec) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), spec.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), static_cast<int>(spec.width),
                              static_cast<int>(spec.height));
  GdkGeometry hints{};
  hints.min_width = static_cast<int>(spec.min_width);
  hints.min_height = static_cast<int>(spec.min_height);
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  if (spec.position) {
    gtk_window_move(GTK_WINDOW(window), static_cast<int>(spec.position->first),
                    static_cast<int>(spec.position->second));
  } else {
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  }

  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_window_context(core), nullptr));
  const auto connect = [](gpointer instance, const char* signal, GCallback callback,
                          const WebWindowSpec& handlers) {
    g_signal_connect_data(instance, signal, callback,
                          new WebWindowHandlers{handlers.navigation_rule, handlers.on_geometry},
                          delete_handlers, static_cast<GConnectFlags>(0));
  };
  connect(view, "decide-policy", G_CALLBACK(on_web_window_policy), spec);
  connect(view, "load-failed", G_CALLBACK(on_web_window_load_failed), spec);
  g_signal_connect(view, "create", G_CALLBACK(on_web_window_create), nullptr);
  connect(window, "configure-event", G_CALLBACK(on_web_window_configure), spec);
  connect(window, "delete-event", G_CALLBACK(on_web_window_delete), spec);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(view, spec.url.c_str());
  return GTK_WINDOW(window);
}

WebKitWebView* web_view_of(GtkWindow* window) {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
  return child != nullptr && WEBKIT_IS_WEB_VIEW(child) ? WEBKIT_WEB_VIEW(child) : nullptr;
}

}  // namespace zorvik::shell
