/*
 * Serves WebSocket connections and UDP datagrams from one background thread that runs a single
 * `io_context`. The constructor opens both sockets and queues the first accept and receive before
 * it starts the thread; from then on each handler queues its successor. Handlers write the
 * handshake paths and the two counters under one mutex, and the test's thread reads them or waits
 * on them through the same mutex and condition variable. The destructor stops the loop and joins
 * the thread before any of this state goes away.
 */
#include "screenrec/socket_site.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zorvik::screenrec::testing {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;
using udp = asio::ip::udp;

}  // namespace

struct SocketSite::Impl {
  // Declared first, so destroyed last: the sockets below are built on it, and handlers still
  // pending at the end, with the connections they own, are dropped by its destructor.
  asio::io_context io;
  tcp::acceptor acceptor{io};
  udp::socket datagrams{io};
  // One buffer and one `sender` are enough because a single receive is pending at a time. The
  // bytes are not looked at, only the arrival counts.
  std::array<char, 2048> datagram{};
  udp::endpoint sender;
  std::thread thread;
  // Both ports are set before the thread starts and never change, so they are read without the
  // mutex.
  int port = 0;
  int udp_port = 0;
  mutable std::mutex mutex;
  // Shared by the waits for messages and for datagrams, hence `notify_all`; each waiter checks its
  // own counter again.
  mutable std::condition_variable changed;
  std::vector<std::string> handshakes;  // guarded by mutex
  std::size_t messages = 0;             // guarded by mutex
  std::size_t packets = 0;              // guarded by mutex

  // One connection: the handshake request is read (and noted) before it is answered, then
  // messages are read and dropped until the peer goes. The handlers own the connection.
  struct Connection : std::enable_shared_from_this<Connection> {
    Connection(tcp::socket socket, Impl& owner) : stream(std::move(socket)), site(owner) {}
    beast::websocket::stream<tcp::socket> stream;
    beast::flat_buffer buffer;
    beast::http::request<beast::http::string_body> request;
    Impl& site;

    // Needs an owning `shared_ptr`, since `shared_from_this` throws without one. The request is
    // read from the bare TCP socket because the WebSocket session does not exist yet.
    void start() {
      beast::http::async_read(stream.next_layer(), buffer, request,
                              [self = shared_from_this()](beast::error_code error, std::size_t) {
                                // Returning without a new operation releases the last `self`,
                                // which destroys the connection and closes its socket.
                                if (error) {
                                  return;
                                }
                                {
                                  std::lock_guard lock(self->site.mutex);
                                  // Noted before the answer, so a client whose connection is open
                                  // finds its path listed, and a handshake that then fails is
                                  // listed too. No notify here: the waits look only at the
                                  // counters.
                                  self->site.handshakes.emplace_back(self->request.target());
                                }
                                self->stream.async_accept(self->request,
                                                          [self](beast::error_code accepted) {
                                                            if (!accepted) {
                                                              self->read();
                                                            }
                                                          });
                              });
    }
    // Completes once per whole message, however many frames it came in.
    void read() {
      stream.async_read(buffer, [self = shared_from_this()](beast::error_code error, std::size_t) {
        if (!error) {
          {
            std::lock_guard lock(self->site.mutex);
            ++self->site.messages;
          }
          self->site.changed.notify_all();
          // Drops the message just counted; without this the buffer would grow with each one.
          self->buffer.clear();
          self->read();
        }
      });
    }
  };

  void accept() {
    acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
      if (error) {
        return;
      }
      // The local `shared_ptr` ends here; the pending read's handler keeps the connection alive.
      std::make_shared<Connection>(std::move(socket), *this)->start();
      accept();
    });
  }

  void receive() {
    datagrams.async_receive_from(asio::buffer(datagram), sender,
                                 [this](beast::error_code error, std::size_t) {
                                   if (error) {
                                     return;
                                   }
                                   {
                                     std::lock_guard lock(mutex);
                                     ++packets;
                                   }
                                   changed.notify_all();
                                   receive();
                                 });
  }
};

SocketSite::SocketSite() : impl_(std::make_unique<Impl>()) {
  // Port 0 lets the system choose a free port, which is why the number is read back after the
  // bind.
  const tcp::endpoint loopback(asio::ip::make_address("127.0.0.1"), 0);
  impl_->acceptor.open(loopback.protocol());
  impl_->acceptor.bind(loopback);
  impl_->acceptor.listen();
  impl_->port = impl_->acceptor.local_endpoint().port();
  impl_->accept();
  const udp::endpoint udp_loopback(asio::ip::make_address("127.0.0.1"), 0);
  impl_->datagrams.open(udp_loopback.protocol());
  impl_->datagrams.bind(udp_loopback);
  impl_->udp_port = impl_->datagrams.local_endpoint().port();
  impl_->receive();
  // Started last: `run()` returns at once when nothing is queued. The raw pointer holds because
  // the destructor joins before `impl_` is released.
  impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

SocketSite::~SocketSite() {
  // `stop()` makes `run()` return although an accept and a receive are still pending; otherwise
  // the join would not end.
  impl_->io.stop();
  impl_->thread.join();
}

int SocketSite::port() const {
  return impl_->port;
}

std::vector<std::string> SocketSite::handshakes() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->handshakes;
}

std::size_t SocketSite::messages() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->messages;
}

bool SocketSite::wait_for_messages(std::size_t count) const {
  std::unique_lock lock(impl_->mutex);
  // The counter covers all connections since the start, so messages that came before the call
  // count too. The result is false only if the time runs out first.
  return impl_->changed.wait_for(lock, std::chrono::seconds(30),
                                 [&] { return impl_->messages >= count; });
}

int SocketSite::udp_port() const {
  return impl_->udp_port;
}

std::size_t SocketSite::udp_packets() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->packets;
}

bool SocketSite::wait_for_udp() const {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, std::chrono::seconds(30),
                                 [&] { return impl_->packets > 0; });
}

}  // namespace zorvik::screenrec::testing
