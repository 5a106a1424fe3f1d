#include "shell/media_server.hpp"

#include "core/ascii_text.hpp"
#include "core/runtime.hpp"
#include "shell/byte_range.hpp"
#include "webassets/csp.hpp"
#include "webassets/mime_types.hpp"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace zorvik::shell {
namespace {

std::string random_token() {
  std::array<unsigned char, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    return {};
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (const unsigned char byte : bytes) {
    token += kHex[byte >> 4];
    token += kHex[byte & 15];
  }
  return token;
}

bool same_token(std::string_view given, std::string_view token) {
  return given.size() == token.size() &&
         CRYPTO_memcmp(given.data(), token.data(), token.size()) == 0;
}

}  // namespace

std::string_view local_media_type(std::string_view path) {
  constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kMedia{{
      {".mov", "video/quicktime"},
      {".m4v", "video/mp4"},
      {".mkv", "video/x-matroska"},
      {".avi", "video/x-msvideo"},
      {".wav", "audio/wav"},
      {".m4a", "audio/mp4"},
      {".aac", "audio/aac"},
      {".ogg", "audio/ogg"},
      {".opus", "audio/opus"},
      {".flac", "audio/flac"},
      {".jpeg", "image/jpeg"},
      {".srt", "text/plain; charset=utf-8"},
  }};
  const auto slash = path.rfind('/');
  const std::string name =
      core::ascii_lower(slash == std::string_view::npos ? path : path.substr(slash + 1));
  for (const auto& [extension, type] : kMedia) {
    if (name.ends_with(extension)) {
      return type;
    }
  }
  return webassets::mime_type_for(name);
}

namespace {

// httplib gives every open connection a worker for as long as it waits for a request; with a
// fixed handful of workers, connections that never send one make every other request queue
// behind them. Connections run on the shared blocking pool instead, as many at once as this,
// and each waits at most a second for its next request.
constexpr std::size_t kMaxConnections = 256;
constexpr time_t kIdleSeconds = 1;
constexpr time_t kReadSeconds = 2;

class ConnectionQueue final : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> connection) override {
    std::lock_guard lock(mutex_);
    if (running_ == kMaxConnections) {
      waiting_.push_back(std::move(connection));
      return;
    }
    ++running_;
    core::Runtime::instance().spawn_blocking(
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

  std::mutex mutex_;
  std::condition_variable idle_;
  std::size_t running_ = 0;                    // guarded by mutex_
  std::deque<std::function<void()>> waiting_;  // guarded by mutex_
};

// httplib listens with a backlog of 5, fixed when the library was built; listening again on
// the bound socket replaces it.
class LoopbackServer final : public httplib::Server {
 public:
  // A server left with the library's backlog still serves, so a failure changes nothing else.
  void widen_backlog() { ::listen(svr_sock_, SOMAXCONN); }
};

// "/<token>/<absolute path>", as httplib has decoded it.
std::optional<std::pair<std::string_view, std::string_view>> split_path(std::string_view path) {
  if (!path.starts_with('/')) {
    return std::nullopt;
  }
  const auto slash = path.find('/', 1);
  if (slash == std::string_view::npos || slash + 1 == path.size()) {
    return std::nullopt;
  }
  return std::pair{path.substr(1, slash - 1), path.substr(slash + 1)};
}

void serve(const AssetScopeSet& scope, const std::string& token, const httplib::Request& request,
           httplib::Response& response) {
  response.set_header("Access-Control-Allow-Origin", std::string(webassets::k_page_origin));
  response.set_header("Cache-Control", "no-store");
  // httplib has read the Range header too and would cut the body to its own reading of it
  // (several ranges as one multipart body). The request is httplib's own non-const object.
  const_cast<httplib::Request&>(request).ranges.clear();
  const auto parts = split_path(request.path);
  if (!parts || !same_token(parts->first, token)) {
    response.status = 404;
    return;
  }
  // httplib has decoded the path's escapes already; decoding again would misread names that
  // hold a "%".
  const auto file = scope.resolve(parts->second);
  if (!file) {
    response.status = file.error() == AssetRefusal::forbidden   ? 403
                      : file.error() == AssetRefusal::not_found ? 404
                                                                : 400;
    return;
  }
  const int fd = ::open(file->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (fd >= 0)
      ::close(fd);
    response.status = 404;
    return;
  }
  const auto size = static_cast<std::uint64_t>(info.st_size);
  response.set_header("Accept-Ranges", "bytes");
  const ByteRange range = request.get_header_value_count("Range") > 1
                              ? ByteRange{}
                              : parse_byte_range(request.get_header_value("Range"), size);
  std::uint64_t first = 0;
  std::uint64_t length = size;
  switch (range.kind) {
    case ByteRange::Kind::whole:
      response.status = 200;
      break;
    case ByteRange::Kind::unsatisfiable:
      ::close(fd);
      response.status = 416;
      response.set_header("Content-Range", "bytes */" + std::to_string(size));
      return;
    case ByteRange::Kind::partial:
      first = range.first;
      length = range.last - range.first + 1;
      response.status = 206;
      response.set_header("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                               std::to_string(range.last) + "/" +
                                               std::to_string(size));
      break;
  }
  const std::string type(local_media_type(file->string()));
  if (length == 0) {
    ::close(fd);
    response.set_content("", type);
    return;
  }
  // Read piece by piece as the connection takes it; a file is never held whole.
  response.set_content_provider(
      length, type,
      [fd, first](std::size_t offset, std::size_t wanted, httplib::DataSink& sink) {
        char buffer[64 * 1024];
        const ssize_t read = ::pread(fd, buffer, std::min(wanted, sizeof buffer),
                                     static_cast<off_t>(first + offset));
        if (read <= 0) {
          return false;
        }
        return sink.write(buffer, static_cast<std::size_t>(read));
      },
      [fd](bool) { ::close(fd); });
}

}  // namespace

struct MediaServer::Impl {
  LoopbackServer server;
  std::thread thread;
};

std::expected<std::unique_ptr<MediaServer>, std::string> MediaServer::start(
    std::shared_ptr<const AssetScopeSet> scope) {
  std::unique_ptr<MediaServer> media(new MediaServer());
  media->token_ = random_token();
  if (media->token_.empty()) {
    return std::unexpected(std::string("no random bytes for the media server's token"));
  }
  media->impl_ = std::make_unique<Impl>();
  auto& server = media->impl_->server;
  server.new_task_queue = [] { return new ConnectionQueue(); };
  server.set_keep_alive_timeout(kIdleSeconds);
  // Range replies are small and frequent while the page seeks: without these, each waits on Nagle
  // and delayed ACK, and every fifth request on a connection reconnects (the library's default).
  server.set_tcp_nodelay(true);
  server.set_keep_alive_max_count(10'000);
  server.set_read_timeout(kReadSeconds, 0);
  const std::string token = media->token_;
  server.Get(".*", [scope, token](const httplib::Request& request, httplib::Response& response) {
    serve(*scope, token, request, response);
  });
  // httplib refuses a Range header it cannot read with a bare 416 before any handler runs. The
  // asset scheme's reading of the header decides here too, so such a request is served after
  // all. (The handler's own 416 always names the size.)
  server.set_error_handler(
      [scope, token](const httplib::Request& request, httplib::Response& response) {
        if (response.status == 416 && !response.has_header("Content-Range")) {
          serve(*scope, token, request, response);
        }
      });
  const int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    return std::unexpected(std::string("the media server cannot bind 127.0.0.1"));
  }
  server.widen_backlog();
  media->origin_ = "http://127.0.0.1:" + std::to_string(port);
  media->impl_->thread =
      std::thread([impl = media->impl_.get()] { impl->server.listen_after_bind(); });
  return media;
}

MediaServer::~MediaServer() {
  if (impl_) {
    impl_->server.stop();
    if (impl_->thread.joinable()) {
      impl_->thread.join();
    }
  }
}

}  // namespace zorvik::shell
