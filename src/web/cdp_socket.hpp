// The socket below a DevTools connection, apart from the connection itself so that the
// WebSocket client's file needs no JSON library.
#pragma once

#include <functional>
#include <string>

namespace zorvik::web {

// One open WebSocket. `start` begins reading: each message's text goes to `message` in arrival
// order, then `end` runs once when the socket is finished (closed, failed). `send` queues a text
// message behind the earlier ones; `close` sends the close message once the queue is written.
// Handlers run on the socket's own threads, one at a time.
class CdpSocket {
 public:
  struct Handlers {
    std::function<void(std::string text)> message;
    std::function<void()> end;
  };
  virtual ~CdpSocket() = default;
  virtual void start(Handlers handlers) = 0;
  virtual void send(std::string text) = 0;
  virtual void close() = 0;
};

}  // namespace zorvik::web
