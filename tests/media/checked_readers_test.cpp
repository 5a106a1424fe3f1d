// Every reader that checks a file inside a project (or inside the projects root, or a channel's
// library in the data folder) and then reads it, raced against a thread that renames a link to an
// outside file over the checked one and the real file back, again and again: whatever each call
// answers, none of the outside file's bytes reaches its output. The swaps are bounded by count;
// what is asserted holds for every interleaving, so the test cannot pass or fail by timing.
#include "ai/agent/image_attachments.hpp"
#include "ai/local/local_runner.hpp"
#include "animation/cutout/mascot_picture.hpp"
#include "core/dialog_paths.hpp"
#include "core/subprocess.hpp"
#include "cover/cover_files.hpp"
#include "files/project_files.hpp"
#include "library/channel_library.hpp"
#include "media/audio_stats.hpp"
#include "media/media_fixtures.hpp"
#include "media/project_thumb.hpp"
#include "storage/data_dir.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;

// The most swaps one race makes; the reader's calls usually end it sooner.
constexpr int kMaxSwaps = 200'000;

std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Renames a link to `outside` over `file`, then the real file (a hard link of `keep`) back over
// it, until stopped or `kMaxSwaps` rounds are done; the real file is in place when it ends.
class Swapper {
 public:
  Swapper(fs::path file, fs::path keep, fs::path outside)
      : thread_(
            [this, file = std::move(file), keep = std::move(keep), outside = std::move(outside)] {
              const fs::path link = file.parent_path() / ".swap-link";
              const fs::path real = file.parent_path() / ".swap-real";
              for (int round = 0; round < kMaxSwaps && !stop_.load(); ++round) {
                ::unlink(link.c_str());
                ::unlink(real.c_str());
                if (::symlink(outside.c_str(), link.c_str()) != 0 ||
                    ::rename(link.c_str(), file.c_str()) != 0 ||
                    ::link(keep.c_str(), real.c_str()) != 0 ||
                    ::rename(real.c_str(), file.c_str()) != 0) {
                  failed_ = true;
                  return;
                }
              }
            }) {}
  Swapper(const Swapper&) = delete;
  Swapper& operator=(const Swapper&) = delete;
  ~Swapper() { finish(); }

  // Stops the swaps; whether every one of them was made.
  bool finish() {
    stop_ = true;
    if (thread_.joinable()) {
      thread_.join();
    }
    return !failed_;
  }

 private:
  std::atomic<bool> stop_{false};
  bool failed_ = false;
  std::thread thread_;
};

// The width and height of the first video stream of `file`, as "WxH".
std::string video_size(const fs::path& file) {
  core::SubprocessOptions options;
  options.program = testing::real_ffprobe().string();
  options.args = {"-v",  "error",         "-select_streams",
                  "v:0", "-show_entries", "stream=width,height",
                  "-of", "csv=s=x:p=0",   file.string()};
  options.stdout_options = core::OutputOptions::captured(4096);
  const auto result = core::run(std::move(options));
  if (!result || !result->success()) {
    return "unreadable";
  }
  auto text = result->stdout_text;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
    text.pop_back();
  }
  return text;
}

// The colour of the first frame of `file` scaled to one pixel: "red", "blue" or "other".
std::string first_colour(const fs::path& file) {
  core::SubprocessOptions options;
  options.program = testing::real_ffmpeg().string();
  options.args = {"-v",        "error",    "-i",    file.string(), "-frames:v", "1",     "-vf",
                  "scale=1:1", "-pix_fmt", "rgb24", "-f",          "rawvideo",  "pipe:1"};
  options.stdout_options = core::OutputOptions::captured(4096);
  const auto result = core::run(std::move(options));
  if (!result || !result->success() || result->stdout_text.size() != 3) {
    return "other";
  }
  const auto r = static_cast<unsigned char>(result->stdout_text[0]);
  const auto b = static_cast<unsigned char>(result->stdout_text[2]);
  return r > 160 && b < 90 ? "red" : b > 160 && r < 90 ? "blue" : "other";
}

// What one call of a reader showed.
enum class Seen { refused = 1, inside, outside };

struct Reader {
  std::string name;
  fs::path file;     // the checked file inside the project
  fs::path outside;  // the file a link swapped over it leads to
  int calls = 0;     // during the race
  std::function<Seen()> call;
};

class CheckedReadersTest : public testing::MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
      const fs::path folder = dir() / "home" / name;
      fs::create_directories(folder);
      env_.emplace_back(std::make_unique<testing::ScopedEnv>(name, folder.string()));
    }
    fs::create_directories(dir() / "tmp");
    env_.emplace_back(std::make_unique<testing::ScopedEnv>("TMPDIR", (dir() / "tmp").string()));
    storage::forget_projects_root_for_testing();
    const auto root = storage::projects_root();
    ASSERT_TRUE(root) << root.error();
    fs::create_directories(*root / "p1" / "render");
    root_ = fs::canonical(*root);
    project_ = root_ / "p1";
    fs::create_directories(dir() / "outside");
    fs::create_directories(dir() / "out");
    fs::create_directories(dir() / "records");
  }
  void TearDown() override {
    storage::forget_projects_root_for_testing();
    env_.clear();
  }

  const fs::path& root() const { return root_; }
  const fs::path& project() const { return project_; }

 private:
  std::vector<std::unique_ptr<testing::ScopedEnv>> env_;
  fs::path root_;
  fs::path project_;
};

TEST_F(CheckedReadersTest, ALinkSwappedOverTheCheckedFileNeverReachesTheOutput) {
  const fs::path render = project() / "render";
  const fs::path outside = dir() / "outside";
  const auto tone = [](const fs::path& file, const char* volume) {
    testing::run_real_ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=0.5", "-af",
                              std::string("volume=") + volume, file.string()});
    return file;
  };
  const auto picture = [](const fs::path& file, const char* colour, const char* size) {
    testing::run_real_ffmpeg({"-f", "lavfi", "-i",
                              std::string("color=c=") + colour + ":size=" + size, "-frames:v", "1",
                              file.string()});
    return file;
  };

  // files_copy_out: the bytes copied to the place the user picked.
  std::ofstream(render / "copy.mp4", std::ios::binary) << "the project's own render";
  std::ofstream(outside / "copy.mp4", std::ios::binary) << "a file outside every project";
  const fs::path copied = dir() / "out" / "copy.mp4";
  const std::vector<std::string> picked = {copied.string()};
  core::record_dialog_paths(picked, core::DialogKind::saved);
  const auto copy_out = [&] {
    fs::remove(copied);
    if (!files::files_copy_out(project().string(), "render/copy.mp4", copied.string())) {
      return Seen::refused;
    }
    return read_all(copied) == "the project's own render" ? Seen::inside : Seen::outside;
  };

  // media_audio_stats: what the pass measured, as the command runs it.
  tone(render / "tone.wav", "-20dB");
  tone(outside / "tone.wav", "-3dB");
  std::optional<AudioStats> inside_stats;
  const auto audio_stats = [&] {
    const auto file = file_in_project(project(), (render / "tone.wav").string());
    if (!file) {
      return Seen::refused;
    }
    const auto stats = measure_audio_stats(InputFile::opened(file->fd.get()),
                                           std::chrono::seconds(60), core::CancelFlag());
    if (!stats) {
      return Seen::refused;
    }
    if (!inside_stats) {
      inside_stats = *stats;  // the first call, made before any swap
    }
    return *stats == *inside_stats ? Seen::inside : Seen::outside;
  };

  // media_project_thumb: the picture made of the clip (a landscape clip inside, a portrait one
  // outside), made afresh each call.
  testing::make_clip(render / "thumb.mp4", {.width = 64, .height = 48, .seconds = 0.4});
  testing::make_clip(outside / "thumb.mp4", {.width = 48, .height = 64, .seconds = 0.4});
  const auto project_thumb = [&] {
    fs::remove_all(render / "thumbs");
    const auto thumb = make_project_thumb(project(), (render / "thumb.mp4").string(), 0.0);
    if (!thumb || !*thumb) {
      return Seen::refused;
    }
    return video_size(**thumb) == "480x360" ? Seen::inside : Seen::outside;
  };

  // cover_bake: the clip the cover is laid over (its size), and the cover itself (its colour).
  testing::make_clip(render / "bake.mp4", {.width = 64, .height = 48, .seconds = 0.4});
  testing::make_clip(outside / "bake.mp4", {.width = 48, .height = 64, .seconds = 0.4});
  picture(render / "cover.png", "red", "64x48");
  picture(outside / "cover.png", "blue", "64x48");
  const auto bake = [&]() -> std::optional<fs::path> {
    const cover::BakeRequest request{.project_dir = project().string(),
                                     .video = "render/bake.mp4",
                                     .cover = "render/cover.png",
                                     .seconds = 0.3,
                                     .width = 64,
                                     .height = 48,
                                     .out_rel = "render/baked.mp4"};
    const auto saved = cover::cover_bake(request);
    return saved ? std::optional<fs::path>(saved->path) : std::nullopt;
  };
  const auto bake_clip = [&] {
    const auto out = bake();
    return !out ? Seen::refused : video_size(*out) == "64x48" ? Seen::inside : Seen::outside;
  };
  const auto bake_cover = [&] {
    const auto out = bake();
    return !out ? Seen::refused : first_colour(*out) == "red" ? Seen::inside : Seen::outside;
  };

  // library_thumb: the preview of a clip in a channel's library (landscape inside, portrait out).
  const auto data = storage::resolve_app_data_dir();
  ASSERT_TRUE(data) << data.error();
  const fs::path library = *data / "channels" / "c1" / "library";
  fs::create_directories(library);
  testing::make_clip(library / "clip.mp4", {.width = 64, .height = 48, .seconds = 0.4});
  testing::make_clip(outside / "library.mp4", {.width = 48, .height = 64, .seconds = 0.4});
  const auto library_thumb = [&] {
    fs::remove(library / "clip.mp4.thumb.jpg");
    const auto preview = library::library_thumb(*data, library / "clip.mp4");
    if (!preview) {
      return Seen::refused;
    }
    return video_size(*preview) == "480x360" ? Seen::inside : Seen::outside;
  };

  // library_copy: the bytes of the copy another channel's library gets.
  std::ofstream(library / "copy.mp4", std::ios::binary) << "the library's own clip";
  std::ofstream(outside / "library-copy.mp4", std::ios::binary) << "a file outside the library";
  const auto library_copy = [&] {
    const auto item = library::copy_library_file(*data, "c2", library / "copy.mp4");
    if (!item) {
      return Seen::refused;
    }
    return read_all(item->path) == "the library's own clip" ? Seen::inside : Seen::outside;
  };

  // animation_mascot_picture: whether the kit's picture shows through (a see-through picture
  // inside, an opaque one outside).
  const fs::path kit = *data / "channels" / "c1" / "brandkit";
  fs::create_directories(kit);
  testing::run_real_ffmpeg({"-f", "lavfi", "-i", "color=c=red@0.0:size=64x48,format=rgba",
                            "-frames:v", "1", (kit / "mascot.png").string()});
  picture(outside / "mascot.png", "blue", "64x48");
  const auto mascot = [&] {
    const auto reply =
        animation::animation_mascot_picture("c1", (kit / "mascot.png").string(), false);
    if (!reply) {
      return Seen::refused;
    }
    return reply->transparent ? Seen::inside : Seen::outside;
  };

  // A local Codex turn with a picture: the bytes of the picture the agent itself opens, which a
  // fake Codex copies aside.
  picture(render / "pic.png", "red", "32x32");
  picture(outside / "pic.png", "blue", "32x32");
  const std::string inside_picture = read_all(render / "pic.png");
  const fs::path seen = dir() / "records" / "seen.png";
  const fs::path codex = dir() / "codex";
  std::ofstream(codex) << "#!/bin/sh\n"
                          "while [ $# -gt 0 ]; do\n"
                          "  if [ \"$1\" = -i ]; then cp \"$2\" '" +
                              seen.string() +
                              "'; shift; fi\n"
                              "  shift\n"
                              "done\n"
                              "cat > /dev/null\n"
                              "echo '{\"type\":\"item.completed\",\"item\":{\"id\":\"i1\","
                              "\"type\":\"agent_message\",\"text\":\"ok\"}}'\n"
                              "echo '{\"type\":\"turn.completed\",\"usage\":{}}'\n";
  ::chmod(codex.c_str(), 0755);
  const auto agent_picture = [&] {
    fs::remove(seen);
    const std::vector<std::string> listed = {(render / "pic.png").string()};
    auto loaded = ai::load_image_attachments(listed, root());
    if (!loaded) {
      return Seen::refused;
    }
    ai::LlmRequest request;
    request.messages = {{ai::ChatRole::user, "what is it?"}};
    request.loaded_images = std::move(*loaded);
    ai::local::LocalRun run;
    run.tool = aicore::LocalTool::codex;
    run.executable = codex;
    run.model = "default";
    const auto answered = ai::local::run_local_cli(run, request);
    if (!answered) {
      return Seen::refused;
    }
    return read_all(seen) == inside_picture ? Seen::inside : Seen::outside;
  };

  // files_keep_render: what render/v1 holds after the keep (a link moved in as a link, or the
  // bytes it leads to, are the outside file's). The render is put back after each keep.
  std::ofstream(render / "keep.mp4", std::ios::binary) << "the project's own render";
  std::ofstream(outside / "keep.mp4", std::ios::binary) << "a file outside every project";
  const fs::path kept = render / "v1" / "keep.mp4";
  const auto keep_render = [&] {
    fs::remove(kept);
    if (!files::files_keep_render(project().string(), "render/keep.mp4", "render/v1")) {
      return Seen::refused;
    }
    const bool outside_kept = fs::is_symlink(kept) || read_all(kept) != "the project's own render";
    std::error_code ignored;
    if (!fs::exists(fs::symlink_status(render / "keep.mp4", ignored))) {
      fs::rename(kept, render / "keep.mp4", ignored);
    }
    return outside_kept ? Seen::outside : Seen::inside;
  };

  const std::vector<Reader> readers = {
      {"files_copy_out", render / "copy.mp4", outside / "copy.mp4", 400, copy_out},
      {"media_audio_stats", render / "tone.wav", outside / "tone.wav", 60, audio_stats},
      {"media_project_thumb", render / "thumb.mp4", outside / "thumb.mp4", 30, project_thumb},
      {"cover_bake clip", render / "bake.mp4", outside / "bake.mp4", 12, bake_clip},
      {"cover_bake cover", render / "cover.png", outside / "cover.png", 12, bake_cover},
      {"library_thumb", library / "clip.mp4", outside / "library.mp4", 30, library_thumb},
      {"library_copy", library / "copy.mp4", outside / "library-copy.mp4", 200, library_copy},
      {"animation_mascot_picture", kit / "mascot.png", outside / "mascot.png", 40, mascot},
      {"local agent picture", render / "pic.png", outside / "pic.png", 60, agent_picture},
      {"files_keep_render", render / "keep.mp4", outside / "keep.mp4", 300, keep_render},
  };
  for (const auto& reader : readers) {
    SCOPED_TRACE(reader.name);
    // Without a swap the reader reads the file; with a link to the outside file in its place it
    // refuses (a link inside the projects root never leads a reader out of it).
    ASSERT_EQ(reader.call(), Seen::inside);
    const fs::path keep = dir() / "keep" / reader.name;
    fs::create_directories(keep.parent_path());
    fs::copy_file(reader.file, keep);
    fs::remove(reader.file);
    fs::create_symlink(reader.outside, reader.file);
    EXPECT_EQ(reader.call(), Seen::refused);
    fs::remove(reader.file);
    fs::create_hard_link(keep, reader.file);

    int outside_bytes = 0;
    {
      Swapper swapper(reader.file, keep, reader.outside);
      for (int i = 0; i < reader.calls; ++i) {
        outside_bytes += reader.call() == Seen::outside ? 1 : 0;
      }
      ASSERT_TRUE(swapper.finish());
    }
    EXPECT_EQ(outside_bytes, 0) << "of " << reader.calls << " calls";
  }
}

}  // namespace
}  // namespace zorvik::media
