#include "web/cdp_websocket.hpp"

#include "core/number_text.hpp"
#include "core/utf8.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <sys/socket.h>
#include <deque>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace zorvik::web {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
// The socket on its own io_context's executor (not the type-erased default), which keeps the
// templates this file instantiates, and its compile time, small.
using Socket = asio::basic_stream_socket<tcp, asio::io_context::executor_type>;
using WebSocket = websocket::stream<Socket, false>;

// One socket, one io_context, one thread: everything here runs on that thread, so no lock is
// needed. The thread ends once the socket is finished and its last operation has returned.
class WebSocketState : public std::enable_shared_from_this<WebSocketState> {
 public:
  WebSocketState() : work_(asio::make_work_guard(io_)), ws_(io_.get_executor()) {}

  WebSocket& ws() { return ws_; }
  asio::io_context& io() { return io_; }

  // Runs the io_context on a thread of its own, which holds the state until it ends.
  void run() {
    std::thread([self = shared_from_this()] { self->io_.run(); }).detach();
  }

  void start(CdpSocket::Handlers handlers) {
    asio::post(io_, [self = shared_from_this(), handlers = std::move(handlers)]() mutable {
      self->handlers_ = std::move(handlers);
      if (self->ended_) {
        self->finish();
        return;
      }
      self->read();
    });
  }

  void send(std::string text) {
    asio::post(io_, [self = shared_from_this(), text = std::move(text)]() mutable {
      if (self->closing_ || self->ended_) {
        return;
      }
      self->outgoing_.push_back(std::move(text));
      if (!self->writing_) {
        self->write_next();
      }
    });
  }

  void close() {
    asio::post(io_, [self = shared_from_this()] {
      if (self->closing_) {
        return;
      }
      self->closing_ = true;
      if (!self->writing_) {
        self->send_close();
      }
    });
  }

 private:
  void read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, std::size_t) {
      self->on_read(error);
    });
  }

  void on_read(beast::error_code error) {
    if (error) {
      finish();
      return;
    }
    std::string text = beast::buffers_to_string(buffer_.data());
    buffer_.consume(buffer_.size());
    if (!ws_.got_text()) {
      text = core::utf8_lossy(text);
    }
    if (handlers_.message) {
      handlers_.message(std::move(text));
    }
    read();
  }

  void write_next() {
    if (outgoing_.empty()) {
      writing_ = false;
      if (closing_) {
        send_close();
      }
      return;
    }
    writing_ = true;
    ws_.text(true);
    ws_.async_write(asio::buffer(outgoing_.front()),
                    [self = shared_from_this()](beast::error_code error, std::size_t) {
                      self->outgoing_.pop_front();
                      if (error) {
                        // Nobody is told: the calls whose requests were lost end with the
                        // reader, or by their limits.
                        self->outgoing_.clear();
                        self->closing_ = true;
                        self->writing_ = false;
                        self->send_close();
                        return;
                      }
                      self->write_next();
                    });
  }

  void send_close() {
    if (close_sent_ || ended_) {
      return;
    }
    close_sent_ = true;
    // The browser answers the close and the read then ends; a peer that does not is cut off
    // after the stream's close time-out.
    ws_.async_close(websocket::close_code::normal,
                    [self = shared_from_this()](beast::error_code error) {
                      if (error) {
                        beast::error_code ignored;
                        beast::get_lowest_layer(self->ws_).close(ignored);
                      }
                    });
  }

  void finish() {
    if (ended_ && !handlers_.end) {
      return;
    }
    ended_ = true;
    work_.reset();  // the thread ends once nothing is left to run
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).close(ignored);
    auto end = std::move(handlers_.end);
    handlers_ = {};
    if (end) {
      end();
    }
  }

  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  WebSocket ws_;
  beast::flat_buffer buffer_;
  CdpSocket::Handlers handlers_;
  std::deque<std::string> outgoing_;
  bool writing_ = false;
  bool closing_ = false;
  bool close_sent_ = false;
  bool ended_ = false;
};

class BeastCdpSocket final : public CdpSocket {
 public:
  explicit BeastCdpSocket(std::shared_ptr<WebSocketState> state) : state_(std::move(state)) {}
  ~BeastCdpSocket() override { state_->close(); }
  void start(Handlers handlers) override { state_->start(std::move(handlers)); }
  void send(std::string text) override { state_->send(std::move(text)); }
  void close() override { state_->close(); }

 private:
  std::shared_ptr<WebSocketState> state_;
};

struct Endpoint {
  std::uint16_t port = 0;
  std::string target;
};

std::optional<Endpoint> parse_devtools_url(std::string_view url) {
  constexpr std::string_view kPrefix = "ws://127.0.0.1:";
  if (!url.starts_with(kPrefix)) {
    return std::nullopt;
  }
  url.remove_prefix(kPrefix.size());
  const auto slash = url.find('/');
  const auto port = core::parse_whole_integer<std::uint16_t>(
      url.substr(0, slash == url.npos ? url.size() : slash));
  if (!port) {
    return std::nullopt;
  }
  return Endpoint{*port, slash == url.npos ? "/" : std::string(url.substr(slash))};
}

}  // namespace

std::expected<std::unique_ptr<CdpSocket>, SocketOpenError> open_devtools_socket(
    std::string_view url, std::chrono::milliseconds limit) {
  const auto endpoint = parse_devtools_url(url);
  if (!endpoint) {
    return std::unexpected(SocketOpenError{false, "not a loopback DevTools address"});
  }
  auto state = std::make_shared<WebSocketState>();
  auto& ws = state->ws();
  ws.read_message_max(kCdpMessageLimitBytes);
  auto& socket = beast::get_lowest_layer(ws);
  // Connect and handshake here, before the socket's thread runs, on blocking calls: a watchdog
  // shuts the socket down at the limit, which ends whichever call is waiting.
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  bool fired = false;
  beast::error_code error;
  socket.open(tcp::v4(), error);
  if (error) {
    return std::unexpected(SocketOpenError{false, error.message()});
  }
  const int fd = socket.native_handle();
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (!finished.wait_for(lock, limit, [&] { return done; })) {
      fired = true;
      ::shutdown(fd, SHUT_RDWR);
    }
  });
  socket.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), endpoint->port), error);
  if (!error) {
    ws.handshake("127.0.0.1:" + std::to_string(endpoint->port), endpoint->target, error);
  }
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  finished.notify_all();
  watchdog.join();
  if (fired) {
    return std::unexpected(SocketOpenError{true, {}});
  }
  if (error) {
    return std::unexpected(SocketOpenError{false, error.message()});
  }
  state->run();
  return std::make_unique<BeastCdpSocket>(std::move(state));
}

}  // namespace zorvik::web
