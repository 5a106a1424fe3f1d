// The media commands end to end through the real zorvik-testhost: the command table over
// loopback HTTP, as the front end's browser tests reach it.
#include "core/http.hpp"
#include "core/scoped_temp_folder.hpp"
#include "core/subprocess.hpp"
#include "media/media_fixtures.hpp"
#include "media/quick_hash.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <future>
#include <optional>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

constexpr std::string_view kListening = "zorvik-testhost listening on http://127.0.0.1:";

// Built beside this test binary's folder in the same build tree.
fs::path testhost_program() {
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "testhost" /
         "zorvik-testhost";
}

class RunningTesthost {
 public:
  explicit RunningTesthost(const fs::path& home) {
    core::SubprocessOptions options;
    options.program = testhost_program().string();
    options.args = {"--port", "0"};
    for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
      options.environment.set.emplace_back(name, (home / name).string());
    }
    auto port = std::make_shared<std::promise<std::string>>();
    auto announced = std::make_shared<bool>(false);
    options.stdout_options = core::OutputOptions::lines([port, announced](std::string_view line) {
      if (!*announced && line.starts_with(kListening)) {
        *announced = true;
        port->set_value(std::string(line.substr(kListening.size())));
      }
    });
    auto future = port->get_future();
    auto child = core::Subprocess::start(std::move(options));
    if (!child) {
      throw std::runtime_error(child.error().message());
    }
    child_.emplace(std::move(*child));
    if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      throw std::runtime_error("the test host did not announce its port");
    }
    base_ = "http://127.0.0.1:" + future.get();
    core::http::ClientSettings settings;
    settings.protocols = "http";
    settings.redirect_protocols = "http";
    settings.connect_timeout = std::chrono::seconds(10);
    client_ = *core::http::Client::create(settings);
  }
  ~RunningTesthost() {
    if (child_) {
      child_->kill_group(core::KillMode::graceful);
      child_->wait();
    }
  }

  // {"ok": ..., "value" | "error": ...}, keys in the order the host sent them.
  ordered_json invoke(std::string_view command, const json& arguments) const {
    core::http::Request request;
    request.method = core::http::Method::post;
    request.url = base_ + "/invoke/" + std::string(command);
    request.body = core::http::RawBody{arguments.dump(), "application/json"};
    const auto response = client_->send(request);
    if (!response) {
      throw std::runtime_error(response.error().text);
    }
    return ordered_json::parse(response->body);
  }

 private:
  std::optional<core::Subprocess> child_;
  std::string base_;
  std::shared_ptr<const core::http::Client> client_;
};

std::vector<std::string> keys(const ordered_json& object) {
  std::vector<std::string> out;
  for (const auto& item : object.items()) {
    out.push_back(item.key());
  }
  return out;
}

const std::vector<std::string> kMediaInfoKeys = {
    "path",          "duration",   "width",       "height",        "codedWidth", "codedHeight",
    "sar",           "rotation",   "orientation", "fps",           "hasVideo",   "hasAudio",
    "videoCodec",    "audioCodec", "pixFmt",      "colorTransfer", "hdr",        "audioSampleRate",
    "audioChannels", "formatName", "size",        "bitRate"};

TEST(TesthostMediaTest, EngineInfoProbeAndImportAnswerTheirRecords) {
  ASSERT_TRUE(fs::exists(testhost_program()))
      << testhost_program() << " is missing: build the zorvik-testhost target";
  const zorvik::testing::ScopedTempFolder temp;
  const auto clip =
      testing::make_clip(temp.path() / "clip.mp4", {.width = 320, .height = 180, .seconds = 2});
  // The host's projects root, below its data folder.
  const auto project =
      temp.path() / "XDG_DATA_HOME" / "com.velquorin.zorvik" / "projects" / "project";
  fs::create_directories(project);
  const RunningTesthost host(temp.path());

  const auto info = host.invoke("media_engine_info", json::object());
  ASSERT_EQ(info["ok"], true) << info.dump();
  EXPECT_EQ(keys(info["value"]),
            (std::vector<std::string>{"ffmpeg", "ffprobe", "version", "hasZscale", "hasLibx264",
                                      "hasLibx265"}));
  EXPECT_EQ(keys(info["value"]["ffmpeg"]), (std::vector<std::string>{"path", "source"}));
  EXPECT_TRUE(info["value"]["version"].get<std::string>().starts_with("ffmpeg version"));

  const auto probe = host.invoke("media_probe", {{"path", clip.string()}});
  ASSERT_EQ(probe["ok"], true) << probe.dump();
  EXPECT_EQ(keys(probe["value"]), kMediaInfoKeys);
  EXPECT_EQ(probe["value"]["width"], 320);
  EXPECT_EQ(probe["value"]["hasAudio"], true);
  EXPECT_EQ(probe["value"]["orientation"], "landscape");

  const auto imported =
      host.invoke("media_import", {{"projectDir", project.string()},
                                   {"paths", {clip.string(), (temp.path() / "x.xyz").string()}},
                                   {"jobId", "import-e2e"}});
  ASSERT_EQ(imported["ok"], true) << imported.dump();
  const auto& items = imported["value"];
  ASSERT_EQ(items.size(), 2u);
  const auto& media = items[0]["media"];
  EXPECT_EQ(keys(media),
            (std::vector<std::string>{"hash", "path", "originalPath", "dir", "info", "poster",
                                      "filmstrip", "audioWav", "transcribed", "cached"}));
  EXPECT_EQ(media["hash"], *quick_file_hash(clip));
  EXPECT_EQ(keys(media["info"]), kMediaInfoKeys);
  EXPECT_EQ(media["filmstrip"].size(), 6u);
  EXPECT_TRUE(fs::is_regular_file(media["audioWav"].get<std::string>()));
  EXPECT_TRUE(
      fs::is_regular_file(project / "media" / media["hash"].get<std::string>() / "source.json"));
  EXPECT_EQ(items[1]["ok"], false);
  EXPECT_EQ(items[1]["error"]["code"], "not_found");

  // The same file again is answered from its record.
  const auto again =
      host.invoke("media_import", {{"projectDir", project.string()}, {"paths", {clip.string()}}});
  ASSERT_EQ(again["ok"], true);
  EXPECT_EQ(again["value"][0]["media"]["cached"], true);
}

}  // namespace
}  // namespace zorvik::media
