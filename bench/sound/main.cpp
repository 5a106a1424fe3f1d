// zorvik-bench-sound: the sound library's heavy commands against their floors, in one process.
//   music_beats (decode and analysis) beside the same ffmpeg decode to raw PCM alone;
//   sfx_local_prepare of a video beside the same ffmpeg extraction run directly;
//   download_track of a 20 MB track beside core's plain download of the same file (both from
//   the media-host fake of the tests over loopback HTTPS).
// Argument: a work folder; the data and cache folders are made inside it.
#include "common/stats.hpp"
#include "core/download.hpp"
#include "core/http.hpp"
#include "core/quiet_fs.hpp"
#include "core/subprocess.hpp"
#include "fakes/stock/fake_media_host.hpp"
#include "sound/beats.hpp"
#include "sound/local_prepare.hpp"
#include "sound/music_tracks.hpp"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace zorvik::bench {
namespace {

namespace fs = std::filesystem;

void ffmpeg(std::vector<std::string> args) {
  core::SubprocessOptions options;
  options.program = core::find_on_path("ffmpeg").value_or("ffmpeg").string();
  options.args = {"-hide_banner", "-nostdin", "-y", "-loglevel", "error"};
  options.args.insert(options.args.end(), args.begin(), args.end());
  options.stdout_options = core::OutputOptions::captured(64 * 1024 * 1024);
  options.stderr_options = core::OutputOptions::captured(64 * 1024);
  auto ran = core::run(std::move(options));
  if (!ran || !ran->success()) {
    throw std::runtime_error("ffmpeg failed");
  }
}

int run(const fs::path& work) {
  ::setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (work / "cache").c_str(), 1);
  const int runs = quick() ? 3 : 5;
  const int track_seconds = quick() ? 60 : 180;

  // A track of drums and a tone at 120 BPM.
  const fs::path track = work / "track.wav";
  ffmpeg({"-f", "lavfi", "-i",
          "aevalsrc=exprs='lt(mod(t,0.5),0.02)*sin(2*PI*90*t)+0.2*sin(2*PI*440*t)':s=44100:d=" +
              std::to_string(track_seconds),
          track.string()});
  std::vector<double> beats;
  std::vector<double> decode;
  for (int i = 0; i < runs; ++i) {
    // A new name each time, so the beat cache never answers.
    const fs::path copy = work / ("track-" + std::to_string(i) + ".wav");
    fs::copy_file(track, copy, fs::copy_options::overwrite_existing);
    auto start = Clock::now();
    if (!sound::music_beats(copy.string())) {
      throw std::runtime_error("music_beats failed");
    }
    beats.push_back(millis_since(start));
    start = Clock::now();
    ffmpeg({"-t", "600", "-i", copy.string(), "-vn", "-ac", "1", "-ar", "11025", "-f", "s16le",
            "pipe:1"});
    decode.push_back(millis_since(start));
  }
  log_samples("music_beats", beats, "ms");
  log_samples("ffmpeg decode alone", decode, "ms");
  row("music_beats, " + std::to_string(track_seconds) + " s track vs ffmpeg's decode alone",
      median(beats), median(decode), "ms", "-");

  // A 70-second video with sound.
  const fs::path video = work / "clip.mp4";
  ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25", "-f", "lavfi", "-i",
          "sine=frequency=300:duration=70", "-t", "70", "-c:v", "libx264", "-preset", "ultrafast",
          "-pix_fmt", "yuv420p", "-c:a", "aac", video.string()});
  std::vector<double> prepare;
  std::vector<double> extract;
  for (int i = 0; i < runs; ++i) {
    const fs::path copy = work / ("clip-" + std::to_string(i) + ".mp4");
    fs::copy_file(video, copy, fs::copy_options::overwrite_existing);
    auto start = Clock::now();
    if (!sound::sfx_local_prepare(copy.string())) {
      throw std::runtime_error("sfx_local_prepare failed");
    }
    prepare.push_back(millis_since(start));
    start = Clock::now();
    ffmpeg({"-i", copy.string(), "-map", "0:a:0", "-vn", "-ac", "2", "-ar", "48000", "-c:a",
            "pcm_s16le", "-t", "60", (work / "floor.wav").string()});
    extract.push_back(millis_since(start));
  }
  log_samples("sfx_local_prepare", prepare, "ms");
  log_samples("ffmpeg extraction alone", extract, "ms");
  row("sfx_local_prepare, 70 s video vs the same ffmpeg command", median(prepare), median(extract),
      "ms", "<= 1.2x");

  // A 20 MB track on the audio host.
  fakes::FakeMediaHost host;
  const fakes::ScopedTestRouting routing(host.server());
  std::string body = "ID3";
  body.resize(20'000'000, 'x');
  host.serve("/t.mp3", body, "audio/mpeg");
  const std::string url = fakes::FakeMediaHost::url("prod-1.storage.jamendo.com", "/t.mp3");
  auto client = core::http::http_client();
  if (!client) {
    throw std::runtime_error("no HTTP client");
  }
  std::vector<double> ours;
  std::vector<double> plain;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    if (!sound::download_track(url, work / "library", "openverse-bench", core::CancelFlag(),
                               nullptr)) {
      throw std::runtime_error("download_track failed");
    }
    ours.push_back(millis_since(start));
    start = Clock::now();
    if (!core::download_file(**client, url, work / "plain.mp3", {.cap_bytes = 120'000'000})) {
      throw std::runtime_error("the plain download failed");
    }
    plain.push_back(millis_since(start));
  }
  log_samples("download_track", ours, "ms");
  log_samples("core download", plain, "ms");
  row("music track download, 20 MB vs core's plain download", median(ours), median(plain), "ms",
      "<= 1.2x");
  return 0;
}

}  // namespace
}  // namespace zorvik::bench

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: zorvik-bench-sound WORK_FOLDER\n";
    return 2;
  }
  try {
    return zorvik::bench::run(argv[1]);
  } catch (const std::exception& error) {
    std::cerr << "zorvik-bench-sound: " << error.what() << "\n";
    return 1;
  }
}
