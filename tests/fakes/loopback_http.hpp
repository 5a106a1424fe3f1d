// Plain HTTP calls to a server on 127.0.0.1 (the test host), for tests; the HTTP library stays in
// fake_https_server.cpp.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorvik::fakes {

struct LoopbackReply {
  int status = 0;
  std::string body;
  std::string content_type;
};

// POSTs `body` to `path` with `headers`; nothing when no reply came (no connection, time-out).
std::optional<LoopbackReply> loopback_post(
    int port, const std::string& path, const std::string& body, const std::string& content_type,
    std::chrono::seconds read_timeout,
    const std::vector<std::pair<std::string, std::string>>& headers = {});

// GETs `path` whole; nothing when no reply came.
std::optional<LoopbackReply> loopback_get(int port, const std::string& path,
                                          std::chrono::seconds read_timeout);

// GETs `path`, handing each piece of the body to `receive` until it answers false or the body
// ends; false when the request failed before `receive` stopped it.
bool loopback_stream(int port, const std::string& path,
                     const std::function<bool(const char* data, std::size_t size)>& receive,
                     std::chrono::seconds read_timeout);

}  // namespace zorvik::fakes
