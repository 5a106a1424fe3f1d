// The client side of one browser's DevTools WebSocket: calls that each wait for their own reply
// within the caller's limit, and events handed to every subscriber whose prefix they start with.
// Any thread may call in at once. The socket underneath is a `CdpSocket`: the real one speaks
// WebSocket to the browser (`cdp_websocket.hpp`), tests put an in-memory one in its place.
// Failures are values: the method and "timeout", "browser closed" or the browser's own message.
#pragma once

#include "web/cdp_socket.hpp"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorvik::web {

inline constexpr std::string_view kBrowserClosed = "browser closed";
inline constexpr std::string_view kCallTimeout = "timeout";

struct CdpError {
  std::string method;
  std::string message;
  // "<method>: <message>", the form callers put in their own texts.
  std::string text() const;
};

using CdpResult = std::expected<nlohmann::json, CdpError>;

struct CdpEvent {
  std::string method;
  nlohmann::json params;                  // null when the event had none
  std::optional<std::string> session_id;  // when the event carried a string `sessionId`
};
using CdpEventPtr = std::shared_ptr<const CdpEvent>;

namespace detail {
struct ReplySlot;
struct EventQueue;
struct CdpShared;
}  // namespace detail

// The receiving end of one call's reply. Dropping it leaves the reply to be discarded.
class CdpReply {
 public:
  explicit CdpReply(std::shared_ptr<detail::ReplySlot> slot);
  CdpReply(CdpReply&&) noexcept = default;
  CdpReply& operator=(CdpReply&&) noexcept = default;
  ~CdpReply();
  // The reply once it is there, or nothing when `deadline` passes first; a reply already there
  // wins over a deadline that has also passed.
  std::optional<CdpResult> wait_until(std::chrono::steady_clock::time_point deadline) const;

 private:
  std::shared_ptr<detail::ReplySlot> slot_;
};

// The receiving end of a subscription. Dropping it ends the subscription (its listener is removed
// at the next event).
class CdpEvents {
 public:
  explicit CdpEvents(std::shared_ptr<detail::EventQueue> queue);
  CdpEvents(CdpEvents&&) noexcept = default;
  CdpEvents& operator=(CdpEvents&&) noexcept = default;
  ~CdpEvents();

  // The next event, waiting for it; nothing once the connection is finished and every event
  // already delivered has been read.
  std::optional<CdpEventPtr> next();
  // The same, giving up at `deadline` (then `timed_out` is set and nothing is answered).
  std::optional<CdpEventPtr> next_until(std::chrono::steady_clock::time_point deadline,
                                        bool& timed_out);

 private:
  std::shared_ptr<detail::EventQueue> queue_;
};

class CdpConnection {
 public:
  // Starts reading the socket. The connection owns it; releasing the last holder closes it.
  static std::shared_ptr<CdpConnection> create(std::unique_ptr<CdpSocket> socket);
  ~CdpConnection();
  CdpConnection(const CdpConnection&) = delete;
  CdpConnection& operator=(const CdpConnection&) = delete;

  // Set once the socket is finished: every call after that fails at once with "browser closed".
  bool closed() const;
  // Calls still waiting for their replies (a timed-out call leaves none behind).
  std::size_t pending_count() const;

  // The operations below, as members.
  std::expected<CdpReply, CdpError> enqueue(std::string_view method, nlohmann::json params,
                                            const std::optional<std::string>& session_id);
  CdpResult call(std::string_view method, nlohmann::json params,
                 const std::optional<std::string>& session_id, std::chrono::milliseconds limit);
  CdpEvents subscribe(std::vector<std::string> prefixes);

 private:
  explicit CdpConnection(std::unique_ptr<CdpSocket> socket);
  std::expected<std::pair<std::uint64_t, CdpReply>, CdpError> queue_request(
      std::string_view method, nlohmann::json params, const std::optional<std::string>& session_id);

  std::shared_ptr<detail::CdpShared> shared_;
  std::unique_ptr<CdpSocket> socket_;
  std::atomic<std::uint64_t> next_id_{1};
};

// Queues one request ({"id","method","params"[,"sessionId"]}, compact) and answers its reply's
// receiving end; "browser closed" at once, taking no id, when the connection is finished.
std::expected<CdpReply, CdpError> cdp_enqueue(CdpConnection& connection, std::string_view method,
                                              nlohmann::json params,
                                              const std::optional<std::string>& session_id = {});

// Sends one request and waits for its reply at most `limit`. A timed-out call's pending entry is
// removed, so a late reply finds none and is dropped.
CdpResult cdp_call(CdpConnection& connection, std::string_view method, nlohmann::json params,
                   const std::optional<std::string>& session_id, std::chrono::milliseconds limit);

// Every event read from now on whose method starts with one of `prefixes`, in arrival order.
CdpEvents cdp_subscribe(CdpConnection& connection, std::vector<std::string> prefixes);

// The member's text when `value` is an object whose `name` member is a string, else empty.
std::string_view json_str(const nlohmann::json& value, std::string_view name);

}  // namespace zorvik::web
