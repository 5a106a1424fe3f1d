// The process-wide MCP state: the settings, whether the server runs and on which port, the
// running listener, the last start's failure, the tool calls waiting for the front end, the next
// call id and the event sink that reaches the front end. Each part has its own lock, and no path
// holds two of them at once.
#pragma once

#include "core/event_sink.hpp"
#include "core/loopback_server.hpp"
#include "mcp/mcp_config.hpp"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace zorvik::mcp {

// The waits of the server; tests shorten them.
struct McpTimings {
  // The whole request must arrive within this time of the connection's start.
  std::chrono::milliseconds request_deadline{30'000};
  // Its head must arrive sooner: a client that connects sends its head at once, and a
  // connection that holds one of the server's places without a request is let go soon.
  std::chrono::milliseconds head_deadline{5'000};
  // And its body within this time of its first byte: a client sends its body at once too (4 MiB
  // at most, over loopback), and one that trickles it must not hold a place for the whole
  // request's time.
  std::chrono::milliseconds body_deadline{5'000};
  // How long a tool call waits for the front end's answer.
  std::chrono::milliseconds tool_wait{140'000};
};

// Tool calls waiting for the front end at once. The server's other places are kept for the
// requests the page plays no part in (ping, initialize, tools/list): calls the page never answers
// cannot take them all. A call past this is answered at once with a tool failure.
inline constexpr std::size_t kMaxWaitingToolCalls = 56;

// One tool call's reply slot, settled at most once (tool_calls.cpp).
struct PendingReply;

struct McpState : std::enable_shared_from_this<McpState> {
  // The state of this process: its folder is the data folder, or the lookup's failure when there
  // is none (the settings then keep their defaults and are never written).
  static const std::shared_ptr<McpState>& instance();

  // A state of its own (tests): `folder` holds `mcp.json`; the settings are read from it now.
  static std::shared_ptr<McpState> create(std::expected<std::filesystem::path, std::string> folder,
                                          McpTimings timings = {});

  // Stops a running listener.
  ~McpState();

  McpState(const McpState&) = delete;
  McpState& operator=(const McpState&) = delete;

  // The folder of `mcp.json`, fixed at creation.
  const std::expected<std::filesystem::path, std::string> folder;
  const McpTimings timings;

  mutable std::mutex config_mutex;
  McpConfig config;  // guarded by config_mutex

  mutable std::mutex run_mutex;
  bool running = false;          // guarded by run_mutex
  std::uint16_t bound_port = 0;  // guarded by run_mutex

  // Held by a start or stop from its first step to its last, so that two of them (the setup
  // step's and a command's) cannot leave the saved port naming a listener that was replaced.
  std::mutex lifecycle_mutex;

  // The running accept loop; destroying it is its shutdown. Null when no loop runs.
  std::mutex listener_mutex;
  std::unique_ptr<core::LoopbackListener> listener;  // guarded by listener_mutex

  mutable std::mutex error_mutex;
  std::optional<std::string> last_error;  // guarded by error_mutex; a Thai text

  std::mutex pending_mutex;
  std::map<std::uint64_t, std::shared_ptr<PendingReply>> pending;  // guarded by pending_mutex

  std::atomic<std::uint64_t> next_call_id{1};

  // Where `mcp://call` goes: filled once, by the setup step or by the first command that
  // switches the server on, and kept.
  void store_events(std::shared_ptr<core::EventSink> sink);
  std::shared_ptr<core::EventSink> events() const;

  McpConfig config_copy() const;

 private:
  McpState(std::expected<std::filesystem::path, std::string> folder, McpTimings timings);

  mutable std::mutex events_mutex_;
  std::shared_ptr<core::EventSink> events_;  // guarded by events_mutex_
};

}  // namespace zorvik::mcp
