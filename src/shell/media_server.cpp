#include "shell/media_server.hpp"

#include "webassets/csp.hpp"
#include "webassets/mime_types.hpp"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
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
  std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  for (auto& c : name) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  for (const auto& [extension, type] : kMedia) {
    if (name.ends_with(extension)) {
      return type;
    }
  }
  return webassets::mime_type_for(name);
}

struct MediaServer::Impl {
  httplib::Server server;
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
  const std::string token = media->token_;
  server.Get(R"(/([0-9a-f]+)/(.+))", [scope, token](const httplib::Request& request,
                                                    httplib::Response& response) {
    response.set_header("Access-Control-Allow-Origin", std::string(webassets::k_page_origin));
    response.set_header("Cache-Control", "no-store");
    if (!same_token(request.matches[1].str(), token)) {
      response.status = 404;
      return;
    }
    // httplib has decoded the path's escapes already; decoding again would misread names that
    // hold a "%".
    const auto file = scope->resolve(request.matches[2].str());
    if (!file) {
      response.status = file.error() == AssetRefusal::forbidden   ? 403
                        : file.error() == AssetRefusal::not_found ? 404
                                                                  : 400;
      return;
    }
    const int fd = ::open(file->c_str(), O_RDONLY | O_CLOEXEC);
    std::error_code error;
    const auto size = std::filesystem::file_size(*file, error);
    if (fd < 0 || error) {
      if (fd >= 0)
        ::close(fd);
      response.status = 404;
      return;
    }
    // httplib answers byte ranges itself (206 and Content-Range) from a sized provider.
    response.set_content_provider(
        size, std::string(local_media_type(file->string())),
        [fd](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          char buffer[64 * 1024];
          const ssize_t read =
              ::pread(fd, buffer, std::min(length, sizeof buffer), static_cast<off_t>(offset));
          if (read <= 0) {
            return false;
          }
          return sink.write(buffer, static_cast<std::size_t>(read));
        },
        [fd](bool) { ::close(fd); });
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    return std::unexpected(std::string("the media server cannot bind 127.0.0.1"));
  }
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
