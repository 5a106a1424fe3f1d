// The floor for a loopback call: the least an HTTP/1.1 server can do per request. Plain
// sockets, TCP_NODELAY, keep-alive, a thread per connection, one write per reply.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace zorvik::bench {

class FloorServer {
 public:
  // Answers every request with 200 and `body` as application/json.
  explicit FloorServer(std::string body);
  ~FloorServer();
  FloorServer(const FloorServer&) = delete;
  FloorServer& operator=(const FloorServer&) = delete;

  int port() const { return port_; }

 private:
  void accept_loop();
  void serve(int fd);

  std::string reply_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
};

}  // namespace zorvik::bench
