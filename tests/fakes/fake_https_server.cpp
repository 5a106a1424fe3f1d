/*
 * Runs a TLS server on a thread of its own and translates between the HTTP library's types and the
 * small ones handlers see. A request is copied into a FakeRequest, recorded and matched against
 * the registered routes; the handler's calls on its FakeResponse are kept as steps and then
 * repeated on the library's response. Routes, records, the body watch and the stop and release
 * state share one mutex, which is let go before a handler or watch runs, since either may call
 * hold(). Further down are the ready-made handlers, the routing that leads host names to the
 * fakes, and small plain-HTTP loopback clients.
 */
#include "fakes/fake_https_server.hpp"

#include "core/http_test_routing.hpp"
#include "fakes/loopback_http.hpp"

// The one file of the fakes that compiles the HTTP library.
#include <httplib.h>

#include <csignal>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <variant>

namespace zorvik::fakes {

// Complete only in this file, so whatever creates or destroys the unique_ptr to it, the
// constructor and destructor of FakeHttpsServer above all, has to stay here as well.
struct FakeHttpsServer::Library {
  Library(const char* certificate_file, const char* key_file)
      : server(certificate_file, key_file) {}
  httplib::SSLServer server;
};

bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
  // Borrows the library's own comparison, so a header lookup in a handler or a record agrees with
  // one made by the library.
  return httplib::detail::ci()(a, b);
}

namespace {

// Steps through the values stored under one key, in the order they were inserted. With two values,
// index 1 gives the second, while index 2 reaches the end of the range and gives "", the same as
// an absent key.
template <typename Map>
std::string nth_value(const Map& map, const std::string& key, std::size_t index) {
  const auto range = map.equal_range(key);
  auto found = range.first;
  for (std::size_t i = 0; i < index && found != range.second; ++i) {
    ++found;
  }
  return found == range.second ? std::string() : found->second;
}

}  // namespace

bool FakeRequest::has_header(const std::string& name) const {
  return headers.contains(name);
}

std::string FakeRequest::get_header_value(const std::string& name, std::size_t index) const {
  return nth_value(headers, name, index);
}

std::size_t FakeRequest::get_header_value_count(const std::string& name) const {
  return headers.count(name);
}

bool FakeRequest::has_param(const std::string& name) const {
  return params.contains(name);
}

std::string FakeRequest::get_param_value(const std::string& name, std::size_t index) const {
  return nth_value(params, name, index);
}

// One call a handler made on its response, kept to be made again on the library's.
struct FakeResponse::Step {
  struct Header {
    std::string name, value;
  };
  struct Content {
    std::string content, content_type;
  };
  struct Redirect {
    std::string location;
    int status;
  };
  struct Chunked {
    std::string content_type;
    ChunkedProvider provider;
  };
  struct Sized {
    std::size_t length;
    std::string content_type;
    SizedProvider provider;
  };
  // play() tests for these kinds one after another and passes over one it does not know, so a new
  // kind needs a branch there too.
  std::variant<Header, Content, Redirect, Chunked, Sized> call;
};

// Step is an incomplete type in the header. That is why the list sits behind a pointer and why
// both the constructor and the destructor are defined here.
FakeResponse::FakeResponse() : steps_(std::make_unique<std::vector<Step>>()) {}
FakeResponse::~FakeResponse() = default;

void FakeResponse::set_header(const std::string& name, const std::string& value) {
  // This map only serves has_header(); the reply itself is built from the steps, so each setter
  // has to update both.
  headers_.emplace(name, value);
  steps_->push_back({Step::Header{name, value}});
}

bool FakeResponse::has_header(const std::string& name) const {
  return headers_.contains(name);
}

void FakeResponse::set_content(const std::string& content, const std::string& content_type) {
  // play() copies this field onto the library's response after the steps, so a handler may still
  // change `body` once the content is set.
  body = content;
  headers_.emplace("Content-Type", content_type);
  steps_->push_back({Step::Content{content, content_type}});
}

void FakeResponse::set_redirect(const std::string& location, int redirect_status) {
  headers_.emplace("Location", location);
  // A status outside 300 to 399 falls back to 302: 307 stays 307, 200 becomes 302. The value has
  // to be settled here because play() overwrites the library's status with this one.
  status = redirect_status >= 300 && redirect_status < 400 ? redirect_status : 302;
  steps_->push_back({Step::Redirect{location, redirect_status}});
}

void FakeResponse::set_chunked_content_provider(const std::string& content_type,
                                                ChunkedProvider provider) {
  headers_.emplace("Content-Type", content_type);
  steps_->push_back({Step::Chunked{content_type, std::move(provider)}});
}

void FakeResponse::set_content_provider(std::size_t length, const std::string& content_type,
                                        SizedProvider provider) {
  headers_.emplace("Content-Type", content_type);
  steps_->push_back({Step::Sized{length, content_type, std::move(provider)}});
}

namespace {

// The three functions refer to the library's sink instead of owning it, so the result is good only
// during the provider call it was made for and must not be kept.
FakeDataSink wrap(httplib::DataSink& sink) {
  return {[&sink](const char* data, std::size_t size) { return sink.write(data, size); },
          [&sink] { sink.done(); }, [&sink] { return sink.is_writable(); }};
}

FakeRequest to_fake(const httplib::Request& request) {
  // Positional, so the order has to follow the fields of FakeRequest. The last four start empty:
  // headers, params and files are filled below, `matches` by dispatch() once a route fits.
  FakeRequest fake{request.method, request.path, request.target, request.body, {}, {}, {}, {}};
  fake.headers.insert(request.headers.begin(), request.headers.end());
  fake.params.insert(request.params.begin(), request.params.end());
  for (const auto& [name, part] : request.files) {
    fake.files.emplace(name,
                       FakeFormPart{part.name, part.content, part.filename, part.content_type});
  }
  return fake;
}

// Makes the handler's calls again, in order, on the library's response. Content providers run
// after the handler returned and keep `request` alive, as the library keeps its own.
void play(const FakeResponse& fake, const std::shared_ptr<const FakeRequest>& request,
          httplib::Response& response) {
  for (const auto& step : fake.steps()) {
    if (const auto* header = std::get_if<FakeResponse::Step::Header>(&step.call)) {
      response.set_header(header->name, header->value);
    } else if (const auto* content = std::get_if<FakeResponse::Step::Content>(&step.call)) {
      response.set_content(content->content, content->content_type);
    } else if (const auto* redirect = std::get_if<FakeResponse::Step::Redirect>(&step.call)) {
      response.set_redirect(redirect->location, redirect->status);
    } else if (const auto* chunked = std::get_if<FakeResponse::Step::Chunked>(&step.call)) {
      // The provider is copied into the lambda, because the FakeResponse holding it is destroyed
      // when the dispatcher returns, before the library asks for the body.
      response.set_chunked_content_provider(
          chunked->content_type,
          [provider = chunked->provider, request](std::size_t offset, httplib::DataSink& sink) {
            auto fake_sink = wrap(sink);
            return provider(offset, fake_sink);
          });
    } else if (const auto* sized = std::get_if<FakeResponse::Step::Sized>(&step.call)) {
      response.set_content_provider(
          sized->length, sized->content_type,
          [provider = sized->provider, request](std::size_t offset, std::size_t length,
                                                httplib::DataSink& sink) {
            auto fake_sink = wrap(sink);
            return provider(offset, length, fake_sink);
          });
    }
  }
  // Assigned after the steps, so that the handler's final values win over what the repeated calls
  // set; a status changed after set_redirect() is kept, for instance. A status still at -1 leaves
  // the choice to the library.
  response.status = fake.status;
  response.body = fake.body;
}

// Reads a PUT body into `request` through the library's reader, telling `watch` of each piece;
// false when the client went away before the body's end.
bool read_put_body(httplib::Request& request, const httplib::ContentReader& content_reader,
                   const FakeHttpsServer::BodyWatch& watch) {
  // Copied before any reading, so the watch sees the request with an empty body. Without a watch
  // the copy is spared.
  const FakeRequest head = watch ? to_fake(request) : FakeRequest{};
  FakeHttpsServer::BodyProgress progress;
  bool complete = false;
  if (request.is_multipart_form_data()) {
    // Points at the part being received. The reader announces a part first and then delivers its
    // data in pieces, which are appended to the latest one. Parts with the same name stay apart,
    // as the map allows duplicates.
    auto part_at = request.files.end();
    complete = content_reader(
        [&](const httplib::MultipartFormData& part) {
          part_at = request.files.emplace(part.name, part);
          return true;
        },
        [&](const char* data, std::size_t length) {
          if (part_at != request.files.end()) {
            part_at->second.content.append(data, length);
          }
          return true;
        });
  } else {
    complete = content_reader([&](const char* data, std::size_t length) {
      request.body.append(data, length);
      // The running total, not the size of this piece: pieces of 4 and 6 bytes are reported as 4
      // and then 10.
      progress.received = request.body.size();
      if (watch) {
        watch(head, progress);
      }
      return true;
    });
  }
  if (!complete && watch) {
    progress.ended = true;
    watch(head, progress);
  }
  return complete;
}

}  // namespace

std::string RecordedRequest::header(const std::string& name) const {
  const auto found = headers.find(name);
  return found == headers.end() ? std::string() : found->second;
}

// Routes are not needed yet: the library gets one catch-all per method, and dispatch() looks up
// the test's routes for each request. Tests can therefore register handlers while the server is
// already listening.
FakeHttpsServer::FakeHttpsServer(std::vector<std::string> host_names,
                                 const TestCertificateAuthority& authority,
                                 const std::string& bind_address)
    : host_names_(std::move(host_names)), ca_file_(authority.ca_file()) {
  // A client that hangs up mid-reply must fail the server's write, not end the test process.
  std::signal(SIGPIPE, SIG_IGN);
  // Uses the member, since the parameter has been moved from by now.
  const auto files = authority.issue(host_names_);
  library_ = std::make_unique<Library>(files.certificate_file.c_str(), files.key_file.c_str());
  auto& server = library_->server;
  if (!server.is_valid()) {
    throw std::runtime_error("fake server: TLS set-up failed");
  }
  const httplib::Server::Handler dispatcher = [this](const httplib::Request& request,
                                                     httplib::Response& response) {
    // Shared, so that content providers can keep it after this call. It also has to stay at one
    // address from here on, because the captures in `matches` are iterators into its `path`.
    auto fake_request = std::make_shared<FakeRequest>(to_fake(request));
    FakeResponse fake_response;
    dispatch(*fake_request, fake_response);
    play(fake_response, fake_request, response);
  };
  // PUT bodies are read here, piece by piece, so that a test can watch and pace an upload.
  const httplib::Server::HandlerWithContentReader put_dispatcher =
      [this, dispatcher](const httplib::Request& request, httplib::Response& response,
                         const httplib::ContentReader& content_reader) {
        // The library hands over a const request without its body. The copy takes the body in, and
        // the dispatcher then sees a PUT like any other request.
        auto read = request;
        if (!read_put_body(read, content_reader, body_watch())) {
          return;
        }
        dispatcher(read, response);
      };
  // The library sends HEAD through its GET handlers, so HEAD requests reach the dispatcher as
  // well.
  server.Get(".*", dispatcher)
      .Post(".*", dispatcher)
      .Put(".*", put_dispatcher)
      .Patch(".*", dispatcher)
      .Delete(".*", dispatcher)
      .Options(".*", dispatcher);
  // An idle connection occupies a thread of the pool until this many seconds have passed, which
  // would also delay shutdown.
  server.set_keep_alive_timeout(1);
  // Room for a few held replies beside the ones being answered.
  server.new_task_queue = [] { return new httplib::ThreadPool(16); };
  port_ = server.bind_to_any_port(bind_address);
  // Checked before the thread starts: the destructor does not run for a constructor that throws,
  // and destroying a joinable thread would end the process.
  if (port_ <= 0) {
    throw std::runtime_error("fake server: cannot bind to " + bind_address);
  }
  thread_ = std::thread([this] {
    library_->server.listen_after_bind();
    // Ends the wait below if listening fails at once; is_running() alone might never become true
    // then.
    listen_returned_ = true;
  });
  // The socket already queues connections; waiting for the accept loop only makes sure that
  // stop() in the destructor finds it running (stop() before it starts would be lost).
  while (!server.is_running() && !listen_returned_) {
    std::this_thread::yield();
  }
}

// The order matters. Held handlers are woken first, because the listening thread finishes only
// after the pool's threads do, and the join would otherwise last until their hold() limits ran
// out. The flag is set under the mutex so that a handler about to wait cannot miss it.
FakeHttpsServer::~FakeHttpsServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopping_changed_.notify_all();
  library_->server.stop();
  if (thread_.joinable()) {
    thread_.join();
  }
}

FakeHttpsServer& FakeHttpsServer::on(std::string method, std::string path_pattern,
                                     Handler handler) {
  std::lock_guard lock(mutex_);
  // The pattern is compiled here, so a malformed one throws std::regex_error at registration and
  // not on a request.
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
  // Needs at least one host name, as front() requires a list that is not empty.
  return "https://" + host_names_.front() + std::string(path);
}

std::vector<RecordedRequest> FakeHttpsServer::requests() const {
  std::lock_guard lock(mutex_);
  // A copy, so the caller can walk through it while further requests are being recorded.
  return recorded_;
}

bool FakeHttpsServer::hold(std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  // Only a release after this point counts. If the counter reads 2 now, release_held() makes it 3
  // and wakes this call; a hold() that begins later remembers 3 and waits for the next one. A
  // plain flag would need resetting at the right moment. The mutex is free during the wait, but
  // the caller must not own it on entry.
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

void FakeHttpsServer::watch_put_bodies(BodyWatch watch) {
  std::lock_guard lock(mutex_);
  body_watch_ = std::move(watch);
}

// Returns a copy so that the watch runs without the lock. It may call hold(), which takes the same
// mutex and would deadlock otherwise.
FakeHttpsServer::BodyWatch FakeHttpsServer::body_watch() const {
  std::lock_guard lock(mutex_);
  return body_watch_;
}

void FakeHttpsServer::dispatch(FakeRequest& request, FakeResponse& response) {
  // Positional like to_fake(); the empty string keeps the place of `query`, filled in below. The
  // record is made before the handler runs and shows the request as it arrived.
  RecordedRequest record{request.method,  request.get_header_value("Host"),
                         request.path,    std::string(),
                         request.headers, request.params,
                         request.body,    request.files};
  // "api.example.com:8443" is recorded as "api.example.com"; a name without a port stays as it is.
  if (const auto colon = record.host.rfind(':'); colon != std::string::npos) {
    record.host.resize(colon);
  }
  // For "/v1/items?a=1&b=2" this keeps "a=1&b=2", not decoded. Without a "?" the query stays
  // empty.
  if (const auto mark = request.target.find('?'); mark != std::string::npos) {
    record.query = request.target.substr(mark + 1);
  }

  // `matches` gets the route's own captures, which refer to the request's `path`.
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    recorded_.push_back(std::move(record));
    // Returns the handler by value, so it stays usable after the lock is gone even if another
    // registration makes the vector reallocate. The search stops at the first fit, which leaves
    // that route's captures in `matches`.
    const auto find = [&](std::string_view method) {
      for (auto route = routes_.rbegin(); route != routes_.rend(); ++route) {
        if (route->method == method &&
            std::regex_match(request.path, request.matches, route->pattern)) {
          return route->handler;
        }
      }
      return Handler();
    };
    handler = find(request.method);
    // A route registered for HEAD itself goes first; GET routes are tried only when there is none.
    if (!handler && request.method == "HEAD") {
      handler = find("GET");
    }
  }
  if (!handler) {
    response.status = 404;
    response.set_content("no fake route for " + request.method + " " + request.path, "text/plain");
    return;
  }
  // Called without the lock, so handlers can hold, register routes or read the records, and
  // several can run at once. State that a handler shares with others needs its own protection.
  handler(request, response);
}

FakeHttpsServer::Handler FakeHttpsServer::reply(int status, std::string body,
                                                std::string content_type) {
  return [status, body = std::move(body), content_type = std::move(content_type)](
             const FakeRequest&, FakeResponse& response) {
    response.status = status;
    response.set_content(body, content_type);
  };
}

void FakeHttpsServer::send_as_is(FakeResponse& response, int status, std::string body) {
  response.status = status;
  // The whole body goes out in the first call, so the offset is not needed. done() ends the
  // chunked body properly; returning false instead would look like a broken transfer to the
  // client.
  response.set_chunked_content_provider("application/octet-stream",
                                        [body = std::move(body)](std::size_t, FakeDataSink& sink) {
                                          sink.write(body.data(), body.size());
                                          sink.done();
                                          return true;
                                        });
}

FakeHttpsServer::Handler FakeHttpsServer::ranged(std::string body) {
  return [body = std::move(body)](const FakeRequest& request, FakeResponse& response) {
    const std::string range = request.get_header_value("Range");
    if (range.starts_with("bytes=")) {
      // "bytes=4-" leaves "4-", where the number ends at the dash, so a body of 10 bytes is sent
      // from offset 4, 6 bytes in all. An offset equal to the size gives an empty 206; a larger
      // one makes substr() throw, so tests have to stay within the body.
      send_as_is(response, 206, body.substr(std::stoull(range.substr(6))));
      return;
    }
    send_as_is(response, 200, body);
  };
}

FakeHttpsServer::Handler FakeHttpsServer::redirect(std::string location, int status) {
  return [location = std::move(location), status](const FakeRequest&, FakeResponse& response) {
    response.set_redirect(location, status);
  };
}

// The handler uses the server's hold() through `this`, so it must not be used beyond the life of
// the server that made it. The same goes for stall() and silent().
FakeHttpsServer::Handler FakeHttpsServer::paced(std::vector<std::string> pieces,
                                                std::chrono::milliseconds gap, Framing framing) {
  return
      [this, pieces = std::move(pieces), gap, framing](const FakeRequest&, FakeResponse& response) {
        // Which piece goes next; the provider is called again for each one.
        auto next = std::make_shared<std::size_t>(0);
        auto write_next = [this, pieces, gap, next](FakeDataSink& sink) {
          // Here hold() serves as the pause: false means the gap has passed and the next piece is
          // due, true means shutdown or release, so the reply is given up. Three pieces with a gap
          // of 100 ms take about 200 ms, as the first goes out at once.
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
          // No check for the last piece is needed: the library stops asking once the declared
          // bytes are written. Pieces of 2 and 3 bytes declare 5, and no call follows the second.
          response.set_content_provider(
              total, "application/octet-stream",
              [write_next](std::size_t, std::size_t, FakeDataSink& sink) mutable {
                return write_next(sink);
              });
          return;
        }
        response.set_chunked_content_provider(
            "application/octet-stream",
            [write_next, next, count = pieces.size()](std::size_t, FakeDataSink& sink) mutable {
              // A chunked reply has no length to stop at, so one more call after the last piece
              // ends it. An empty list of pieces gets here on the first call and gives an empty
              // body.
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
  return [this, first_part = std::move(first_part), declared_length](const FakeRequest&,
                                                                     FakeResponse& response) {
    auto write_then_hold = [this, first_part](FakeDataSink& sink) {
      // In chunked coding an empty chunk marks the end of the body, so an empty first part is not
      // written at all.
      if (!first_part.empty()) {
        sink.write(first_part.data(), first_part.size());
      }
      hold();
      // Returned however the hold ended: the body was never finished, so the connection closes and
      // the client sees a broken transfer.
      return false;
    };
    // The length should exceed the first part, or the client has all it expects and does not wait.
    // With 10 declared and 4 sent, it waits for the other 6.
    if (declared_length) {
      response.set_content_provider(
          *declared_length, "application/octet-stream",
          [write_then_hold](std::size_t, std::size_t, FakeDataSink& sink) {
            return write_then_hold(sink);
          });
    } else {
      response.set_chunked_content_provider(
          "application/octet-stream",
          [write_then_hold](std::size_t, FakeDataSink& sink) { return write_then_hold(sink); });
    }
  };
}

FakeHttpsServer::Handler FakeHttpsServer::silent() {
  return [this](const FakeRequest&, FakeResponse& response) {
    // Waiting in the handler and not in a provider keeps back the status line and headers too, as
    // the library writes them only after the handler returns.
    hold();
    response.status = 503;
  };
}

FakeHttpsServer::Handler FakeHttpsServer::short_body(std::string body,
                                                     std::size_t declared_length) {
  return [body = std::move(body), declared_length](const FakeRequest&, FakeResponse& response) {
    // `body` has to be shorter than the declared length for the effect: 3 bytes sent of 10
    // declared leave the client 7 short.
    response.set_content_provider(
        declared_length, "application/octet-stream",
        [body](std::size_t, std::size_t, FakeDataSink& sink) {
          sink.write(body.data(), body.size());
          return false;  // closes the connection short of the declared length
        });
  };
}

namespace {

// Both checks come before the routing is installed, so a throw leaves the current routing as it
// was. The pointers are read only during this call and must not be null.
void install_routing(const std::vector<const FakeHttpsServer*>& servers) {
  if (servers.empty()) {
    throw std::invalid_argument("test routing: no fake servers given");
  }
  std::vector<std::string> entries;
  for (const auto* server : servers) {
    // The routing takes a single CA file, so a fake with a certificate from another authority
    // would fail the client's TLS check.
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

// Clears the routing without bringing back an earlier one, as none was saved. A test with several
// fakes should pass them all to one object instead of nesting two.
ScopedTestRouting::~ScopedTestRouting() {
  core::http::testing::clear_test_routing();
}

// Plain HTTP, without TLS or the test routing. An empty result means that no response arrived, for
// example on a refused connection or a time-out; an error status such as 500 still comes back as a
// reply.
std::optional<LoopbackReply> loopback_post(
    int port, const std::string& path, const std::string& body, const std::string& content_type,
    std::chrono::seconds read_timeout,
    const std::vector<std::pair<std::string, std::string>>& headers) {
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(read_timeout);
  // A large body on a busy machine can sit in the socket longer than the library's 5 s default.
  client.set_write_timeout(read_timeout);
  // A multimap, so a name given twice is sent twice.
  httplib::Headers sent;
  for (const auto& [name, value] : headers) {
    sent.emplace(name, value);
  }
  const auto response = client.Post(path, sent, body, content_type);
  if (!response) {
    return std::nullopt;
  }
  return LoopbackReply{response->status, response->body,
                       response->get_header_value("Content-Type")};
}

// Reads the whole body before it returns, so a reply that goes on without end needs
// loopback_stream() instead.
std::optional<LoopbackReply> loopback_get(int port, const std::string& path,
                                          std::chrono::seconds read_timeout) {
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(read_timeout);
  const auto response = client.Get(path);
  if (!response) {
    return std::nullopt;
  }
  return LoopbackReply{response->status, response->body,
                       response->get_header_value("Content-Type")};
}

// Hands over each piece as it arrives. False covers a failed connection, a time-out and a
// `receive` that returned false to stop, so a caller that stops on purpose has to remember that
// itself. True says nothing about the status, which is not examined. The time-out limits each wait
// for data, not the whole stream.
bool loopback_stream(int port, const std::string& path,
                     const std::function<bool(const char* data, std::size_t size)>& receive,
                     std::chrono::seconds read_timeout) {
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(read_timeout);
  return static_cast<bool>(
      client.Get(path, [&](const char* data, std::size_t size) { return receive(data, size); }));
}

}  // namespace zorvik::fakes
