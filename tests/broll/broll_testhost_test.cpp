// The stock commands end to end through the real test host, with every catalogue and media host
// fake routed under its real name and the Pexels key in the host's own keyring.
#include "fakes/providers/fake_key_services.hpp"
#include "fakes/stock/fake_catalogues.hpp"
#include "fakes/stock/fake_media_host.hpp"
#include "fakes/testhost_process.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

namespace zorvik::broll {
namespace {

namespace fs = std::filesystem;
using fakes::FakeMediaHost;
using nlohmann::json;

// Each host name gives two arguments, the flag and a mapping from that name on port 443 to the
// fake's port on the loopback address. All names of one server share its port.
std::vector<std::string> routes_of(const fakes::FakeHttpsServer& server) {
  std::vector<std::string> args;
  for (const auto& name : server.host_names()) {
    args.push_back("--route");
    args.push_back(name + ":443=127.0.0.1:" + std::to_string(server.port()));
  }
  return args;
}

// The steps build on each other: the stored key allows the search, the hit it returns is sent back
// to the preview and download commands, and the download is what the credits report. Their order
// therefore matters.
TEST(BrollThroughTestHost, SearchPreviewDownloadCreditsAndFrames) {
  fakes::FakePexels pexels("pexels-e2e-key");
  fakes::FakeOpenverse openverse;
  fakes::FakeMediaHost media;
  // The served clips are much smaller than the sizes the catalogue states below, 160 by 90 against
  // 1080 by 1920. A width seen later thus tells whether it was measured from the file or copied
  // from the reply.
  media.serve("/v/42-hd.mp4", FakeMediaHost::mp4(160, 90), "video/mp4");
  media.serve("/v/42-sd.mp4", FakeMediaHost::mp4(96, 54), "video/mp4");
  media.serve("/t/42.jpg", FakeMediaHost::jpeg(480, 270), "image/jpeg");
  pexels.respond(200,
                 {{"page", 1},
                  {"per_page", 24},
                  {"total_results", 1},
                  {"videos",
                   {{{"id", 42},
                     {"width", 1080},
                     {"height", 1920},
                     {"duration", 1},
                     {"url", "https://www.pexels.com/video/night-city-42/"},
                     {"image", FakeMediaHost::url("images.pexels.com", "/t/42.jpg")},
                     {"user", {{"name", "Ann"}, {"url", "https://www.pexels.com/@ann"}}},
                     {"video_files",
                      {{{"file_type", "video/mp4"},
                        {"width", 1080},
                        {"height", 1920},
                        {"link", FakeMediaHost::url("videos.pexels.com", "/v/42-hd.mp4")}},
                       {{"file_type", "video/mp4"},
                        {"width", 360},
                        {"height", 640},
                        {"link", FakeMediaHost::url("videos.pexels.com", "/v/42-sd.mp4")}}}}}}}});

  // Only Openverse and the media host need arguments here; Pexels is passed through route_to
  // below. The fakes exist before the host starts because their ports go on its command line.
  std::vector<std::string> args = routes_of(openverse.server());
  const auto media_routes = routes_of(media.server());
  args.insert(args.end(), media_routes.begin(), media_routes.end());
  auto started = fakes::TestHostProcess::start({.program = ZORVIK_TESTHOST_PATH,
                                                .temp_prefix = "broll-host",
                                                .own_keyring = true,
                                                .route_to = &pexels.server(),
                                                .args = args});
  ASSERT_TRUE(started) << started.error();
  const auto& host = **started;
  const fs::path project = host.data_dir() / "projects" / "p1";
  fs::create_directories(project);

  const json query = {{"query", "night city"}, {"source", "pexels"}};
  // Has to run before secret_set, as it shows what a search answers while no key is stored.
  EXPECT_EQ(host.invoke("broll_search", {{"query", query}})["error"]["code"], "no_key");
  ASSERT_EQ(host.invoke("secret_set", {{"name", "key.pexels"}, {"value", pexels.key()}})["ok"],
            true);
  const json searched = host.invoke("broll_search", {{"query", query}});
  ASSERT_EQ(searched["ok"], true) << searched.dump();
  const json& page = searched["value"];
  EXPECT_EQ(page["provider"], "pexels");
  EXPECT_EQ(page["cached"], false);
  ASSERT_EQ(page["results"].size(), 1u);
  // Kept as its own JSON value and sent back as it came, the way a page would return a hit.
  const json hit = page["results"][0];
  // The 360 by 640 rendition is chosen for the preview although the larger one is listed first.
  EXPECT_EQ(hit["previewUrl"], FakeMediaHost::url("videos.pexels.com", "/v/42-sd.mp4"));
  // The very same query again, now answered from the cache.
  EXPECT_EQ(host.invoke("broll_search", {{"query", query}})["value"]["cached"], true);
  // The key saved through secret_set is the one that reached Pexels in the header.
  EXPECT_EQ(pexels.requests().back().header("Authorization"), pexels.key());
  // No key was stored for Openverse, and its search is answered all the same.
  EXPECT_EQ(
      host.invoke("broll_search",
                  {{"query", {{"query", "fox"}, {"source", "openverse"}}}})["value"]["provider"],
      "openverse");

  const json preview = host.invoke(
      "broll_preview", {{"result", hit}, {"kind", "thumb"}, {"projectDir", project.string()}});
  ASSERT_EQ(preview["ok"], true) << preview.dump();
  EXPECT_EQ(fs::path(preview["value"].get<std::string>()).filename(), "pexels-42-thumb.jpg");
  // This time without a projectDir, which a preview does not need.
  const json clip = host.invoke("broll_preview", {{"result", hit}, {"kind", "video"}});
  ASSERT_EQ(clip["ok"], true) << clip.dump();

  const json downloaded =
      host.invoke("broll_download",
                  {{"projectDir", project.string()}, {"result", hit}, {"output", {1080, 1920}}});
  ASSERT_EQ(downloaded["ok"], true) << downloaded.dump();
  EXPECT_EQ(downloaded["value"]["relPath"], "broll/pexels-42.mp4");
  // 160 is the measured width of the HD file. The stated width would be 1080, and the SD file
  // would give 96.
  EXPECT_EQ(downloaded["value"]["width"], 160);
  EXPECT_EQ(downloaded["value"]["credit"]["author"], "Ann");
  // A clip's download answer has no imagePath field at all, not even a null one.
  EXPECT_FALSE(downloaded["value"].contains("imagePath"));

  const json credits = host.invoke("broll_credits", {{"projectDir", project.string()}});
  ASSERT_EQ(credits["ok"], true) << credits.dump();
  // One line for the one clip downloaded, with the author and page address taken from the search
  // hit.
  EXPECT_EQ(credits["value"]["lines"],
            json::array({"Video by Ann on Pexels: https://www.pexels.com/video/night-city-42/"}));

  // A copy of the good hit that differs only in a provider the host does not know. It yields null
  // in its own slot while the call as a whole succeeds.
  json other = hit;
  other["provider"] = "elsewhere";
  const json frames =
      host.invoke("broll_ai_frames", {{"projectDir", project.string()}, {"results", {hit, other}}});
  ASSERT_EQ(frames["ok"], true) << frames.dump();
  ASSERT_EQ(frames["value"].size(), 2u);
  EXPECT_TRUE(frames["value"][0].is_string());
  EXPECT_TRUE(frames["value"][1].is_null());

  // Sent as raw text because a JSON object built in code cannot hold the same key twice. The error
  // is a plain string here, unlike the object with a code that no_key came in.
  const json duplicate =
      host.invoke_text("broll_preview", R"({"result":{"id":"1","id":"2"},"kind":"thumb"})");
  EXPECT_EQ(duplicate["ok"], false);
  EXPECT_TRUE(duplicate["error"].is_string());
}

// A preview the page names a job for stops at `media_cancel` while its host holds the body, and
// leaves no file of the hit.
TEST(BrollThroughTestHost, APreviewStopsAtItsCancel) {
  fakes::FakePexels pexels("pexels-e2e-key");
  fakes::FakeMediaHost media;
  std::promise<void> arrived;
  // The handler may run again if the host repeats the request, and setting a promise a second time
  // would throw.
  std::once_flag told;
  // Only the first 100 bytes of the picture are given, so a complete JPEG can never arrive and the
  // preview cannot succeed by being quick.
  const auto stalled = media.server().stall(FakeMediaHost::jpeg(480, 270).substr(0, 100));
  media.script("/t/7.jpg", {[&](const fakes::FakeRequest& request, fakes::FakeResponse& response) {
                 std::call_once(told, [&] { arrived.set_value(); });
                 stalled(request, response);
               }});
  pexels.respond(200,
                 {{"page", 1},
                  {"per_page", 24},
                  {"total_results", 1},
                  {"videos",
                   {{{"id", 7},
                     {"width", 1080},
                     {"height", 1920},
                     {"duration", 1},
                     {"url", "https://www.pexels.com/video/slow-7/"},
                     {"image", FakeMediaHost::url("images.pexels.com", "/t/7.jpg")},
                     {"user", {{"name", "Ann"}, {"url", "https://www.pexels.com/@ann"}}},
                     {"video_files",
                      {{{"file_type", "video/mp4"},
                        {"width", 360},
                        {"height", 640},
                        {"link", FakeMediaHost::url("videos.pexels.com", "/v/7-sd.mp4")}}}}}}}});
  auto started = fakes::TestHostProcess::start({.program = ZORVIK_TESTHOST_PATH,
                                                .temp_prefix = "broll-host",
                                                .own_keyring = true,
                                                .route_to = &pexels.server(),
                                                .args = routes_of(media.server())});
  ASSERT_TRUE(started) << started.error();
  const auto& host = **started;
  ASSERT_EQ(host.invoke("secret_set", {{"name", "key.pexels"}, {"value", pexels.key()}})["ok"],
            true);
  const json searched =
      host.invoke("broll_search", {{"query", {{"query", "slow"}, {"source", "pexels"}}}});
  ASSERT_EQ(searched["ok"], true) << searched.dump();
  const json hit = searched["value"]["results"][0];

  json answer;
  // The invoke blocks until the preview ends, so it needs its own thread for the cancel to be sent
  // meanwhile. The answer is read only after the join, which keeps the two threads from touching
  // it together.
  std::thread call([&] {
    answer = host.invoke("broll_preview", {{"result", hit}, {"kind", "thumb"}, {"jobId", "bp-1"}});
  });
  // Waits until the fetch has reached the media host; a cancel sent earlier could come before the
  // job has begun.
  arrived.get_future().wait();
  const json cancelled = host.invoke("media_cancel", {{"jobId", "bp-1"}});
  // Joined while the body is still held, so it is the cancel that ends the preview. Releasing the
  // body first would let the fetch end for another reason.
  call.join();
  media.server().release_held();
  EXPECT_EQ(cancelled["ok"], true) << cancelled.dump();
  ASSERT_EQ(answer["ok"], false) << answer.dump();
  EXPECT_EQ(answer["error"]["code"], "cancelled") << answer.dump();
  // Walks the whole data root, so a partial or temporary file counts as well as a finished one, as
  // long as its name starts with the hit's.
  for (const auto& entry : fs::recursive_directory_iterator(host.root())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("pexels-7")) << entry.path();
  }
}

}  // namespace
}  // namespace zorvik::broll
