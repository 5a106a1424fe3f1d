/*
 * Answers each GET by splitting its path into a token and a file path, comparing the token with
 * the one drawn at start, opening the file through the asset scope, and sending the whole file,
 * one range of it or an error status. The token is drawn before the server starts, because the
 * request handler keeps its own copy, and the origin is read back only after the bind has
 * succeeded. An opened descriptor passes from the scope to serve() and, when there are bytes to
 * send, on to the content provider, whose release callback closes it.
 */
#include "shell/media_server.hpp"

#include "core/ascii_text.hpp"
#include "core/http.hpp"
#include "core/loopback_server.hpp"
#include "shell/byte_range.hpp"
#include "webassets/csp.hpp"
#include "webassets/mime_types.hpp"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace zorvik::shell {
namespace {

// Sixteen random bytes as 32 lowercase hex digits, high half first: 0x3f becomes "3f". An empty
// string means the random source failed, and start() then refuses to run.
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

// The lengths are compared first because CRYPTO_memcmp reads token.size() bytes from both sides.
// Its running time does not depend on where the bytes differ.
bool same_token(std::string_view given, std::string_view token) {
  return given.size() == token.size() &&
         CRYPTO_memcmp(given.data(), token.data(), token.size()) == 0;
}

}  // namespace

// This table is asked first, so its types win over the general lookup that handles the remaining
// extensions.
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
  // Only the last component is matched, in lower case: "/v/Clip.MOV" gives "clip.mov" and
  // video/quicktime, while the folder in "/a.mov/clip" has no effect.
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

// "/<token>/<absolute path>", as the server has decoded it.
std::optional<std::pair<std::string_view, std::string_view>> split_path(std::string_view path) {
  if (!path.starts_with('/')) {
    return std::nullopt;
  }
  const auto slash = path.find('/', 1);
  if (slash == std::string_view::npos || slash + 1 == path.size()) {
    return std::nullopt;
  }
  // The slash after the separator stays with the file path: "/ab//v/a.mp4" splits into "ab" and
  // "/v/a.mp4". Both views borrow from the request's path.
  return std::pair{path.substr(1, slash - 1), path.substr(slash + 1)};
}

void serve(const core::AssetScopeSet& scope, const std::string& token,
           const core::LoopbackRequest& request, core::LoopbackResponse& response) {
  // Set before the first return, so that the page can read error answers too.
  response.set_header("Access-Control-Allow-Origin", std::string(webassets::k_page_origin));
  response.set_header("Cache-Control", "no-store");
  const auto parts = split_path(request.path);
  // A malformed path and a wrong token get the same 404 as a file that does not exist.
  if (!parts || !same_token(parts->first, token)) {
    response.status = 404;
    return;
  }
  // The server has decoded the path's escapes already; decoding again would misread names that
  // hold a "%".
  auto file = scope.open(parts->second);
  if (!file) {
    response.status = file.error() == core::AssetRefusal::forbidden   ? 403
                      : file.error() == core::AssetRefusal::not_found ? 404
                                                                      : 400;
    return;
  }
  // Served from the descriptor the scope checked, never opened again by its name.
  const int fd = file->fd.release();
  const std::uint64_t size = file->size;
  response.set_header("Accept-Ranges", "bytes");
  // With more than one Range header none is parsed, and the default range stands in.
  const ByteRange range = request.header_count("Range") > 1
                              ? ByteRange{}
                              : parse_byte_range(request.header("Range"), size);
  std::uint64_t first = 0;
  std::uint64_t length = size;
  switch (range.kind) {
    case ByteRange::Kind::whole:
      response.status = 200;
      break;
    case ByteRange::Kind::unsatisfiable:
      ::close(fd);
      // The size alone, with "*" for the range, tells the client what it may ask for.
      response.status = 416;
      response.set_header("Content-Range", "bytes */" + std::to_string(size));
      return;
    case ByteRange::Kind::partial:
      first = range.first;
      // Both ends are inclusive: 100 to 199 of a 1000-byte file is 100 bytes, sent as "bytes
      // 100-199/1000".
      length = range.last - range.first + 1;
      response.status = 206;
      response.set_header("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                               std::to_string(range.last) + "/" +
                                               std::to_string(size));
      break;
  }
  const std::string type(local_media_type(file->path.string()));
  // No provider is installed for an empty body, so the descriptor has to be closed here.
  if (length == 0) {
    ::close(fd);
    response.set_content("", type);
    return;
  }
  // Read piece by piece as the connection takes it; a file is never held whole.
  response.set_content_provider(
      length, type,
      [fd, first](std::uint64_t offset, std::size_t wanted, const core::LoopbackWrite& write) {
        // `offset` counts from the start of the body, not of the file: with first = 1000 and
        // offset = 65536 the read is at 66536. One call sends at most 64 KiB, even when more is
        // wanted.
        char buffer[64 * 1024];
        const ssize_t read = ::pread(fd, buffer, std::min(wanted, sizeof buffer),
                                     static_cast<off_t>(first + offset));
        // Zero here means the file ended before the announced length was sent, so it is reported
        // as a failure like a read error.
        if (read <= 0) {
          return false;
        }
        return write(std::string_view(buffer, static_cast<std::size_t>(read)));
      },
      [fd] { ::close(fd); });
}

}  // namespace

// Keeps the loopback server's type out of the header.
struct MediaServer::Impl {
  std::unique_ptr<core::LoopbackServer> server;
};

std::expected<std::unique_ptr<MediaServer>, std::string> MediaServer::start(
    std::shared_ptr<const core::AssetScopeSet> scope) {
  std::unique_ptr<MediaServer> media(new MediaServer());
  media->token_ = random_token();
  if (media->token_.empty()) {
    return std::unexpected(std::string("no random bytes for the media server's token"));
  }
  const std::string token = media->token_;
  auto server = core::LoopbackServer::start(
      {{core::http::Method::get,
        [scope, token](const core::LoopbackRequest& request, core::LoopbackResponse& response) {
          serve(*scope, token, request, response);
        }}});
  if (!server) {
    return std::unexpected(std::string("the media server cannot bind 127.0.0.1"));
  }
  media->impl_ = std::make_unique<Impl>();
  media->impl_->server = std::move(*server);
  media->origin_ = media->impl_->server->origin();
  return media;
}

// Defined here, where Impl is complete, as its unique_ptr needs for deletion.
MediaServer::~MediaServer() = default;

}  // namespace zorvik::shell
