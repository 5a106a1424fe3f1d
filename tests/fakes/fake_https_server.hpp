// An HTTPS server on 127.0.0.1 (a port of its own) that answers for real host names with a
// certificate from the test CA. Tests register handlers per method and path; every request is
// recorded before its handler runs. With `ScopedTestRouting` the app's HTTP layer reaches it
// under the real host names, so production URLs, TLS, redirects and time-outs stay in play.
//
//   FakeHttpsServer server({"api.example.com"});
//   server.get("/v1/items", FakeHttpsServer::reply(200, R"({"items":[]})", "application/json"));
//   ScopedTestRouting routing(server);
//   ... call the code under test ...
//   EXPECT_EQ(server.requests().at(0).header("Authorization"), "Bearer k");
//
// The HTTP library stays inside fake_https_server.cpp (its header alone costs every file that
// includes it several seconds of compiling): handlers see the small request and response types
// below, which keep the library's names for what tests use.
#pragma once

#include "fakes/test_certificate_authority.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zorvik::fakes {

// Header names compare without regard to case.
struct CaseInsensitiveLess {
  bool operator()(const std::string& a, const std::string& b) const;
};
using FakeHeaders = std::multimap<std::string, std::string, CaseInsensitiveLess>;
using FakeParams = std::multimap<std::string, std::string>;
struct FakeFormPart {
  std::string name;
  std::string content;
  std::string filename;
  std::string content_type;
};
using FakeFormParts = std::multimap<std::string, FakeFormPart>;

struct FakeRequest {
  std::string method;
  std::string path;    // without the query
  std::string target;  // as sent, with the query
  std::string body;
  FakeHeaders headers;
  FakeParams params;    // the query's parameters, decoded
  FakeFormParts files;  // the parts of a multipart body
  std::smatch matches;  // the route's captures, within `path`

  bool has_header(const std::string& name) const;
  // The `index`th value of a header, or "" when absent.
  std::string get_header_value(const std::string& name, std::size_t index = 0) const;
  std::size_t get_header_value_count(const std::string& name) const;
  bool has_param(const std::string& name) const;
  std::string get_param_value(const std::string& name, std::size_t index = 0) const;
};

// Where a content provider writes its reply's body.
struct FakeDataSink {
  std::function<bool(const char* data, std::size_t size)> write;
  std::function<void()> done;  // ends a chunked body
  std::function<bool()> is_writable;
};

class FakeResponse {
 public:
  // Called again and again until the body is complete (a chunked one ends with `sink.done()`);
  // false ends the reply and closes the connection.
  using ChunkedProvider = std::function<bool(std::size_t offset, FakeDataSink& sink)>;
  using SizedProvider =
      std::function<bool(std::size_t offset, std::size_t length, FakeDataSink& sink)>;

  FakeResponse();
  ~FakeResponse();
  FakeResponse(const FakeResponse&) = delete;
  FakeResponse& operator=(const FakeResponse&) = delete;

  int status = -1;  // unset: 200
  std::string body;

  void set_header(const std::string& name, const std::string& value);
  bool has_header(const std::string& name) const;
  void set_content(const std::string& content, const std::string& content_type);
  void set_redirect(const std::string& location, int redirect_status = 302);
  void set_chunked_content_provider(const std::string& content_type, ChunkedProvider provider);
  void set_content_provider(std::size_t length, const std::string& content_type,
                            SizedProvider provider);

  // What the handler asked for, in order; fake_https_server.cpp plays it onto the library's
  // response.
  struct Step;
  const std::vector<Step>& steps() const { return *steps_; }

 private:
  FakeHeaders headers_;
  std::unique_ptr<std::vector<Step>> steps_;
};

struct RecordedRequest {
  std::string method;
  std::string host;   // the Host header without a port
  std::string path;   // without the query
  std::string query;  // after "?", as sent
  FakeHeaders headers;
  FakeParams params;  // the query's parameters, decoded
  std::string body;
  FakeFormParts files;  // the parts of a multipart body

  // The first value of a header, or "" when absent.
  std::string header(const std::string& name) const;
};

class FakeHttpsServer {
 public:
  using Handler = std::function<void(const FakeRequest&, FakeResponse&)>;

  // Listens on 127.0.0.1 unless told another address of this machine (a test inside a network
  // namespace of its own serves on a public-looking address there).
  explicit FakeHttpsServer(
      std::vector<std::string> host_names,
      const TestCertificateAuthority& authority = TestCertificateAuthority::shared(),
      const std::string& bind_address = "127.0.0.1");
  // Releases every held reply, stops the server and waits for its threads.
  ~FakeHttpsServer();
  FakeHttpsServer(const FakeHttpsServer&) = delete;
  FakeHttpsServer& operator=(const FakeHttpsServer&) = delete;

  // `path_pattern` is a regular expression matched against the whole path (without the
  // query); captures reach the handler as `request.matches`. The latest registration that
  // matches wins, so a test can override a fixture's default. HEAD falls back to GET handlers.
  // Unmatched requests get 404 "no fake route" (and are still recorded).
  FakeHttpsServer& on(std::string method, std::string path_pattern, Handler handler);
  FakeHttpsServer& get(std::string path_pattern, Handler handler);
  FakeHttpsServer& post(std::string path_pattern, Handler handler);

  int port() const { return port_; }
  const std::vector<std::string>& host_names() const { return host_names_; }
  const std::filesystem::path& ca_file() const { return ca_file_; }
  // curl's connect-to entries sending each host name's port 443 to this server.
  std::vector<std::string> routes() const;
  // "https://<first host name><path>".
  std::string url(std::string_view path) const;

  // Every request so far, in arrival order.
  std::vector<RecordedRequest> requests() const;

  // For handlers: blocks until the server shuts down, `release_held` is called or `limit`
  // passes; answers true in the first two cases (the handler should then give up). Paces slow
  // replies and holds stalled ones. A held reply keeps one of the server's threads busy.
  bool hold(std::chrono::milliseconds limit = std::chrono::hours(1)) const;
  // Lets every reply held right now go (each gives up and closes its connection).
  void release_held();

  // Watches PUT bodies as they arrive: called with the request (its body not yet read) after
  // each piece, with the bytes read so far and `ended` false, on the thread that reads; it may
  // hold there to read slowly. Called once more with `ended` true and `complete` false when the
  // client went away before the body's end (no handler runs then, and nothing is recorded).
  // Set it before the first request.
  struct BodyProgress {
    std::size_t received = 0;
    bool ended = false;
    bool complete = false;
  };
  using BodyWatch = std::function<void(const FakeRequest& head, const BodyProgress& progress)>;
  void watch_put_bodies(BodyWatch watch);

  // Ready-made replies.
  static Handler reply(int status, std::string body,
                       std::string content_type = "application/octet-stream");
  static Handler redirect(std::string location, int status = 302);
  enum class Framing { chunked, content_length };
  // Sends the pieces one by one, waiting `gap` before each after the first; with
  // `content_length` the reply declares the total length up front.
  Handler paced(std::vector<std::string> pieces, std::chrono::milliseconds gap,
                Framing framing = Framing::chunked);
  // Sends the head and `first_part` of the body, then goes silent until shutdown. With a
  // declared length the head states it; otherwise the body is chunked.
  Handler stall(std::string first_part, std::optional<std::size_t> declared_length = std::nullopt);
  // Holds the request without sending a single byte until shutdown.
  Handler silent();
  // Declares `declared_length` but sends only `body`, then closes the connection.
  static Handler short_body(std::string body, std::size_t declared_length);
  // A file served as a resuming download sees it: `Range: bytes=N-` gets 206 and the rest of
  // `body`, anything else 200 and all of it. (A plain reply would have the server library cut
  // its body to the request's `Range` on its own; these go out untouched.)
  static Handler ranged(std::string body);
  // Sends `body` with `status` as it is, whatever the request's `Range`.
  static void send_as_is(FakeResponse& response, int status, std::string body);

 private:
  struct Route {
    std::string method;
    std::regex pattern;
    Handler handler;
  };
  struct Library;  // the HTTP library's server, in fake_https_server.cpp
  void dispatch(FakeRequest& request, FakeResponse& response);
  BodyWatch body_watch() const;

  std::vector<std::string> host_names_;
  std::filesystem::path ca_file_;
  std::unique_ptr<Library> library_;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> listen_returned_{false};

  mutable std::mutex mutex_;
  mutable std::condition_variable stopping_changed_;
  bool stopping_ = false;                  // guarded by mutex_
  std::uint64_t releases_ = 0;             // guarded by mutex_; counts release_held calls
  std::vector<Route> routes_;              // guarded by mutex_
  std::vector<RecordedRequest> recorded_;  // guarded by mutex_
  BodyWatch body_watch_;                   // guarded by mutex_
};

// Sends the fakes' host names to them and trusts their CA until it goes out of scope. All the
// fakes must share one certificate authority (the default shared one does).
class ScopedTestRouting {
 public:
  explicit ScopedTestRouting(const FakeHttpsServer& server);
  explicit ScopedTestRouting(const std::vector<const FakeHttpsServer*>& servers);
  ~ScopedTestRouting();
  ScopedTestRouting(const ScopedTestRouting&) = delete;
  ScopedTestRouting& operator=(const ScopedTestRouting&) = delete;
};

}  // namespace zorvik::fakes
