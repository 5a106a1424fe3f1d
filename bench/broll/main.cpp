// zorvik-bench-broll: four `broll_search` calls at once, one per catalogue, against fakes that
// answer after 100, 200, 300 and 400 ms, beside the slowest delay (nothing in the search's path
// may serialise them); then the same four again from the search cache. Then the peak memory of
// the ffmpeg child that makes a 3840x2160 zoom clip from a 6000x4000 photo, beside the same
// encoder writing a plain picture of that size.
#include "broll/motion_clip.hpp"
#include "broll/search.hpp"
#include "common/stats.hpp"
#include "fakes/providers/fake_key_services.hpp"
#include "fakes/stock/fake_catalogues.hpp"
#include "secrets/keychain.hpp"
#include "secrets/memory_backend.hpp"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace zorvik::bench {
namespace {

using namespace std::chrono_literals;

constexpr std::array<const char*, 4> kSources = {"pexels", "pixabay", "openverse", "wikimedia"};
constexpr double kSlowestDelayMs = 400;

// Runs the four searches at once and answers the time until the last of them answered.
double four_at_once(broll::StockSearch& search, const std::string& words) {
  const auto start = Clock::now();
  std::vector<std::future<bool>> calls;
  for (const char* source : kSources) {
    calls.push_back(std::async(std::launch::async, [&search, &words, source] {
      broll::SearchQuery query;
      query.query = words;
      query.source = source;
      return search.search(query).has_value();
    }));
  }
  for (auto& call : calls) {
    if (!call.get()) {
      throw std::runtime_error("a search failed");
    }
  }
  return millis_since(start);
}

// The peak resident size, in MiB, of ffmpeg run with `args` (the first is the program's name).
double ffmpeg_peak_mib(std::vector<std::string> args) {
  args.front() = "ffmpeg";
  std::vector<char*> argv;
  for (auto& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("ffmpeg does not start");
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("ffmpeg failed");
  }
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

void zoom_clip_memory(const std::filesystem::path& work) {
  const auto photo = work / "photo.jpg";
  ffmpeg_peak_mib({"", "-hide_banner", "-nostdin", "-y", "-loglevel", "error", "-f", "lavfi", "-i",
                   "testsrc2=size=6000x4000", "-frames:v", "1", "-q:v", "3", photo.string()});
  const auto clip = work / "zoom.mp4";
  const std::uint32_t width = 3840;
  const std::uint32_t height = 2160;
  const int runs = quick() ? 1 : 3;
  std::vector<double> ours;
  std::vector<double> plain;
  for (int i = 0; i < runs; ++i) {
    auto args = broll::motion_clip_args(photo, clip, width, height);
    args.insert(args.begin(), "");
    ours.push_back(ffmpeg_peak_mib(args));
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    plain.push_back(
        ffmpeg_peak_mib({"",           "-hide_banner",
                         "-nostdin",   "-y",
                         "-loglevel",  "error",
                         "-f",         "lavfi",
                         "-i",         "color=c=gray:s=" + size + ":r=30",
                         "-frames:v",  std::to_string(broll::kMotionFrames),
                         "-c:v",       "libx264",
                         "-threads",   std::to_string(broll::motion_encode_threads(width, height)),
                         "-preset",    "veryfast",
                         "-crf",       "20",
                         "-pix_fmt",   "yuv420p",
                         clip.string()}));
  }
  log_samples("zoom clip 3840x2160, ffmpeg peak RSS", ours, "MiB");
  log_samples("the encoder alone on a plain picture", plain, "MiB");
  row("broll_download photo zoom clip 3840x2160, ffmpeg peak RSS vs the encoder alone",
      median(ours), median(plain), "MiB", "<= 800 MiB");
}

int run(const std::filesystem::path& work) {
  auto keys = std::make_shared<secrets::MemorySecretBackend>();
  secrets::install_secret_backend(keys);
  fakes::FakePexels pexels;
  fakes::FakePixabay pixabay;
  fakes::FakeOpenverse openverse;
  fakes::FakeWikimedia wikimedia;
  keys->put(secrets::current_service(), "key.pexels", pexels.key());
  keys->put(secrets::current_service(), "key.pixabay", pixabay.key());
  pexels.set_reply_delay(100ms);
  pixabay.set_reply_delay(200ms);
  openverse.set_reply_delay(300ms);
  wikimedia.set_reply_delay(400ms);
  const fakes::ScopedTestRouting routing(
      {&pexels.server(), &pixabay.server(), &openverse.server(), &wikimedia.server()});

  const int runs = quick() ? 3 : 7;
  std::vector<double> fresh;
  std::vector<double> cached;
  for (int i = 0; i < runs; ++i) {
    // A search of its own each run, so Openverse's three-second spacing never comes between.
    broll::StockSearch search(catalogue::steady_search_clock());
    const std::string words = "bench run " + std::to_string(i);
    fresh.push_back(four_at_once(search, words));
    cached.push_back(four_at_once(search, words));
  }
  log_samples("four searches at once", fresh, "ms");
  log_samples("the same four from the cache", cached, "ms");
  row("broll_search, one per catalogue at once (fakes 100-400 ms) vs the slowest", median(fresh),
      kSlowestDelayMs, "ms", "<= 1.1x");
  row("broll_search, the same four again from the cache", median(cached), -1, "ms", "<= 5 ms");
  secrets::install_secret_backend(nullptr);
  zoom_clip_memory(work);
  return 0;
}

}  // namespace
}  // namespace zorvik::bench

int main(int argc, char** argv) {
  try {
    if (argc < 2) {
      throw std::runtime_error("usage: zorvik-bench-broll WORK_FOLDER");
    }
    return zorvik::bench::run(argv[1]);
  } catch (const std::exception& error) {
    std::cerr << "zorvik-bench-broll: " << error.what() << "\n";
    return 1;
  }
}
