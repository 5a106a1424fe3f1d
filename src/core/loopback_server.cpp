#include "core/loopback_server.hpp"

#include "core/ascii_text.hpp"
#include "core/runtime.hpp"

#include <httplib.h>

#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace zorvik::core {

std::string LoopbackRequest::header(std::string_view name, std::size_t index) const {
  for (const auto& entry : headers) {
    if (ascii_equal_nocase(entry.name, name) && index-- == 0) {
      return entry.value;
    }
  }
  return std::string();
}

std::size_t LoopbackRequest::header_count(std::string_view name) const {
  std::size_t count = 0;
  for (const auto& entry : headers) {
    count += ascii_equal_nocase(entry.name, name) ? 1 : 0;
  }
  return count;
}

LoopbackResponse::~LoopbackResponse() {
  if (provided_ && provided_->release) {
    provided_->release();
  }
}

void LoopbackResponse::set_header(std::string name, std::string value) {
  headers_.push_back({std::move(name), std::move(value)});
}

bool LoopbackResponse::has_header(std::string_view name) const {
  for (const auto& entry : headers_) {
    if (ascii_equal_nocase(entry.name, name)) {
      return true;
    }
  }
  return false;
}

void LoopbackResponse::set_content(std::string body, std::string content_type) {
  content_.emplace(std::move(body), std::move(content_type));
}

void LoopbackResponse::set_content_provider(std::uint64_t length, std::string content_type,
                                            Reader read, std::function<void()> release) {
  if (provided_ && provided_->release) {
    provided_->release();
  }
  provided_ = Provided{length, std::move(content_type), std::move(read), std::move(release)};
}

std::optional<LoopbackResponse::Provided> LoopbackResponse::take_provided() {
  return std::exchange(provided_, std::nullopt);
}

namespace {

// httplib gives every open connection a worker for as long as it waits for a request; with a
// fixed handful of workers, connections that never send one make every other request queue
// behind them. Connections run on the shared blocking pool instead, at most `limit` at once.
class ConnectionQueue final : public httplib::TaskQueue {
 public:
  explicit ConnectionQueue(std::size_t limit) : limit_(limit) {}

  void enqueue(std::function<void()> connection) override {
    std::lock_guard lock(mutex_);
    if (running_ == limit_) {
      waiting_.push_back(std::move(connection));
      return;
    }
    ++running_;
    Runtime::instance().spawn_blocking(
        [this, connection = std::move(connection)]() mutable { run(std::move(connection)); });
  }

  // The server is gone once this returns, and every connection refers to it.
  void shutdown() override {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return running_ == 0; });
  }

 private:
  void run(std::function<void()> connection) {
    for (;;) {
      try {
        connection();
      } catch (...) {
        // httplib answers a failing handler itself; nothing else may end the count.
      }
      std::lock_guard lock(mutex_);
      if (waiting_.empty()) {
        if (--running_ == 0) {
          idle_.notify_all();
        }
        return;
      }
      connection = std::move(waiting_.front());
      waiting_.pop_front();
    }
  }

  const std::size_t limit_;
  std::mutex mutex_;
  std::condition_variable idle_;
  std::size_t running_ = 0;                    // guarded by mutex_
  std::deque<std::function<void()>> waiting_;  // guarded by mutex_
};

// httplib listens with a backlog of 5, fixed when the library was built; listening again on
// the bound socket replaces it.
class WideServer final : public httplib::Server {
 public:
  // A server left with the library's backlog still serves, so a failure changes nothing else.
  void widen_backlog() { ::listen(svr_sock_, SOMAXCONN); }
};

LoopbackRequest request_record(const httplib::Request& request) {
  LoopbackRequest out;
  out.method = request.method;
  out.path = request.path;
  out.target = request.target;
  for (const auto& [name, value] : request.headers) {
    out.headers.push_back({name, value});
  }
  for (const auto& [name, value] : request.params) {
    out.params.emplace_back(name, value);
  }
  out.body = request.body;
  return out;
}

// Plays the handler's reply onto the library's response.
void play(LoopbackResponse& reply, httplib::Response& response) {
  response.status = reply.status;
  for (const auto& header : reply.headers()) {
    response.set_header(header.name, header.value);
  }
  if (auto provided = reply.take_provided()) {
    response.set_content_provider(
        static_cast<std::size_t>(provided->length), provided->content_type,
        [read = std::move(provided->read)](std::size_t offset, std::size_t wanted,
                                           httplib::DataSink& sink) {
          const LoopbackWrite write = [&sink](std::string_view piece) {
            return sink.write(piece.data(), piece.size());
          };
          return read(offset, wanted, write);
        },
        [release = std::move(provided->release)](bool) {
          if (release) {
            release();
          }
        });
  } else if (const auto& content = reply.content()) {
    response.set_content(content->first, content->second);
  }
}

void dispatch(const LoopbackServer::Handler& handler, const httplib::Request& request,
              httplib::Response& response) {
  // httplib has read the Range header too and would cut the body to its own reading of it
  // (several ranges as one multipart body). The request is httplib's own non-const object.
  const_cast<httplib::Request&>(request).ranges.clear();
  LoopbackResponse reply;
  handler(request_record(request), reply);
  play(reply, response);
}

const char* method_text(http::Method method) {
  switch (method) {
    case http::Method::get:
      return "GET";
    case http::Method::head:
      return "HEAD";
    case http::Method::post:
      return "POST";
    case http::Method::put:
      return "PUT";
    case http::Method::patch:
      return "PATCH";
    case http::Method::delete_:
      return "DELETE";
  }
  return "GET";
}

}  // namespace

struct LoopbackServer::Impl {
  WideServer server;
  std::thread thread;
  std::atomic<bool> listen_returned{false};
};

std::expected<std::unique_ptr<LoopbackServer>, std::string> LoopbackServer::start(
    std::vector<Route> routes, LoopbackSettings settings) {
  std::unique_ptr<LoopbackServer> loopback(new LoopbackServer());
  loopback->impl_ = std::make_unique<Impl>();
  auto& server = loopback->impl_->server;
  server.new_task_queue = [limit = settings.max_connections] { return new ConnectionQueue(limit); };
  server.set_keep_alive_timeout(static_cast<time_t>(settings.idle_timeout.count()));
  server.set_read_timeout(static_cast<time_t>(settings.read_timeout.count()), 0);
  // Replies on loopback are small and frequent: without this, each waits on Nagle and delayed ACK.
  server.set_tcp_nodelay(true);
  server.set_keep_alive_max_count(settings.keep_alive_max_count);

  auto shared_routes = std::make_shared<const std::vector<Route>>(std::move(routes));
  for (const auto& route : *shared_routes) {
    const auto serve = [handler = route.handler](const httplib::Request& request,
                                                 httplib::Response& response) {
      dispatch(handler, request, response);
    };
    switch (route.method) {
      case http::Method::get:
      case http::Method::head:
        server.Get(".*", serve);
        break;
      case http::Method::post:
        server.Post(".*", serve);
        break;
      case http::Method::put:
        server.Put(".*", serve);
        break;
      case http::Method::patch:
        server.Patch(".*", serve);
        break;
      case http::Method::delete_:
        server.Delete(".*", serve);
        break;
    }
  }
  // httplib refuses a Range header it cannot read with a bare 416 before any handler runs. The
  // handler's reading of the header decides here too, so such a request is served after all.
  // (A handler's own 416 names the size in Content-Range.)
  server.set_error_handler(
      [shared_routes](const httplib::Request& request, httplib::Response& response) {
        if (response.status != 416 || response.has_header("Content-Range")) {
          return;
        }
        const std::string_view method = request.method == "HEAD" ? "GET" : request.method;
        for (const auto& route : *shared_routes) {
          const std::string_view route_method =
              route.method == http::Method::head ? "GET" : method_text(route.method);
          if (route_method == method) {
            dispatch(route.handler, request, response);
            return;
          }
        }
      });

  int port = settings.port;
  if (port == 0) {
    port = server.bind_to_any_port("127.0.0.1");
  } else if (!server.bind_to_port("127.0.0.1", port)) {
    port = -1;
  }
  if (port <= 0) {
    return std::unexpected("cannot bind 127.0.0.1:" + std::to_string(settings.port));
  }
  server.widen_backlog();
  loopback->port_ = static_cast<std::uint16_t>(port);
  loopback->impl_->thread = std::thread([impl = loopback->impl_.get()] {
    impl->server.listen_after_bind();
    impl->listen_returned.store(true);
  });
  return loopback;
}

LoopbackServer::~LoopbackServer() {
  if (impl_) {
    // httplib's stop() does nothing until its listen loop has marked itself running, and that
    // loop would then wait in accept() for good: a server dropped right after its start would
    // never let go. The loop marks itself first thing, so this wait is short.
    while (!impl_->server.is_running() && !impl_->listen_returned.load()) {
      std::this_thread::yield();
    }
    impl_->server.stop();
    if (impl_->thread.joinable()) {
      impl_->thread.join();
    }
  }
}

std::string LoopbackServer::origin() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

}  // namespace zorvik::core
