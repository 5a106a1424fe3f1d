#include "screenrec/cdp_websocket.hpp"

#include "core/number_text.hpp"
#include "core/runtime.hpp"
#include "core/utf8.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <future>
#include <mutex>

namespace zorvik::screenrec {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Strand = asio::strand<asio::io_context::executor_type>;

// Everything here runs on the strand, so no lock is needed.
class WebSocketState : public std::enable_shared_from_this<WebSocketState> {
 public:
  explicit WebSocketState(Strand strand) : strand_(strand), ws_(strand) {}

  websocket::stream<beast::tcp_stream>& ws() { return ws_; }
  Strand& strand() { return strand_; }

  void start(CdpSocket::Handlers handlers) {
    asio::post(strand_, [self = shared_from_this(), handlers = std::move(handlers)]() mutable {
      self->handlers_ = std::move(handlers);
      if (self->ended_) {
        self->finish();
        return;
      }
      self->read();
    });
  }

  void send(std::string text) {
    asio::post(strand_, [self = shared_from_this(), text = std::move(text)]() mutable {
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
    asio::post(strand_, [self = shared_from_this()] {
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
                        beast::get_lowest_layer(self->ws_).socket().close(ignored);
                      }
                    });
  }

  void finish() {
    if (ended_ && !handlers_.end) {
      return;
    }
    ended_ = true;
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    auto end = std::move(handlers_.end);
    handlers_ = {};
    if (end) {
      end();
    }
  }

  Strand strand_;
  websocket::stream<beast::tcp_stream> ws_;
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
  auto state = std::make_shared<WebSocketState>(asio::make_strand(core::Runtime::instance().io()));
  auto& ws = state->ws();
  websocket::stream_base::timeout timeouts =
      websocket::stream_base::timeout::suggested(beast::role_type::client);
  timeouts.handshake_timeout = limit;
  ws.set_option(timeouts);
  ws.read_message_max(kCdpMessageLimitBytes);

  auto opened = std::make_shared<std::promise<beast::error_code>>();
  auto answer = opened->get_future();
  const tcp::endpoint address(asio::ip::make_address_v4("127.0.0.1"), endpoint->port);
  const std::string host = "127.0.0.1:" + std::to_string(endpoint->port);
  asio::post(state->strand(), [state, opened, address, host, target = endpoint->target, limit] {
    auto& stream = beast::get_lowest_layer(state->ws());
    stream.expires_after(limit);
    stream.async_connect(address, [state, opened, host, target](beast::error_code error) {
      if (error) {
        opened->set_value(error);
        return;
      }
      beast::get_lowest_layer(state->ws()).expires_never();
      state->ws().async_handshake(host, target, [opened](beast::error_code handshake_error) {
        opened->set_value(handshake_error);
      });
    });
  });
  if (answer.wait_for(limit) != std::future_status::ready) {
    asio::post(state->strand(), [state] {
      beast::error_code ignored;
      beast::get_lowest_layer(state->ws()).socket().close(ignored);
    });
    return std::unexpected(SocketOpenError{true, {}});
  }
  const auto error = answer.get();
  if (error == beast::error::timeout) {
    return std::unexpected(SocketOpenError{true, {}});
  }
  if (error) {
    return std::unexpected(SocketOpenError{false, error.message()});
  }
  return std::make_unique<BeastCdpSocket>(std::move(state));
}

}  // namespace zorvik::screenrec
