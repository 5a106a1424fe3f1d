#include "fakes/fake_https_server.hpp"

#include "core/http_test_routing.hpp"

#include <csignal>
#include <memory>
#include <stdexcept>

namespace zorvik::fakes {

std::string RecordedRequest::header(const std::string& name) const {
  const auto found = headers.find(name);
  return found == headers.end() ? std::string() : found->second;
}

FakeHttpsServer::FakeHttpsServer(std::vector<std::string> host_names,
                                 const TestCertificateAuthority& authority)
    : host_names_(std::move(host_names)), ca_file_(authority.ca_file()) {
  // A client that hangs up mid-reply must fail the server's write, not end the test process.
  std::signal(SIGPIPE, SIG_IGN);
  const auto files = authority.issue(host_names_);
  server_ =
      std::make_unique<httplib::SSLServer>(files.certificate_file.c_str(), files.key_file.c_str());
  if (!server_->is_valid()) {
    throw std::runtime_error("fake server: TLS set-up failed");
  }
  const httplib::Server::Handler dispatcher = [this](const httplib::Request& request,
                                                     httplib::Response& response) {
    dispatch(request, response);
  };
  server_->Get(".*", dispatcher)
      .Post(".*", dispatcher)
      .Put(".*", dispatcher)
      .Patch(".*", dispatcher)
      .Delete(".*", dispatcher)
      .Options(".*", dispatcher);
  server_->set_keep_alive_timeout(1);
  // Room for a few held replies beside the ones being answered.
  server_->new_task_queue = [] { return new httplib::ThreadPool(16); };
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) {
    throw std::runtime_error("fake server: cannot bind to 127.0.0.1");
  }
  thread_ = std::thread([this] {
    server_->listen_after_bind();
    listen_returned_ = true;
  });
  // The socket already queues connections; waiting for the accept loop only makes sure that
  // stop() in the destructor finds it running (stop() before it starts would be lost).
  while (!server_->is_running() && !listen_returned_) {
    std::this_thread::yield();
  }
}

FakeHttpsServer::~FakeHttpsServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopping_changed_.notify_all();
  server_->stop();
  if (thread_.joinable()) {
    thread_.join();
  }
}

FakeHttpsServer& FakeHttpsServer::on(std::string method, std::string path_pattern,
                                     Handler handler) {
  std::lock_guard lock(mutex_);
  routes_.push_back({std::move(method), std::regex(path_pattern), std::move(handler)});
  return *this;
}

FakeHttpsServer& FakeHttpsServer::get(std::string path_pattern, Handler handler) {
  return on("GET", std::move(path_pattern), std::move(handler));
}

FakeHttpsServer& FakeHttpsServer::post(std::string path_pattern, Handler handler) {
  return on("POST", std::move(path_pattern), std::move(handler));
}

std::vector<std::string> FakeHttpsServer::routes() const {
  std::vector<std::string> entries;
  for (const auto& host : host_names_) {
    entries.push_back(host + ":443:127.0.0.1:" + std::to_string(port_));
  }
  return entries;
}

std::string FakeHttpsServer::url(std::string_view path) const {
  return "https://" + host_names_.front() + std::string(path);
}

std::vector<RecordedRequest> FakeHttpsServer::requests() const {
  std::lock_guard lock(mutex_);
  return recorded_;
}

bool FakeHttpsServer::hold(std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  const std::uint64_t releases = releases_;
  return stopping_changed_.wait_for(lock, limit,
                                    [&] { return stopping_ || releases_ != releases; });
}

void FakeHttpsServer::release_held() {
  {
    std::lock_guard lock(mutex_);
    ++releases_;
  }
  stopping_changed_.notify_all();
}

void FakeHttpsServer::dispatch(const httplib::Request& request, httplib::Response& response) {
  RecordedRequest record{request.method,  request.get_header_value("Host"),
                         request.path,    std::string(),
                         request.headers, request.params,
                         request.body,    request.files};
  if (const auto colon = record.host.rfind(':'); colon != std::string::npos) {
    record.host.resize(colon);
  }
  if (const auto mark = request.target.find('?'); mark != std::string::npos) {
    record.query = request.target.substr(mark + 1);
  }

  // The copy carries the route's own captures in `matches`, which refer to its `path`.
  httplib::Request routed = request;
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    recorded_.push_back(std::move(record));
    const auto find = [&](std::string_view method) {
      for (auto route = routes_.rbegin(); route != routes_.rend(); ++route) {
        if (route->method == method &&
            std::regex_match(routed.path, routed.matches, route->pattern)) {
          return route->handler;
        }
      }
      return Handler();
    };
    handler = find(request.method);
    if (!handler && request.method == "HEAD") {
      handler = find("GET");
    }
  }
  if (!handler) {
    response.status = 404;
    response.set_content("no fake route for " + request.method + " " + request.path, "text/plain");
    return;
  }
  handler(routed, response);
}

FakeHttpsServer::Handler FakeHttpsServer::reply(int status, std::string body,
                                                std::string content_type) {
  return [status, body = std::move(body), content_type = std::move(content_type)](
             const httplib::Request&, httplib::Response& response) {
    response.status = status;
    response.set_content(body, content_type);
  };
}

void FakeHttpsServer::send_as_is(httplib::Response& response, int status, std::string body) {
  response.status = status;
  response.set_chunked_content_provider(
      "application/octet-stream", [body = std::move(body)](std::size_t, httplib::DataSink& sink) {
        sink.write(body.data(), body.size());
        sink.done();
        return true;
      });
}

FakeHttpsServer::Handler FakeHttpsServer::ranged(std::string body) {
  return [body = std::move(body)](const httplib::Request& request, httplib::Response& response) {
    const std::string range = request.get_header_value("Range");
    if (range.starts_with("bytes=")) {
      send_as_is(response, 206, body.substr(std::stoull(range.substr(6))));
      return;
    }
    send_as_is(response, 200, body);
  };
}

FakeHttpsServer::Handler FakeHttpsServer::redirect(std::string location, int status) {
  return [location = std::move(location), status](const httplib::Request&,
                                                  httplib::Response& response) {
    response.set_redirect(location, status);
  };
}

FakeHttpsServer::Handler FakeHttpsServer::paced(std::vector<std::string> pieces,
                                                std::chrono::milliseconds gap, Framing framing) {
  return [this, pieces = std::move(pieces), gap, framing](const httplib::Request&,
                                                          httplib::Response& response) {
    // Which piece goes next; the provider is called again for each one.
    auto next = std::make_shared<std::size_t>(0);
    auto write_next = [this, pieces, gap, next](httplib::DataSink& sink) {
      if (*next > 0 && hold(gap)) {
        return false;
      }
      const std::string& piece = pieces[(*next)++];
      return sink.write(piece.data(), piece.size());
    };
    if (framing == Framing::content_length) {
      std::size_t total = 0;
      for (const auto& piece : pieces) {
        total += piece.size();
      }
      response.set_content_provider(
          total, "application/octet-stream",
          [write_next](std::size_t, std::size_t, httplib::DataSink& sink) mutable {
            return write_next(sink);
          });
      return;
    }
    response.set_chunked_content_provider(
        "application/octet-stream",
        [write_next, next, count = pieces.size()](std::size_t, httplib::DataSink& sink) mutable {
          if (*next == count) {
            sink.done();
            return true;
          }
          return write_next(sink);
        });
  };
}

FakeHttpsServer::Handler FakeHttpsServer::stall(std::string first_part,
                                                std::optional<std::size_t> declared_length) {
  return [this, first_part = std::move(first_part), declared_length](const httplib::Request&,
                                                                     httplib::Response& response) {
    auto write_then_hold = [this, first_part](httplib::DataSink& sink) {
      if (!first_part.empty()) {
        sink.write(first_part.data(), first_part.size());
      }
      hold();
      return false;
    };
    if (declared_length) {
      response.set_content_provider(
          *declared_length, "application/octet-stream",
          [write_then_hold](std::size_t, std::size_t, httplib::DataSink& sink) {
            return write_then_hold(sink);
          });
    } else {
      response.set_chunked_content_provider(
          "application/octet-stream", [write_then_hold](std::size_t, httplib::DataSink& sink) {
            return write_then_hold(sink);
          });
    }
  };
}

FakeHttpsServer::Handler FakeHttpsServer::silent() {
  return [this](const httplib::Request&, httplib::Response& response) {
    hold();
    response.status = 503;
  };
}

FakeHttpsServer::Handler FakeHttpsServer::short_body(std::string body,
                                                     std::size_t declared_length) {
  return [body = std::move(body), declared_length](const httplib::Request&,
                                                   httplib::Response& response) {
    response.set_content_provider(
        declared_length, "application/octet-stream",
        [body](std::size_t, std::size_t, httplib::DataSink& sink) {
          sink.write(body.data(), body.size());
          return false;  // closes the connection short of the declared length
        });
  };
}

namespace {

void install_routing(const std::vector<const FakeHttpsServer*>& servers) {
  if (servers.empty()) {
    throw std::invalid_argument("test routing: no fake servers given");
  }
  std::vector<std::string> entries;
  for (const auto* server : servers) {
    if (server->ca_file() != servers.front()->ca_file()) {
      throw std::invalid_argument("test routing: the fakes must share one certificate authority");
    }
    const auto routes = server->routes();
    entries.insert(entries.end(), routes.begin(), routes.end());
  }
  core::http::testing::set_test_routing(std::move(entries), servers.front()->ca_file().string());
}

}  // namespace

ScopedTestRouting::ScopedTestRouting(const FakeHttpsServer& server) {
  install_routing({&server});
}

ScopedTestRouting::ScopedTestRouting(const std::vector<const FakeHttpsServer*>& servers) {
  install_routing(servers);
}

ScopedTestRouting::~ScopedTestRouting() {
  core::http::testing::clear_test_routing();
}

}  // namespace zorvik::fakes
