// The real `CdpSocket`: a WebSocket client to a browser's DevTools endpoint on the loopback
// address. Reads and writes run as asynchronous operations on the shared runtime, one of each
// at a time, so a read never holds up the writer. Messages and frames up to 256 MiB.
#pragma once

#include "web/cdp_socket.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace zorvik::web {

inline constexpr std::uint64_t kCdpMessageLimitBytes = 268'435'456;

struct SocketOpenError {
  bool timed_out = false;
  std::string text;  // the connection error's own text (empty for a time-out)
};

// Opens "ws://127.0.0.1:PORT/PATH" within `limit`.
std::expected<std::unique_ptr<CdpSocket>, SocketOpenError> open_devtools_socket(
    std::string_view url, std::chrono::milliseconds limit);

}  // namespace zorvik::web
