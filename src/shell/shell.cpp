/*
 * Runs the application: `Builder::build` prepares GTK, the shared `ShellCore`, the WebKit context
 * with its three schemes and the media server, and `AppImpl::run` creates the windows from inside
 * the GTK loop. GTK callbacks work on that one `ShellCore`; records that may outlive it hold weak
 * pointers. Closing the main window first gives the page a limited time to save. The loop ends
 * when the count of open windows reaches zero or through `request_exit`, and the process may then
 * replace itself to restart.
 */
#include "shell/shell.hpp"

#include "shell/bridge_script.hpp"
#include "shell/context_menu.hpp"
#include "shell/main_thread.hpp"
#include "shell/media_permission.hpp"
#include "shell/paths.hpp"
#include "shell/shell_core.hpp"
#include "shell/single_instance.hpp"
#include "shell/web_window.hpp"

#include "core/asset_scope.hpp"
#include "core/breadcrumbs.hpp"
#include "core/current_executable.hpp"
#include "webassets/csp.hpp"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string_view>

namespace zorvik::shell {
namespace {

// Gives nothing for a missing monitor or an empty work area. A work area of 1920 by 1050 at scale
// 2 is reported as 3840 by 2100 with scale 2.0.
std::optional<Monitor> monitor_info(GdkMonitor* monitor) {
  if (monitor == nullptr) {
    return std::nullopt;
  }
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
  if (area.width <= 0 || area.height <= 0) {
    return std::nullopt;
  }
  // GDK gives the work area in logical pixels; the physical size is that times the scale.
  return Monitor{static_cast<std::uint32_t>(area.width * scale),
                 static_cast<std::uint32_t>(area.height * scale), static_cast<double>(scale)};
}

// A handle to a GTK window that it does not own. Once GTK destroys the window, `window_` turns
// null, the queries give nothing or false and the actions do nothing, so a caller may hold the
// handle past the window's end.
class WindowImpl final : public Window {
 public:
  WindowImpl(std::string label, GtkWindow* window) : label_(std::move(label)), window_(window) {
    // Cleared by GTK when the window is destroyed, so a closed window is simply gone.
    g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  }
  // Without this, GTK would later write null into the memory of a handle that no longer exists.
  ~WindowImpl() override {
    if (window_ != nullptr) {
      g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
    }
  }
  // GTK holds the address of this object's `window_`; a copy would have a pointer that GTK does
  // not clear.
  WindowImpl(const WindowImpl&) = delete;
  WindowImpl& operator=(const WindowImpl&) = delete;

  const std::string& label() const override { return label_; }
  GtkWindow* gtk_window() const { return window_; }

  std::optional<Monitor> current_monitor() const override {
    GdkWindow* gdk_window =
        window_ != nullptr ? gtk_widget_get_window(GTK_WIDGET(window_)) : nullptr;
    // A GTK widget has no GDK window until it is realized, so a window not yet shown has no
    // monitor either.
    if (gdk_window == nullptr) {
      return std::nullopt;
    }
    return monitor_info(
        gdk_display_get_monitor_at_window(gdk_window_get_display(gdk_window), gdk_window));
  }

  std::optional<Monitor> primary_monitor() const override {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) {
      return std::nullopt;
    }
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) {
      monitor = gdk_display_get_monitor(display, 0);  // X servers without a marked primary
    }
    return monitor_info(monitor);
  }

  void set_min_size(double logical_width, double logical_height) override {
    if (window_ == nullptr) {
      return;
    }
    // Fractions are cut off: 799.6 becomes 799.
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(logical_width);
    hints.min_height = static_cast<int>(logical_height);
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }

  void maximize() override {
    if (window_ != nullptr)
      gtk_window_maximize(window_);
  }
  bool is_maximized() const override {
    return window_ != nullptr && gtk_window_is_maximized(window_);
  }
  // Asks like the close button does: the main window still goes through `on_main_delete` and may
  // stay open while the page saves.
  void close() override {
    if (window_ != nullptr)
      gtk_window_close(window_);
  }

 private:
  std::string label_;
  GtkWindow* window_;  // null once destroyed
};

// The three scheme callbacks receive the `ShellCore` pointer that `Builder::build` registered with
// each scheme.
void on_page_request(WebKitURISchemeRequest* request, gpointer core) {
  handle_page_request(*static_cast<ShellCore*>(core), request);
}
void on_ipc_request(WebKitURISchemeRequest* request, gpointer core) {
  handle_ipc_request(*static_cast<ShellCore*>(core), request);
}
void on_asset_request(WebKitURISchemeRequest* request, gpointer core) {
  handle_asset_request(*static_cast<ShellCore*>(core), request);
}

// The slash after the origin is part of the test; without it, a host that merely begins with the
// same letters would pass too.
bool is_embedded(const char* uri) {
  return uri != nullptr &&
         std::string_view(uri).starts_with(std::string(webassets::k_page_origin) + "/");
}

// The web view stays on the embedded page: other navigations and new windows are refused
// (links to outside pages go to the system browser through the opener).
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  // Returning TRUE tells WebKit that the decision has been made here. `about:blank` is let through
  // besides the embedded page.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (is_embedded(uri) || (uri != nullptr && std::string_view(uri) == "about:blank")) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // Other decisions, such as those on responses, are left to WebKit's default.
  return FALSE;
}

// The microphone for the embedded page (the voice clone records in the page); every other
// request (camera, screen, notifications, location, device details ...) is refused.
gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    const CaptureRequest capture{
        .audio = webkit_user_media_permission_is_for_audio_device(media) != FALSE,
        .video = webkit_user_media_permission_is_for_video_device(media) != FALSE,
        .display = webkit_user_media_permission_is_for_display_device(media) != FALSE};
    const char* uri = webkit_web_view_get_uri(view);
    // A request that is not for user media, or that `allow_capture` turns down, falls through to
    // the denial below. A view without an address is passed on as empty text.
    if (allow_capture(capture, uri != nullptr ? uri : "")) {
      core::add_breadcrumb("microphone granted to the page");
      webkit_permission_request_allow(request);
      return TRUE;
    }
  }
  webkit_permission_request_deny(request);
  return TRUE;
}

// A null result makes no new view, which refuses windows opened by script.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED && is_embedded(webkit_web_view_get_uri(view))) {
    core::add_breadcrumb("page loaded");
  }
}

// Loads the page again in a new web process, so a crash of the old one does not leave an empty
// window.
gboolean on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason,
                                   gpointer) {
  core::add_breadcrumb("web view process ended");
  webkit_web_view_reload(view);
  return TRUE;
}

// Another start of the application handed over to this run: the user asked for the window.
void raise_main_window(ShellCore& core) {
  // During an exit the window is about to be destroyed, so it is not brought forward again.
  if (core.main_window == nullptr || core.quitting) {
    return;
  }
  core::add_breadcrumb("window raised for another start");
  // A minimized window is restored first, then presented.
  gtk_window_deiconify(core.main_window);
  gtk_window_present(core.main_window);
}

// Allocated for each window and freed by `on_window_destroy`, which runs once for it. The weak
// pointer keeps a window from prolonging the life of the core.
struct WindowRecord {
  std::weak_ptr<ShellCore> core;
  std::string label;
};

// Closing the main window lets the page save first: edits wait up to 600 ms before the page
// writes them, and a window that closed at once would lose them. The page's hook answers a
// promise that settles once everything is written; a page without the hook answers at once.
constexpr std::string_view kBeforeClose = R"JS(
  const hook = window.__ZORVIK_BEFORE_CLOSE__;
  if (typeof hook === 'function') await hook();
  return null;
)JS";

// Ties an answer to the close request that caused it. The timer and the script call each get their
// own copy, because each is freed on its own schedule.
struct CloseRound {
  std::weak_ptr<ShellCore> core;
  std::uint64_t round = 0;
};

// The id is reset to zero because removing a source that has already ended makes GLib complain.
void stop_page_save_timer(ShellCore& core) {
  if (core.page_save_timer != 0) {
    g_source_remove(core.page_save_timer);
    core.page_save_timer = 0;
  }
}

// The page has saved, or will not answer in time: the window closes now.
void close_after_page_save(ShellCore& core, std::uint64_t round) {
  // The page's answer and the timer race, and the first one wins. If the timer fires in round 1,
  // it clears `page_saving`, and the page's later answer for round 1 stops here.
  if (!core.page_saving || round != core.closing_round) {
    return;  // a late answer to a request that has already ended
  }
  core.page_saving = false;
  // From here on `on_main_delete` lets the window close without asking the page again.
  core.close_confirmed = true;
  stop_page_save_timer(core);
  // On a later turn of the loop: the answer arrives inside the web view's own callback, which
  // must not destroy it.
  post_to_main([weak = core.weak_from_this()] {
    auto alive = weak.lock();
    if (alive && alive->main_window != nullptr) {
      gtk_widget_destroy(GTK_WIDGET(alive->main_window));
    }
  });
}

void on_page_saved(GObject* view, GAsyncResult* result, gpointer data) {
  // Takes the record over, so it is freed on each path, also when the core is gone.
  std::unique_ptr<CloseRound> round(static_cast<CloseRound*>(data));
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  // A failed save is the page's to report; the window closes either way.
  if (value != nullptr) {
    g_object_unref(value);
  }
  g_clear_error(&error);
  if (auto core = round->core.lock()) {
    close_after_page_save(*core, round->round);
  }
}

// The limit for a page that hangs or answers too slowly. The record is only borrowed here; GLib
// frees it through `delete_close_round` when the source ends.
gboolean on_page_save_timeout(gpointer data) {
  const auto* round = static_cast<const CloseRound*>(data);
  if (auto core = round->core.lock()) {
    // Must come before the call below, which would otherwise try to remove the source that is
    // still running.
    core->page_save_timer = 0;  // this source ends when the callback returns
    close_after_page_save(*core, round->round);
  }
  return G_SOURCE_REMOVE;
}

void delete_close_round(gpointer data) {
  delete static_cast<CloseRound*>(data);
}

// Unlike `WindowRecord`, this one lives as long as its signal connection, since a close request
// can arrive several times.
struct CloseGuard {
  std::weak_ptr<ShellCore> core;
};

// The main window's close request (the close button, the window manager, `Window::close`).
gboolean on_main_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto core = static_cast<CloseGuard*>(data)->core.lock();
  // No waiting when the core is gone, when the close is already confirmed, or when the view shows
  // something other than the embedded page, where the save hook is not to be expected.
  if (!core || core->close_confirmed || !core->page_at_embedded_origin()) {
    return FALSE;  // closes
  }
  if (core->page_saving) {
    // Asked again while the page saves: the user means it.
    core->page_saving = false;
    core->close_confirmed = true;
    stop_page_save_timer(*core);
    return FALSE;
  }
  core->page_saving = true;
  const std::uint64_t round = ++core->closing_round;
  // A negative limit would turn into a huge unsigned delay, so it is raised to zero.
  const auto limit = std::max<std::int64_t>(0, core->config.page_save_limit.count());
  // The timer starts before the script call, so the window closes even if the page's promise does
  // not settle.
  core->page_save_timer =
      g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(limit), on_page_save_timeout,
                         new CloseRound{core, round}, delete_close_round);
  webkit_web_view_call_async_javascript_function(
      core->main_view, kBeforeClose.data(), static_cast<gssize>(kBeforeClose.size()), nullptr,
      nullptr, nullptr, nullptr, on_page_saved, new CloseRound{core, round});
  return TRUE;  // stays open until the page has answered
}

// Runs once the window is really going away, however it was closed, and does the bookkeeping for
// main and further windows alike.
void on_window_destroy(GtkWidget*, gpointer data) {
  std::unique_ptr<WindowRecord> record(static_cast<WindowRecord*>(data));
  auto core = record->core.lock();
  if (!core) {
    return;
  }
  if (record->label == core->main_label) {
    // The pointers are cleared before the event is sent, so a handler that runs now already sees
    // that there is no main window. Clearing `page_saving` makes a late save answer harmless.
    core->main_window = nullptr;
    core->main_view = nullptr;
    core->page_saving = false;
    stop_page_save_timer(*core);
  }
  core->send_run_event(RunEventKind::window_destroyed, record->label);
  // `create_window` and `open_web_window` each add one for a window. With two windows open,
  // closing the first leaves 1 and the loop goes on; closing the second gives 0 and ends it.
  if (--core->open_windows == 0) {
    // The last window closed: the application ends (nothing vetoes the request).
    core->send_run_event(RunEventKind::exit_requested);
    gtk_main_quit();
  }
}

// Carries the caller's callback through WebKit's asynchronous call; `on_page_script` frees it
// after calling `done` once.
struct PageScript {
  std::weak_ptr<ShellCore> core;
  std::function<void(std::expected<std::string, std::string>)> done;
};

void on_page_script(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PageScript> script(static_cast<PageScript*>(data));
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value == nullptr) {
    // The message is copied before the error that owns it is cleared.
    std::string message = error != nullptr ? error->message : "the script failed";
    g_clear_error(&error);
    script->done(std::unexpected(message));
    return;
  }
  char* json = jsc_value_to_json(value, 0);
  // A value without a JSON form, such as undefined, is reported as null.
  std::string text = json != nullptr ? json : "null";
  g_free(json);
  g_object_unref(value);
  script->done(std::move(text));
}

// The application object behind `App`. It shares the core with the callbacks and owns the window
// handles, while GTK owns the windows themselves.
class AppImpl final : public App {
 public:
  explicit AppImpl(std::shared_ptr<ShellCore> core) : core_(std::move(core)) {}

  // Withdraws the process-wide scope that `Builder::build` installed.
  ~AppImpl() override { core::install_asset_scope(nullptr); }

  const ShellConfig& config() const override { return core_->config; }

  // Handles of closed windows can remain in the list and are skipped here. The list owns the
  // result: `open_web_window` drops closed handles, so a pointer to one must not be used after
  // that call.
  Window* window(std::string_view label) override {
    for (auto& window : windows_) {
      if (window->label() == label && window->gtk_window() != nullptr) {
        return window.get();
      }
    }
    return nullptr;
  }

  std::expected<std::filesystem::path, std::string> data_dir() const override {
    return app_data_folder(core_->config.identifier);
  }

  std::expected<std::filesystem::path, std::string> resource_dir() const override {
    return core::resource_folder(core_->config.package_name);
  }

  std::expected<std::filesystem::path, std::string> cache_dir() const override {
    return app_cache_folder(core_->config.identifier);
  }

  std::shared_ptr<core::EventSink> events() const override { return core_->event_sink(); }

  // Blocks until the loop ends. The run handler is stored first, since `ready` already sends
  // events.
  int run(RunEventHandler handler) override {
    core_->run_handler = std::move(handler);
    if (core_->instance) {
      core_->instance->on_activate([weak = std::weak_ptr<ShellCore>(core_)] {
        if (auto core = weak.lock()) {
          raise_main_window(*core);
        }
      });
    }
    // Queued, so the windows and the setup hook run inside the loop, where a quit request takes
    // effect.
    post_to_main([this] { ready(); });
    gtk_main();
    if (core_->instance) {
      // Released before a possible restart, because the program started in its place asks for the
      // single instance again.
      core_->instance->release();
    }
    core_->send_run_event(RunEventKind::exit);
    // A successful restart does not come back; if it fails, or the executable's path is unknown,
    // the exit code is returned as usual.
    if (core_->restart_requested && core_->executable) {
      restart();
    }
    return core_->exit_code;
  }

  void exit(int code) override { core_->request_exit(code); }

  std::expected<void, std::string> open_web_window(WebWindowSpec spec) override {
    // Clearing out closed windows first keeps the list from growing and frees their labels for
    // reuse.
    std::erase_if(windows_, [](const auto& window) { return window->gtk_window() == nullptr; });
    if (window(spec.label) != nullptr) {
      return std::unexpected("a window with label `" + spec.label + "` already exists");
    }
    GtkWindow* window = build_web_window(*core_, spec);
    // The count and the destroy handler belong together: one without the other would end the loop
    // too early or not at all.
    ++core_->open_windows;
    auto* record = new WindowRecord{core_, spec.label};
    g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroy), record);
    windows_.push_back(std::make_unique<WindowImpl>(spec.label, window));
    return {};
  }

  std::optional<std::string> web_window_address(std::string_view label) override {
    WebKitWebView* view = open_web_view(label);
    if (view == nullptr) {
      return std::nullopt;
    }
    const char* uri = webkit_web_view_get_uri(view);
    // Empty text means that the window exists but has no address yet; no value means that there is
    // no such further window.
    return std::string(uri != nullptr ? uri : "");
  }

  std::expected<void, std::string> navigate_web_window(std::string_view label,
                                                       const std::string& url) override {
    WebKitWebView* view = open_web_view(label);
    if (view == nullptr) {
      return std::unexpected("window `" + std::string(label) + "` not found");
    }
    webkit_web_view_load_uri(view, url.c_str());
    return {};
  }

  std::expected<void, std::string> present_web_window(std::string_view label) override {
    // The cast holds because `windows_` stores nothing but `WindowImpl`.
    auto* window = static_cast<WindowImpl*>(this->window(label));
    if (window == nullptr || window->gtk_window() == nullptr) {
      return std::unexpected("window `" + std::string(label) + "` not found");
    }
    gtk_window_deiconify(window->gtk_window());
    gtk_widget_show(GTK_WIDGET(window->gtk_window()));
    gtk_window_present(window->gtk_window());
    return {};
  }

  std::optional<std::int64_t> native_window_id(std::string_view label) override {
    auto* window = static_cast<WindowImpl*>(this->window(label));
    GdkWindow* gdk_window = window != nullptr && window->gtk_window() != nullptr
                                ? gtk_widget_get_window(GTK_WIDGET(window->gtk_window()))
                                : nullptr;
    // An id exists only under X11 and after the window is realized; on Wayland the result is
    // empty.
    if (gdk_window == nullptr || !GDK_IS_X11_WINDOW(gdk_window)) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(gdk_x11_window_get_xid(gdk_window));
  }

  void evaluate_in_page(
      std::string function_body,
      std::function<void(std::expected<std::string, std::string>)> done) override {
    // In this case `done` runs before the function returns; otherwise it runs later, from the
    // loop. Callers have to cope with both.
    if (!core_->page_at_embedded_origin()) {
      done(std::unexpected(std::string("the page is not shown")));
      return;
    }
    webkit_web_view_call_async_javascript_function(
        core_->main_view, function_body.c_str(), static_cast<gssize>(function_body.size()), nullptr,
        nullptr, nullptr, nullptr, on_page_script, new PageScript{core_, std::move(done)});
  }

 private:
  // The configured windows exist before the setup hook runs, so the hook can look them up by
  // label; the ready event comes last.
  void ready() {
    for (const auto& config : core_->config.windows) {
      create_window(config);
    }
    if (core_->setup) {
      core_->setup(*this);
    }
    core_->send_run_event(RunEventKind::ready);
  }

  // Builds a window in the order it needs: scripts and signals first, then the records for
  // closing, and the page load at the end, so no navigation escapes the policy and no document
  // starts without its scripts.
  void create_window(const WindowConfig& config) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), static_cast<int>(config.width),
                                static_cast<int>(config.height));
    if (config.min_width || config.min_height) {
      GdkGeometry hints{};
      // A bound that is not set becomes 0, which leaves that direction free: a minimum width of
      // 800 alone gives 800 by 0.
      hints.min_width = static_cast<int>(config.min_width.value_or(0));
      hints.min_height = static_cast<int>(config.min_height.value_or(0));
      gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Only the embedded page's own top frame gets the internals object.
    const std::string allowed = std::string(webassets::k_page_origin) + "/*";
    // WebKit expects a null-terminated list. It points into `allowed`, which therefore has to
    // outlive both script constructions.
    const gchar* allow_list[] = {allowed.c_str(), nullptr};
    // The media server's address is written into the script, so the server has to be started
    // before the windows are made; without a server the address is empty.
    const std::string internals =
        internals_script(config.label, config.label,
                         core_->media_server ? core_->media_server->base_url() : std::string());
    WebKitUserScript* script =
        webkit_user_script_new(internals.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    if (core_->has_plugin(Plugin::opener)) {
      const std::string opener = opener_script();
      WebKitUserScript* links =
          webkit_user_script_new(opener.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
      webkit_user_content_manager_add_script(content, links);
      webkit_user_script_unref(links);
    }

    // The context carries the registered schemes and the storage folders, and it can be given only
    // at construction. The view keeps its own reference to the content manager, so the local one
    // is dropped.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", core_->context,
                                              "user-content-manager", content, nullptr));
    g_object_unref(content);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                     nullptr);
    if (config.label == "main") {
      g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    }
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

    // The first configured window becomes the main one, whatever its label. The save before
    // closing, raising for another start and `evaluate_in_page` all work on it.
    if (core_->main_view == nullptr) {
      // Only the main view may capture, and then only the microphone (on_permission_request).
      webkit_settings_set_enable_media_stream(webkit_web_view_get_settings(view), TRUE);
      g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
      core_->main_window = GTK_WINDOW(window);
      core_->main_view = view;
      core_->main_label = config.label;
      // The connection owns the guard and deletes it when the handler is disconnected, which
      // includes the window's destruction.
      g_signal_connect_data(
          window, "delete-event", G_CALLBACK(on_main_delete), new CloseGuard{core_},
          [](gpointer data, GClosure*) { delete static_cast<CloseGuard*>(data); },
          static_cast<GConnectFlags>(0));
    }
    if (config.file_drop) {
      attach_file_drop(*core_, view, config.label);
    }
    ++core_->open_windows;
    auto* record = new WindowRecord{core_, config.label};
    g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroy), record);
    windows_.push_back(std::make_unique<WindowImpl>(config.label, GTK_WINDOW(window)));

    gtk_widget_show_all(window);
    // A `url` of `index.html` loads `/index.html` under the page origin and is answered by
    // `handle_page_request`.
    const std::string url = std::string(webassets::k_page_origin) + "/" + config.url;
    webkit_web_view_load_uri(view, url.c_str());
  }

  void restart() {
    // The entries point into `core_->arguments`, so that list must not change before the call; the
    // trailing null is what `execv` requires.
    std::vector<char*> argv;
    argv.reserve(core_->arguments.size() + 1);
    for (auto& argument : core_->arguments) {
      argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    // Replacing the process discards unwritten stdio buffers, so they are written out now. `execv`
    // returns only on failure, and then the line after it reports why.
    std::fflush(nullptr);
    ::execv(core_->executable->c_str(), argv.data());
    std::perror("zorvik: restart failed");
  }

  // The web view of an open further window, or null.
  WebKitWebView* open_web_view(std::string_view label) {
    auto* window = static_cast<WindowImpl*>(this->window(label));
    // The main window is left out on purpose: `navigate_web_window` cannot move it away from the
    // embedded page, and `web_window_address` gives nothing for it.
    if (window == nullptr || window->gtk_window() == nullptr ||
        window->gtk_window() == core_->main_window) {
      return nullptr;
    }
    return web_view_of(window->gtk_window());
  }

  std::shared_ptr<ShellCore> core_;
  std::vector<std::unique_ptr<WindowImpl>> windows_;
};

// The page's storage (local storage, databases) and WebKit's caches live in the application's
// own data and cache folders; WebKit's default would be folders named after the program.
WebKitWebsiteDataManager* website_data_manager(const ShellConfig& config) {
  const auto data = app_data_folder(config.identifier);
  const auto cache = app_cache_folder(config.identifier);
  // Both folders are needed; if one is missing, neither is used.
  if (!data || !cache) {
    // Without them the page keeps its storage for this run only, rather than somewhere else.
    return webkit_website_data_manager_new_ephemeral();
  }
  return webkit_website_data_manager_new("base-data-directory", data->c_str(),
                                         "base-cache-directory", cache->c_str(), nullptr);
}

// The kernel ends each argument with a NUL, so a start with `--a` and `b` gives three entries, the
// program name first. Empty arguments are kept.
std::vector<std::string> own_arguments() {
  std::vector<std::string> arguments;
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string argument;
  while (std::getline(file, argument, '\0')) {
    arguments.push_back(argument);
  }
  return arguments;
}

}  // namespace

void ShellCore::send_run_event(RunEventKind kind, std::string label) {
  // Events sent before `run` has stored its handler are dropped.
  if (run_handler) {
    run_handler(RunEvent{kind, std::move(label)});
  }
}

void ShellCore::request_exit(int code) {
  // The latest code wins even when an exit is already under way, but the steps below are scheduled
  // just once.
  exit_code = code;
  if (quitting) {
    return;
  }
  quitting = true;
  // On a later turn of the loop: the request may come from inside one of the web view's own
  // callbacks, which must not destroy it.
  post_to_main([weak = weak_from_this()] {
    auto core = weak.lock();
    if (core && core->main_window != nullptr) {
      // Destroying the widget sends no delete event, so the page is not asked to save on this
      // path.
      gtk_widget_destroy(GTK_WIDGET(core->main_window));  // the last window's end quits the loop
    } else {
      gtk_main_quit();
    }
  });
}

Builder& Builder::plugin(Plugin plugin) {
  plugins_.push_back(plugin);
  return *this;
}

Builder& Builder::invoke_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

Builder& Builder::single_instance(std::shared_ptr<SingleInstance> instance) {
  instance_ = std::move(instance);
  return *this;
}

// Some steps depend on earlier ones: GTK comes before WebKit, the schemes before the first view,
// and the media server before the security policy that names its origin. Windows are not made here
// but in `run`. A failed display is the one error returned.
std::expected<std::unique_ptr<App>, std::string> Builder::build(ShellConfig config) {
  if (auto display = init_gtk(config); !display) {
    return std::unexpected(display.error());
  }
  // It has to be a shared pointer, because `weak_from_this` is used for work posted to later turns
  // of the loop.
  auto core = std::make_shared<ShellCore>();
  core->config = std::move(config);
  // The builder's settings are copied, not moved, so the builder keeps them.
  core->plugins = plugins_;
  core->handler = handler_;
  core->setup = setup_;
  core->instance = instance_;
  if (auto executable = core::current_executable()) {
    core->executable = *executable;
  }
  core->arguments = own_arguments();

  WebKitWebsiteDataManager* website_data = website_data_manager(core->config);
  core->context = webkit_web_context_new_with_website_data_manager(website_data);
  // The context holds its own reference from here on.
  g_object_unref(website_data);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(core->context);
  const std::string page(webassets::k_page_scheme);
  const std::string ipc(webassets::k_ipc_scheme);
  const std::string asset(webassets::k_asset_scheme);
  webkit_web_context_register_uri_scheme(core->context, page.c_str(), on_page_request, core.get(),
                                         nullptr);
  webkit_web_context_register_uri_scheme(core->context, ipc.c_str(), on_ipc_request, core.get(),
                                         nullptr);
  webkit_web_context_register_uri_scheme(core->context, asset.c_str(), on_asset_request, core.get(),
                                         nullptr);
  // A secure page gets crypto.randomUUID and the other secure-context APIs.
  webkit_security_manager_register_uri_scheme_as_secure(security, page.c_str());
  // The page reaches these two schemes from another origin, so they need CORS on top of the secure
  // mark.
  for (const auto& scheme : {ipc, asset}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  }

  core::install_asset_scope(core->scope);
  // A failed start is not fatal: the media address and origin stay empty, and a line on stderr
  // says so.
  if (auto media = MediaServer::start(core->scope)) {
    core->media_server = std::move(*media);
  } else {
    std::fprintf(stderr, "zorvik: %s; local media plays only through the asset scheme\n",
                 media.error().c_str());
  }
  core->content_security_policy =
      policy_with_media_origin(core->config.content_security_policy,
                               core->media_server ? core->media_server->origin() : std::string());
  return std::make_unique<AppImpl>(std::move(core));
}

}  // namespace zorvik::shell
