// The social commands end to end: the real test host with its own D-Bus session and
// gnome-keyring (the tokens live in a real Secret Service), the fakes reached under their host
// names over TLS, and the host's browser stand-in following the consent pages.
#include "fakes/social/fake_social.hpp"
#include "fakes/testhost_process.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace zorvik::social {
namespace {

using nlohmann::json;

// Builds the complete reply and not just the error part, so comparing against it also proves that
// no extra field is present. Errors of the social code are objects like this one; arguments that
// cannot be decoded are answered with a plain string.
json social_error_json(const std::string& code, const std::string& message, bool retry) {
  return {{"ok", false}, {"error", {{"code", code}, {"message", message}, {"retry", retry}}}};
}

// Failure is reported with EXPECT and a null pointer because ASSERT macros need a function
// returning void. Callers must therefore assert the pointer before using it. A null route starts
// the host without a fake server behind it.
std::unique_ptr<fakes::TestHostProcess> start_host(const fakes::FakeHttpsServer* route,
                                                   std::vector<std::string> args,
                                                   bool own_keyring) {
  auto started = fakes::TestHostProcess::start({.program = ZORVIK_TESTHOST_PATH,
                                                .temp_prefix = "social-host",
                                                .own_keyring = own_keyring,
                                                .route_to = route,
                                                .args = std::move(args)});
  EXPECT_TRUE(started) << (started ? "" : started.error());
  return started ? std::move(*started) : nullptr;
}

TEST(SocialThroughTestHost, WithDirectPostingOffTheGatedCommandsAnswerSocialOff) {
  // Neither a route nor the --social-live argument is given, so the commands run with direct
  // posting switched off.
  const auto host = start_host(nullptr, {}, true);
  ASSERT_TRUE(host);
  EXPECT_EQ(host->invoke("social_status")["value"],
            json::parse(R"({"live":false,"platforms":[{"platform":"tiktok","configured":false},)"
                        R"({"platform":"youtube","configured":false}]})"));
  const json off = social_error_json("social_off", "การโพสต์ตรงจากแอปยังไม่เปิดให้บริการ", false);
  // The connection id, file and privacy are all unusable, yet the answer below is social_off. That
  // shows the switch is looked at before the contents of a decodable request are judged.
  const json post = {{"connectionId", "bad"},
                     {"platform", "tiktok"},
                     {"filePath", "/x.mp4"},
                     {"title", "t"},
                     {"privacy", "x"}};
  EXPECT_EQ(host->invoke("social_connect", {{"platform", "youtube"}}), off);
  EXPECT_EQ(host->invoke("social_stats",
                         {{"connectionId", "x"}, {"platform", "tiktok"}, {"ids", json::array()}}),
            off);
  EXPECT_EQ(host->invoke("social_post_start", {{"req", post}}), off);
  EXPECT_EQ(host->invoke("social_post_check",
                         {{"connectionId", "x"}, {"platform", "youtube"}, {"remoteId", "r"}}),
            off);
  EXPECT_EQ(host->invoke("social_tiktok_creator", {{"connectionId", "x"}}), off);
  // An undecodable argument is refused before the switch is looked at.
  EXPECT_EQ(host->invoke("social_connect", {{"platform", "vimeo"}})["error"],
            "invalid args `platform` for command `social_connect`: unknown variant `vimeo`, "
            "expected `tiktok` or `youtube`");
  // Disconnecting, asking for a job's status and cancelling a sign-in keep working with the switch
  // off. Disconnecting also succeeds for a connection that was never stored.
  EXPECT_EQ(host->invoke("social_disconnect", {{"connectionId", "tt-0123456789abcdef"}}),
            (json{{"ok", true}, {"value", nullptr}}));
  // An unknown job is no error: the reply carries a null value, which finished_post below relies
  // on as one of its ends.
  EXPECT_EQ(host->invoke("social_post_status", {{"jobId", "post-1"}})["value"], nullptr);
  EXPECT_EQ(host->invoke("social_connect_cancel")["value"], nullptr);
}

// Each test gets a fresh fake and a fresh host with its own keyring, so connections and posts of
// one test cannot be seen by another.
class SocialLiveThroughTestHost : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = start_host(&fake_.server(), {"--social-live"}, true);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use host_
    // without checking it again.
    ASSERT_TRUE(host_);
  }

  json invoke(const std::string& command, const json& args = json::object()) {
    return host_->invoke(command, args);
  }

  // A clip below the host's projects root.
  std::string make_clip(std::size_t size) {
    // The location matters: posts are accepted for files below the projects folder, and the last
    // test shows the refusal for a file beside it.
    const auto path = host_->data_dir() / "projects" / "p1" / "renders" / "final.mp4";
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the bytes are written
    // out before the path is handed to the host.
    std::ofstream(path, std::ios::binary) << std::string(size, 'v');
    return path.string();
  }

  // Polls the job as the page does, until it has ended.
  json finished_post(const std::string& job_id) {
    for (;;) {
      json status = invoke("social_post_status", {{"jobId", job_id}});
      // The order protects the state lookup: a failed reply or an unknown job has no state to
      // read. For a failed reply the returned value is null, since indexing a mutable json object
      // adds the missing key.
      if (!status["ok"].get<bool>() || status["value"].is_null() ||
          status["value"]["state"] != "uploading") {
        return status["value"];
      }
      std::this_thread::yield();
    }
  }

  fakes::FakeSocial fake_{"zorvik-test.apps.googleusercontent.com", "zorvik-test-secret",
                          "zorvik-test-client-key"};
  // Declared after fake_ so that it is destroyed first: the host was started with a pointer to the
  // fake's server and must be gone before that server is.
  std::unique_ptr<fakes::TestHostProcess> host_;
};

// The steps build on each other. Connecting yields the ids used by every later call, the finished
// TikTok post yields the remote id for the check, and disconnecting comes last because it removes
// what the statistics need.
TEST_F(SocialLiveThroughTestHost, ConnectPostCheckAndStatisticsOnBothPlatforms) {
  const json status = invoke("social_status");
  EXPECT_EQ(status["value"]["live"], true);
  // Index 1 is YouTube; the list has TikTok first, as the test above spells out.
  EXPECT_EQ(status["value"]["platforms"][1]["configured"], true);

  const json youtube = invoke("social_connect", {{"platform", "youtube"}});
  // ASSERT is used where later steps need the reply: without a connection id the rest would fail
  // with misleading messages.
  ASSERT_EQ(youtube["ok"], true) << youtube.dump();
  EXPECT_EQ(youtube["value"]["name"], fakes::FakeSocial::kChannelTitle);
  EXPECT_EQ(youtube["value"]["analytics"], true);
  const std::string youtube_id = youtube["value"]["id"];
  const json tiktok = invoke("social_connect", {{"platform", "tiktok"}});
  ASSERT_EQ(tiktok["ok"], true) << tiktok.dump();
  const std::string tiktok_id = tiktok["value"]["id"];
  EXPECT_EQ(tiktok["value"]["handle"], fakes::FakeSocial::kTikTokUsername);

  const json creator = invoke("social_tiktok_creator", {{"connectionId", tiktok_id}});
  ASSERT_EQ(creator["ok"], true) << creator.dump();
  EXPECT_EQ(creator["value"]["maxDurationSec"], 600);
  EXPECT_EQ(creator["value"]["stitchDisabled"], true);

  // Both posts send this one file, and its 3000 bytes come back as the sent count once the YouTube
  // job is done.
  const std::string clip = make_clip(3000);
  const json youtube_post = invoke("social_post_start", {{"req",
                                                          {{"connectionId", youtube_id},
                                                           {"platform", "youtube"},
                                                           {"filePath", clip},
                                                           {"title", "ทดสอบ"},
                                                           {"privacy", "public"},
                                                           {"tags", {"#zorvik"}}}}});
  ASSERT_EQ(youtube_post["ok"], true) << youtube_post.dump();
  // Starting a post returns just a job id; the outcome, including the public address, has to be
  // fetched by polling.
  const json youtube_done = finished_post(youtube_post["value"]);
  EXPECT_EQ(youtube_done["state"], "done") << youtube_done.dump();
  EXPECT_EQ(youtube_done["sent"], 3000);
  EXPECT_EQ(youtube_done["result"]["url"], "https://www.youtube.com/shorts/dQw4w9WgXcQ");

  // The handle in the request ends up in the address of the finished post, giving
  // /@zorvik.creator/video/ followed by the id.
  const json tiktok_post = invoke("social_post_start", {{"req",
                                                         {{"connectionId", tiktok_id},
                                                          {"platform", "tiktok"},
                                                          {"filePath", clip},
                                                          {"title", "ทดสอบ"},
                                                          {"privacy", "SELF_ONLY"},
                                                          {"handle", "zorvik.creator"}}}});
  ASSERT_EQ(tiktok_post["ok"], true) << tiktok_post.dump();
  const json tiktok_done = finished_post(tiktok_post["value"]);
  EXPECT_EQ(tiktok_done["state"], "done") << tiktok_done.dump();
  EXPECT_EQ(tiktok_done["result"]["url"],
            "https://www.tiktok.com/@zorvik.creator/video/7300000000000000002");
  EXPECT_EQ(tiktok_done["result"]["privacy"], "SELF_ONLY");

  // The same video is asked for with a null handle, and the address then leaves out the @ part:
  // /video/ followed directly by the id.
  const json check = invoke("social_post_check", {{"connectionId", tiktok_id},
                                                  {"platform", "tiktok"},
                                                  {"remoteId", tiktok_done["result"]["remoteId"]},
                                                  {"handle", nullptr}});
  EXPECT_EQ(check["value"]["url"], "https://www.tiktok.com/video/7300000000000000002");

  // The view count is given to the fake as the string "42" here and as the number 9 for TikTok
  // below. Both must reach the page as plain numbers.
  fake_.add_youtube_video({{"id", "dQw4w9WgXcQ"}, {"statistics", {{"viewCount", "42"}}}});
  const json youtube_stats = invoke("social_stats", {{"connectionId", youtube_id},
                                                     {"platform", "youtube"},
                                                     {"ids", {"dQw4w9WgXcQ"}},
                                                     {"since", nullptr}});
  EXPECT_EQ(youtube_stats["value"][0]["views"], 42) << youtube_stats.dump();
  fake_.add_tiktok_video({{"id", "7300000000000000002"}, {"view_count", 9}});
  // The since argument is left out here and was null in the YouTube call; both forms are accepted.
  const json tiktok_stats = invoke(
      "social_stats",
      {{"connectionId", tiktok_id}, {"platform", "tiktok"}, {"ids", {"7300000000000000002"}}});
  EXPECT_EQ(tiktok_stats["value"][0]["views"], 9) << tiktok_stats.dump();

  // The padded id shows that disconnecting trims its argument. The statistics call then uses the
  // bare id and gets social_reconnect, which proves that the stored tokens were really removed.
  EXPECT_EQ(invoke("social_disconnect", {{"connectionId", " " + youtube_id + " "}})["ok"], true);
  EXPECT_EQ(invoke("social_stats", {{"connectionId", youtube_id},
                                    {"platform", "youtube"},
                                    {"ids", {"dQw4w9WgXcQ"}}})["error"]["code"],
            "social_reconnect");
}

TEST_F(SocialLiveThroughTestHost, APostOfAFileOutsideTheProjectsIsRefused) {
  // This file does not exist, and the test has not yet created the projects folder. The connection
  // id is well formed but was never connected, so getting social_file also shows that the file is
  // judged before the tokens.
  const json refused =
      invoke("social_post_start", {{"req",
                                    {{"connectionId", "yt-0123456789abcdef"},
                                     {"platform", "youtube"},
                                     {"filePath", (host_->root() / "elsewhere.mp4").string()},
                                     {"title", "t"},
                                     {"privacy", "public"}}}});
  // With the projects folder in place and a real file outside it, the second refusal can rest on
  // the file's location alone.
  std::filesystem::create_directories(host_->data_dir() / "projects");
  std::ofstream(host_->root() / "outside.mp4") << "bytes";
  const json outside =
      invoke("social_post_start", {{"req",
                                    {{"connectionId", "yt-0123456789abcdef"},
                                     {"platform", "youtube"},
                                     {"filePath", (host_->root() / "outside.mp4").string()},
                                     {"title", "t"},
                                     {"privacy", "public"}}}});
  EXPECT_EQ(outside, social_error_json("social_file",
                                       "อ่านไฟล์คลิปไม่ได้: โพสต์ได้เฉพาะไฟล์ที่ Zorvik ตัดต่อ · "
                                       "ลองตัดต่อใหม่แล้วโพสต์อีกครั้ง",
                                       false));
  EXPECT_EQ(refused["error"]["code"], "social_file");
  // A key given twice inside the request is refused by the command surface.
  const json twice = host_->invoke_text(
      "social_post_start",
      R"({"req":{"connectionId":"a","connectionId":"b","platform":"youtube","filePath":"/x.mp4",)"
      R"("title":"t","privacy":"public"}})");
  EXPECT_TRUE(twice["error"].is_string()) << twice.dump();
}

}  // namespace
}  // namespace zorvik::social
