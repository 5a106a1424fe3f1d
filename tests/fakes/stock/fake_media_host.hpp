// The hosts that serve stock media and music: one HTTPS server answering for the catalogues' file
// hosts and the Openverse audio sources' (and one host of no catalogue, to send redirects to),
// serving files a test puts there and the small media made by the real ffmpeg (MP4, WebM, JPEG,
// PNG, and a tone as MP3, Ogg or WAV). Failures come from the server's
// ready replies (short, paced and stalled bodies, redirects) and from scripts of answers in turn.
#pragma once

#include "fakes/fake_https_server.hpp"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace zorvik::fakes {

class FakeMediaHost {
 public:
  static constexpr const char* kElsewhere = "elsewhere.example.net";
  FakeMediaHost();

  FakeHttpsServer& server() { return server_; }
  const FakeHttpsServer& server() const { return server_; }
  // "https://<host><path>".
  static std::string url(std::string_view host, std::string_view path);

  // `body` at `path`, on every host of the server, with a declared length.
  void serve(const std::string& path, std::string body, std::string content_type);
  // Requests of `path` get the handlers in turn; the last one answers every later request.
  void script(const std::string& path, std::vector<FakeHttpsServer::Handler> handlers);
  // The requests of `path` (any host) so far.
  std::size_t requests_of(std::string_view path) const;
  std::vector<RecordedRequest> requests() const { return server_.requests(); }

  // Small media of the real ffmpeg, made once per process and size.
  static const std::string& mp4(std::uint32_t width, std::uint32_t height);
  static const std::string& webm(std::uint32_t width, std::uint32_t height);
  static const std::string& jpeg(std::uint32_t width, std::uint32_t height);
  static const std::string& png(std::uint32_t width, std::uint32_t height);
  // A 440 Hz tone of `seconds` as "mp3", "ogg" or "wav".
  static const std::string& tone(const std::string& kind, double seconds);

 private:
  FakeHttpsServer server_;
};

}  // namespace zorvik::fakes
