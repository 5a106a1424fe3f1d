#include "fakes/stock/fake_media_host.hpp"

#include "core/scoped_temp_folder.hpp"
#include "core/subprocess.hpp"

#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace zorvik::fakes {
namespace {

// A tone or a test pattern made by the real ffmpeg, kept for the process by kind and size.
const std::string& generated(const std::string& kind, std::uint32_t width, std::uint32_t height,
                             double seconds = 0) {
  static std::mutex mutex;
  static std::map<std::string, std::string> made;
  const std::string key = kind + ":" + std::to_string(width) + "x" + std::to_string(height) + ":" +
                          std::to_string(seconds);
  std::lock_guard lock(mutex);
  if (const auto found = made.find(key); found != made.end()) {
    return found->second;
  }
  testing::ScopedTempFolder temp;
  const auto file = temp.path() / ("media." + kind);
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  core::SubprocessOptions options;
  options.program = core::find_on_path("ffmpeg").value_or("ffmpeg").string();
  const bool audio = kind == "mp3" || kind == "ogg" || kind == "wav";
  options.args = {"-hide_banner",
                  "-nostdin",
                  "-y",
                  "-loglevel",
                  "error",
                  "-f",
                  "lavfi",
                  "-i",
                  audio ? "sine=frequency=440:duration=" + std::to_string(seconds)
                        : "testsrc2=size=" + size + ":rate=25"};
  if (audio) {
    const std::string codec = kind == "mp3"   ? "libmp3lame"
                              : kind == "ogg" ? "libvorbis"
                                              : "pcm_s16le";
    options.args.insert(options.args.end(), {"-c:a", codec, file.string()});
  } else if (kind == "mp4") {
    options.args.insert(options.args.end(),
                        {"-t", "1", "-c:v", "libx264", "-pix_fmt", "yuv420p", file.string()});
  } else if (kind == "webm") {
    options.args.insert(options.args.end(), {"-t", "1", "-c:v", "libvpx", file.string()});
  } else {
    options.args.insert(options.args.end(), {"-frames:v", "1", file.string()});
  }
  options.stderr_options = core::OutputOptions::captured(64 * 1024);
  auto ran = core::run(std::move(options));
  if (!ran || !ran->success()) {
    throw std::runtime_error("ffmpeg could not make the fake's " + key);
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return made.emplace(key, bytes.str()).first->second;
}

}  // namespace

FakeMediaHost::FakeMediaHost()
    : server_({"videos.pexels.com", "images.pexels.com", "cdn.pixabay.com", "pixabay.com",
               "upload.wikimedia.org", "live.staticflickr.com", "prod-1.storage.jamendo.com",
               "cdn.freesound.org", kElsewhere}) {}

std::string FakeMediaHost::url(std::string_view host, std::string_view path) {
  return "https://" + std::string(host) + std::string(path);
}

void FakeMediaHost::serve(const std::string& path, std::string body, std::string content_type) {
  server_.get(path, FakeHttpsServer::reply(200, std::move(body), std::move(content_type)));
}

void FakeMediaHost::script(const std::string& path,
                           std::vector<FakeHttpsServer::Handler> handlers) {
  auto turn = std::make_shared<std::atomic<std::size_t>>(0);
  server_.get(path, [handlers = std::move(handlers), turn](const FakeRequest& request,
                                                           FakeResponse& response) {
    const std::size_t index = std::min(turn->fetch_add(1), handlers.size() - 1);
    handlers[index](request, response);
  });
}

std::size_t FakeMediaHost::requests_of(std::string_view path) const {
  std::size_t count = 0;
  for (const auto& request : server_.requests()) {
    count += request.path == path ? 1 : 0;
  }
  return count;
}

const std::string& FakeMediaHost::mp4(std::uint32_t width, std::uint32_t height) {
  return generated("mp4", width, height);
}
const std::string& FakeMediaHost::webm(std::uint32_t width, std::uint32_t height) {
  return generated("webm", width, height);
}
const std::string& FakeMediaHost::jpeg(std::uint32_t width, std::uint32_t height) {
  return generated("jpg", width, height);
}
const std::string& FakeMediaHost::png(std::uint32_t width, std::uint32_t height) {
  return generated("png", width, height);
}
const std::string& FakeMediaHost::tone(const std::string& kind, double seconds) {
  return generated(kind, 0, 0, seconds);
}

}  // namespace zorvik::fakes
