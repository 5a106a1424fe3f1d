// Further windows that show outside pages (the help windows): a web view in a web context of its
// own, so their pages share no storage, process or scheme with the program's page and never see
// the internals object. Every navigation asks the window's rule first.
#include "shell/web_window.hpp"

#include "shell/paths.hpp"
#include "shell/shell_core.hpp"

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

gboolean on_web_window_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                              WebKitPolicyDecisionType type, gpointer data) {
  auto* own = static_cast<WebWindowHandlers*>(data);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const NavigationOutcome outcome =
      uri != nullptr && own->navigation_rule ? own->navigation_rule(uri) : NavigationOutcome::block;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      outcome == NavigationOutcome::allow) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // A new window is always refused; what it would have shown goes to the browser.
  if (outcome != NavigationOutcome::block) {
    open_outside(uri);
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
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
