// Inside the shell: the state every part of it shares. Lives on the main thread; other threads
// reach it only through `post_to_main` with a weak reference.
#pragma once

#include "core/asset_scope_set.hpp"
#include "shell/event_router.hpp"
#include "shell/media_server.hpp"
#include "shell/shell.hpp"
#include "shell/update_manifest.hpp"

#include <webkit2/webkit2.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::shell {

// The answer to one page call, callable once from any thread: `resolved` with the result, or
// not with the rejection value, both as JSON texts.
using PluginReply = std::function<void(bool resolved, std::string json)>;
using ChannelOpener = std::function<std::shared_ptr<core::Channel>(std::uint64_t channel_id)>;

// An update found by `check`, kept under its resource id until it is installed or closed.
struct PendingUpdate {
  AvailableUpdate update;
  std::optional<std::filesystem::path> downloaded;  // verified file, after `download`
};

struct ShellCore : std::enable_shared_from_this<ShellCore> {
  ShellConfig config;
  std::vector<Plugin> plugins;
  CommandHandler handler;
  SetupHook setup;
  RunEventHandler run_handler;
  std::shared_ptr<SingleInstance> instance;  // null: every start is a run of its own

  WebKitWebContext* context = nullptr;
  // The further web windows' own context, made with the first of them (web_window.hpp).
  WebKitWebContext* web_window_context = nullptr;
  GtkWindow* main_window = nullptr;  // null once destroyed
  WebKitWebView* main_view = nullptr;
  std::string main_label;
  std::size_t open_windows = 0;

  EventRouter events;
  std::shared_ptr<core::AssetScopeSet> scope = std::make_shared<core::AssetScopeSet>();
  std::unique_ptr<MediaServer> media_server;  // null when it could not start
  // The page's policy with the media server's origin beside the asset scheme's.
  std::string content_security_policy;
  std::map<std::uint64_t, PendingUpdate> resources;
  std::uint64_t next_resource_id = 1;

  // The main window's close request while the page saves (see `ShellConfig::page_save_limit`):
  // `closing_round` tells a late answer of an earlier request from the current one.
  bool page_saving = false;
  bool close_confirmed = false;
  std::uint64_t closing_round = 0;
  guint page_save_timer = 0;

  int evaluations_in_flight = 0;
  int exit_code = 0;
  bool restart_requested = false;
  bool quitting = false;
  std::optional<std::filesystem::path> executable;  // as started, for restarts and updates
  std::vector<std::string> arguments;               // of this process, for restarts

  bool has_plugin(Plugin plugin) const;

  // True while the main web view shows the embedded page: only then does it get callbacks,
  // events and answers to commands.
  bool page_at_embedded_origin() const;

  // Runs a script in the main web view when it shows the embedded page; `done` runs after the
  // script has run (or at once when it cannot run).
  void evaluate(std::string script, std::function<void()> done = {});
  // Runs `work` once every script sent so far has run in the page, so an answer never
  // overtakes the channel messages and events sent before it.
  void after_sent_scripts(std::function<void()> work);

  void run_callback(std::uint64_t id, std::string_view payload_json);

  // An event to every subscriber (`to_label` empty) or to one window's.
  void emit(std::string_view event, std::optional<std::string_view> to_label,
            std::string_view payload_json);

  std::shared_ptr<core::EventSink> event_sink();
  std::shared_ptr<core::Channel> open_channel(std::uint64_t channel_id);

  void send_run_event(RunEventKind kind, std::string label = {});
  void request_exit(int code);
};

// One plug-in command of the page (`plugin:<plugin>|<command>`), on the main thread.
void dispatch_plugin_command(ShellCore& core, std::string_view plugin, std::string_view command,
                             const nlohmann::json& args, PluginReply reply,
                             ChannelOpener open_channel);

// The plug-ins with something of their own to do.
void dialog_plugin(ShellCore& core, std::string_view command, const nlohmann::json& args,
                   PluginReply reply);
void opener_plugin(ShellCore& core, std::string_view command, const nlohmann::json& args,
                   PluginReply reply);
void updater_plugin(ShellCore& core, std::string_view command, const nlohmann::json& args,
                    PluginReply reply, ChannelOpener open_channel);

// Scheme handlers, on the main thread.
void handle_page_request(ShellCore& core, WebKitURISchemeRequest* request);
void handle_ipc_request(ShellCore& core, WebKitURISchemeRequest* request);
void handle_asset_request(ShellCore& core, WebKitURISchemeRequest* request);

// Dropped files of `view`, to the page as drag-and-drop events for `label`.
void attach_file_drop(ShellCore& core, WebKitWebView* view, std::string label);

// Texts shared by the plug-ins.
std::string json_text(std::string_view text);
std::string invalid_args_text(std::string_view key, std::string_view command,
                              std::string_view failure);
std::string command_not_found_text(std::string_view name);

}  // namespace zorvik::shell
