// The desktop shell: a GTK window with a WebKitGTK web view showing the embedded front end, the
// IPC bridge that carries the page's commands, callbacks, channels and events, the asset scheme
// for local media, and the plug-ins the page uses. The program assembles it with a Builder
// (plug-ins, command handler, setup hook), builds the App from its configuration and hands the
// main thread to `App::run`.
#pragma once

#include "core/channel.hpp"
#include "core/event_sink.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorvik::shell {

// The optional plug-ins; the core ones (event, app, resources, window, webview, path, menu,
// tray, image) are always there.
enum class Plugin { updater = 1, process, dialog, opener };

struct WindowConfig {
  std::string label;
  std::string title;
  std::string url;     // page of the embedded front end, e.g. "index.html"
  double width = 800;  // logical pixels
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  bool file_drop = true;  // dropped files go to the page as drag-and-drop events
};

struct UpdaterConfig {
  bool active = false;
  std::vector<std::string> endpoints;  // https; "{{current_version}}", "{{target}}", "{{arch}}"
  std::string public_key;              // base64 of the minisign key file
};

struct PageFile {
  std::string mime_type;
  std::string bytes;
};
// The embedded front end: the file at a path such as "/index.html", or nothing.
using PageSource = std::function<std::optional<PageFile>(std::string_view path)>;

struct ShellConfig {
  std::string product_name;
  std::string version;
  std::string identifier;  // the bundle identifier, also the data folder's name
  std::string package_name;
  std::vector<WindowConfig> windows;
  std::string content_security_policy;
  UpdaterConfig updater;
  std::vector<std::string> opener_scope;  // see url_scope.hpp
  PageSource page_source;
  // Asked to close, the main window first lets the page save what it has not saved yet (the
  // page's `window.__ZORVIK_BEFORE_CLOSE__`), waiting this long at most.
  std::chrono::milliseconds page_save_limit{3000};
};

// One application command from the page (never a plug-in command). Answer it exactly once,
// from any thread, through `reply`.
struct IpcCall {
  std::string name;
  std::string body;       // JSON text, or the raw bytes
  bool raw_body = false;  // sent as application/octet-stream
  std::vector<std::pair<std::string, std::string>> headers;
  // The call is answered once, through one of these two: a JSON value (resolved or rejected),
  // or a result of raw bytes (sent as application/octet-stream).
  std::function<void(bool resolved, std::string json)> reply;
  std::function<void(std::string bytes)> reply_bytes;
  std::shared_ptr<core::EventSink> events;
  std::function<std::shared_ptr<core::Channel>(std::uint64_t channel_id)> open_channel;
};

enum class RunEventKind { ready = 1, window_destroyed, exit_requested, exit };
struct RunEvent {
  RunEventKind kind = RunEventKind::ready;
  std::string label;  // the window, for window events
};

struct Monitor {
  std::uint32_t work_area_width = 0;  // physical pixels
  std::uint32_t work_area_height = 0;
  double scale_factor = 1.0;
};

class App;
class SingleInstance;

// A window of the application, owned by the App.
class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;
  // The monitor the window is on, or the primary one; nothing when the display has none.
  virtual std::optional<Monitor> current_monitor() const = 0;
  virtual std::optional<Monitor> primary_monitor() const = 0;
  virtual void set_min_size(double logical_width, double logical_height) = 0;
  virtual void maximize() = 0;
  virtual bool is_maximized() const = 0;
  // Asks to close the window, as the close button does.
  virtual void close() = 0;
};

// Further windows with a web view of their own that show outside pages (the help windows). They
// never get the internals object, the opener's script or the program's schemes: their pages
// cannot reach the commands or local files.
enum class NavigationOutcome { allow = 1, external, block };

// Logical pixels: the outer frame's position and the inner size.
struct WebWindowGeometry {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

struct WebWindowSpec {
  std::string label;
  std::string title;
  std::string url;
  double width = 800;  // inner size
  double height = 600;
  double min_width = 0;
  double min_height = 0;
  // The outer position; without one the window is centred on the screen.
  std::optional<std::pair<double, double>> position;
  // Every navigation of the main frame (the first load included) and every new-window request:
  // `allow` loads it here (a new window is still refused), `external` opens it in the default
  // browser. Pages embedded in the main frame's page load whatever it says.
  std::function<NavigationOutcome(std::string_view url)> navigation_rule;
  // After the window was moved or resized, and when closing is requested; not while minimised.
  std::function<void(const WebWindowGeometry& geometry)> on_geometry;
};

using CommandHandler = std::function<void(IpcCall call)>;
using SetupHook = std::function<void(App& app)>;
using RunEventHandler = std::function<void(const RunEvent& event)>;

class App {
 public:
  virtual ~App() = default;

  virtual const ShellConfig& config() const = 0;
  virtual Window* window(std::string_view label) = 0;

  // The path resolver: the data folder (roaming folder joined with the identifier), the
  // resource folder and the cache folder (cache base joined with the identifier).
  virtual std::expected<std::filesystem::path, std::string> data_dir() const = 0;
  virtual std::expected<std::filesystem::path, std::string> resource_dir() const = 0;
  virtual std::expected<std::filesystem::path, std::string> cache_dir() const = 0;

  // Events to the page, from any thread.
  virtual std::shared_ptr<core::EventSink> events() const = 0;

  // Runs the event loop: creates the configured windows when the loop is ready, runs the
  // setup hook, then hands every run event to `handler` until the last window has closed and
  // the exit event has been handled. Answers the exit code.
  virtual int run(RunEventHandler handler) = 0;

  // Ends the event loop with `code` (from the main thread).
  virtual void exit(int code) = 0;

  // Further web windows, from the main thread. Building fails on a label that is in use.
  virtual std::expected<void, std::string> open_web_window(WebWindowSpec spec) = 0;
  // For an open further window: the address its web view shows (nothing when it is not open);
  // loading another address; unminimising, showing and focusing it.
  virtual std::optional<std::string> web_window_address(std::string_view label) = 0;
  virtual std::expected<void, std::string> navigate_web_window(std::string_view label,
                                                               const std::string& url) = 0;
  virtual std::expected<void, std::string> present_web_window(std::string_view label) = 0;

  // The native id of a window (its X11 window), when it has one.
  virtual std::optional<std::int64_t> native_window_id(std::string_view label) = 0;

  // Runs `function_body` (the body of an async JavaScript function) in the main web view and
  // answers its result as JSON. For tests that drive the page; the program never calls it.
  virtual void evaluate_in_page(
      std::string function_body,
      std::function<void(std::expected<std::string, std::string>)> done) = 0;
};

class Builder {
 public:
  Builder& plugin(Plugin plugin);
  Builder& invoke_handler(CommandHandler handler);
  Builder& setup(SetupHook hook);
  // The run's claim on its application id (single_instance.hpp): while the event loop runs,
  // every later start of the same id raises the main window; once the loop has ended the id is
  // given up, so a start during the exit handling opens a window of its own.
  Builder& single_instance(std::shared_ptr<SingleInstance> instance);

  // Initialises GTK and WebKit and builds the application; the error is an English text (no
  // display, for instance). Windows are created only when `App::run` starts.
  std::expected<std::unique_ptr<App>, std::string> build(ShellConfig config);

 private:
  std::vector<Plugin> plugins_;
  CommandHandler handler_;
  SetupHook setup_;
  std::shared_ptr<SingleInstance> instance_;
};

}  // namespace zorvik::shell
