// The music and sound commands end to end through the real test host, the Openverse fake and
// the audio hosts routed under their real names.
#include "core/record.hpp"
#include "fakes/stock/fake_catalogues.hpp"
#include "fakes/stock/fake_media_host.hpp"
#include "fakes/testhost_process.hpp"
#include "sound/openverse_audio.hpp"
#include "sound/sound_pack.hpp"
#include "sound/sound_test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <future>
#include <mutex>
#include <thread>

namespace zorvik::sound {
namespace {

namespace fs = std::filesystem;
using fakes::FakeMediaHost;
using nlohmann::json;

std::vector<std::string> routes_of(const fakes::FakeHttpsServer& server) {
  std::vector<std::string> args;
  for (const auto& name : server.host_names()) {
    args.push_back("--route");
    args.push_back(name + ":443=127.0.0.1:" + std::to_string(server.port()));
  }
  return args;
}

TEST(SoundThroughTestHost, SearchAddBeatsSyntheticAndLocalSounds) {
  fakes::FakeOpenverse openverse;
  fakes::FakeMediaHost media;
  media.serve("/track/1.mp3", FakeMediaHost::tone("mp3", 2), "audio/mpeg");
  openverse.respond(200,
                    {{"result_count", 1}, {"page_count", 1}, {"results", {testing::audio_item()}}});
  openverse.put_audio_item(testing::kTrackId, testing::audio_item());
  std::vector<std::string> args = routes_of(media.server());
  // The catalogue fake goes in through `route_to`, while the media fake's host names travel in
  // `args`. Both fakes must already be listening here, because their ports are part of what the
  // host is started with.
  auto started = fakes::TestHostProcess::start({.program = ZORVIK_TESTHOST_PATH,
                                                .temp_prefix = "sound-host",
                                                .route_to = &openverse.server(),
                                                .setup = true,
                                                .args = args});
  ASSERT_TRUE(started) << started.error();
  const auto& host = **started;

  const json searched = host.invoke("music_search", {{"query", {{"query", "calm"}}}});
  ASSERT_EQ(searched["ok"], true) << searched.dump();
  ASSERT_EQ(searched["value"]["results"].size(), 1u);
  // The hit goes back into `music_add` below exactly as the search returned it, so the two
  // commands have to agree on the shape of a result.
  const json hit = searched["value"]["results"][0];
  EXPECT_EQ(hit["licenseLabel"], "CC BY 4.0");
  // "Calm" after "calm" is answered from the cache, so letter case does not make a new query.
  EXPECT_EQ(host.invoke("music_search", {{"query", {{"query", "Calm"}}}})["value"]["cached"], true);
  // A page of -1 does not fit an unsigned number. The refusal names the argument, the command, the
  // field and the value, and the text is compared whole.
  EXPECT_EQ(host.invoke("music_search", {{"query", {{"query", "x"}, {"page", -1}}}})["error"],
            "invalid args `query` for command `music_search`: page: invalid value: integer `-1`, "
            "expected u32");

  const json added = host.invoke("music_add", {{"result", hit}});
  ASSERT_EQ(added["ok"], true) << added.dump();
  const fs::path track = added["value"]["path"].get<std::string>();
  EXPECT_EQ(track.parent_path(), host.data_dir() / "music");
  // The licence record's name is the track's full name with a suffix added, extension included:
  // `a.mp3` gets `a.mp3.license.json` in the same folder.
  EXPECT_TRUE(fs::exists(fs::path(track.string() + ".license.json")));
  // The job id differs from the first add, which gave none, and the answer is still cached: the
  // job does not take part in recognising a track.
  EXPECT_EQ(host.invoke("music_add", {{"result", hit}, {"jobId", "again"}})["value"]["cached"],
            true);

  const json beats = host.invoke("music_beats", {{"path", track.string()}});
  ASSERT_EQ(beats["ok"], true) << beats.dump();
  // The served tone lasts 2 seconds. The tolerance is there because MP3 stores whole frames, so
  // the decoded length is rarely exact.
  EXPECT_NEAR(beats["value"]["durationSec"].get<double>(), 2.0, 0.1);

  const json whoosh = host.invoke("sfx_builtin", {{"sound", "whoosh"}});
  ASSERT_EQ(whoosh["ok"], true) << whoosh.dump();
  EXPECT_TRUE(fs::exists(whoosh["value"].get<std::string>()));

  // The build's sound pack, recorded by the setup, listed whole in manifest order.
  const fs::path pack = fs::path(ZORVIK_BUILD_RESOURCES) / "sfx";
  const auto entries = sfx_read_manifest(pack);
  const json listed = host.invoke("sfx_bundled_list")["value"];
  // Has to stop the test on a mismatch, since the loop below indexes `listed` by positions taken
  // from `entries`.
  ASSERT_EQ(listed.size(), entries.size());
  // Without a lower bound, an empty manifest and an empty list would agree and the loop would
  // check nothing.
  ASSERT_GE(entries.size(), 24u);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(listed[i]["id"], entries[i].id);
    EXPECT_EQ(listed[i]["path"], (pack / entries[i].file).string());
    EXPECT_EQ(listed[i]["nameTh"], entries[i].name.th);
    EXPECT_EQ(listed[i]["durationSec"], *entries[i].duration_sec);
  }

  const fs::path sounds = host.root() / "Sounds";
  fs::create_directories(sounds);
  // Reuses the track added above, so the scan finds a real audio file. Its item is then named
  // "song", the file name without the extension.
  fs::copy_file(track, sounds / "song.mp3");
  const json saved = host.invoke("sfx_local_set", {{"settings", {{"folders", {sounds.string()}}}}});
  ASSERT_EQ(saved["ok"], true) << saved.dump();
  EXPECT_EQ(host.invoke("sfx_local_get")["value"], saved["value"]);
  const json scanned = host.invoke("sfx_local_scan");
  ASSERT_EQ(scanned["ok"], true) << scanned.dump();
  ASSERT_EQ(scanned["value"]["items"].size(), 1u);
  EXPECT_EQ(scanned["value"]["items"][0]["name"], "song");
  // An MP3 needs no converted copy: the path that comes back is the one passed in.
  EXPECT_EQ(host.invoke("sfx_local_prepare", {{"path", (sounds / "song.mp3").string()}})["value"],
            (sounds / "song.mp3").string());
  EXPECT_EQ(host.invoke("music_allow", {{"path", (sounds / "song.mp3").string()}})["value"],
            (sounds / "song.mp3").string());
}

// A preview the page names a job for stops at `media_cancel` while its host holds the body, and
// keeps no copy; without a job a preview of a track that answers is as before.
TEST(SoundThroughTestHost, APreviewStopsAtItsCancel) {
  fakes::FakeOpenverse openverse;
  fakes::FakeMediaHost media;
  std::promise<void> arrived;
  // A promise can be set only once and throws the second time, so a repeated request for the same
  // path must not reach `set_value` again.
  std::once_flag told;
  const auto stalled = media.server().stall(FakeMediaHost::tone("mp3", 1).substr(0, 100));
  media.script("/track/slow.mp3",
               {[&](const fakes::FakeRequest& request, fakes::FakeResponse& response) {
                 std::call_once(told, [&] { arrived.set_value(); });
                 stalled(request, response);
               }});
  std::vector<std::string> args = routes_of(media.server());
  auto started = fakes::TestHostProcess::start({.program = ZORVIK_TESTHOST_PATH,
                                                .temp_prefix = "sound-host",
                                                .route_to = &openverse.server(),
                                                .setup = true,
                                                .args = args});
  ASSERT_TRUE(started) << started.error();
  const auto& host = **started;
  // The result is built straight from a raw catalogue item rather than through a search, with its
  // address pointing at the stalled path on a host name routed to the media fake.
  const json item = testing::audio_item(
      {{"url", FakeMediaHost::url("prod-1.storage.jamendo.com", "/track/slow.mp3")}});
  const json hit = core::record::write(
      music_result_from_raw(catalogue::read_openverse_result<RawAudio>(item).value(),
                            MusicKind::music)
          .value());
  json answer;
  // `invoke` returns only when the preview has ended, so it needs its own thread for the cancel to
  // be sent meanwhile. `answer` is read only after the join, which makes the plain variable
  // enough.
  std::thread call([&] {
    answer = host.invoke("music_preview", {{"result", hit}, {"jobId", "preview-1"}});
  });
  // Cancelling before the request has arrived could find no job to stop, or stop it before any
  // download began.
  arrived.get_future().wait();
  const json cancelled = host.invoke("media_cancel", {{"jobId", "preview-1"}});
  // The join comes before the held response is released, so the preview can only have ended
  // through its cancel and not because the body finished.
  call.join();
  media.server().release_held();
  EXPECT_EQ(cancelled["ok"], true) << cancelled.dump();
  ASSERT_EQ(answer["ok"], false) << answer.dump();
  EXPECT_EQ(answer["error"]["code"], "cancelled") << answer.dump();
  // Walks the host's whole root, so a partial download left in any folder under it is found too.
  for (const auto& entry : fs::recursive_directory_iterator(host.root())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("openverse-")) << entry.path();
  }
}

}  // namespace
}  // namespace zorvik::sound
