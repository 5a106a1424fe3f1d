// A WebSocket server on loopback for the browser tests: it answers every handshake, keeps each
// connection open until it goes away, notes the path of every handshake it was asked for and
// counts the messages it got. Beside it, a UDP port on loopback that counts the datagrams it gets
// (a STUN server's place). The browser reaches the WebSocket server as `live.shop.example`
// (`ScopedFixtureRouting`).
#pragma once

#include <cstddef>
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
  std::size_t messages() const;
  // Waits (a hang guard of 30 s) until `count` messages have come.
  bool wait_for_messages(std::size_t count) const;

  int udp_port() const;
  std::size_t udp_packets() const;
  // Waits (a hang guard of 30 s) until a datagram has come.
  bool wait_for_udp() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zorvik::screenrec::testing
