// A WebSocket server on loopback for the browser tests: it answers every handshake, keeps each
// connection open until it goes away and notes the path of every handshake it was asked for.
// The browser reaches it as `live.shop.example` (`ScopedFixtureRouting`).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zorvik::screenrec::testing {

class SocketSite {
 public:
  static constexpr const char* kHost = "live.shop.example";

  SocketSite();
  ~SocketSite();
  SocketSite(const SocketSite&) = delete;
  SocketSite& operator=(const SocketSite&) = delete;

  int port() const;
  // The paths of the handshakes asked for so far, in order of arrival.
  std::vector<std::string> handshakes() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zorvik::screenrec::testing
