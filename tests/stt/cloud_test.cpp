// The cloud run against the fake speech-to-text service.
#include "stt/cloud.hpp"
#include "stt/stt_test_support.hpp"
#include "stt/transcribe_job.hpp"

#include "core/http_test_routing.hpp"
#include "fakes/fake_stt_server.hpp"
#include "fakes/test_certificate_authority.hpp"
#include "media/media_fixtures.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zorvik::stt {
namespace {

namespace fs = std::filesystem;
using testing::FakeEngine;
using testing::kHash;

// One answer of the service: a complete word, then an entry "x" that has a start but no end, type
// or speaker. The tests expect one word from an answer, so the reader has to drop the incomplete
// entry.
std::string reply_with_word(double start, double end, std::string text,
                            std::string language = "th") {
  return nlohmann::json({{"language_code", language},
                         {"text", text},
                         {"words",
                          {{{"text", text},
                            {"start", start},
                            {"end", end},
                            {"type", "word"},
                            {"speaker_id", "speaker_0"}},
                           {{"text", "x"}, {"start", 0.1}}}}})
      .dump();
}

class CloudTest : public testing::SttTest {
 protected:
  // Fills in the project, hash and paths, so a test names just what it varies. The request is
  // taken by value because it is changed here, and whatever project, hash or paths a caller sets
  // is overwritten.
  core::Result<Transcript> transcribe(TranscribeRequest request) {
    request.project_folder = project();
    request.hash = std::string(kHash);
    request.paths = paths();
    return transcribe_source(request, core::JobContext{log_.reporter(), core::CancelFlag()});
  }
  testing::ProgressLog log_;
};

TEST_F(CloudTest, LongSourcesGoUpInChunksWithTheFormInOrder) {
  import_source(4, 2300);
  store_key("secret-key");
  // The first answer ends before it starts (1.5 to 1.2), and its end is expected to be raised to
  // 1.5. The second is relative to its own chunk: with the offset of 1800 seconds, 1.5 to 2
  // becomes 1801.5 to 1802.
  fakes::FakeSttServer server([](const fakes::SttUpload&, std::size_t index) {
    return std::pair{200,
                     index == 0 ? reply_with_word(1.5, 1.2, "ก") : reply_with_word(1.5, 2, "ข")};
  });
  // "scribe" and "elevenlabs" both choose the cloud service; the calls further down use the second
  // name.
  const auto transcript = transcribe({.engine = "scribe"});
  ASSERT_TRUE(transcript) << transcript.error().message << transcript.error().detail.value_or("");
  const auto uploads = server.uploads();
  ASSERT_EQ(uploads.size(), 2u);
  std::vector<std::string> names;
  for (const auto& field : uploads[0].fields) {
    names.push_back(field.first);
  }
  // The language comes last, so leaving it out gives five fields and does not move the others,
  // which are read by index below.
  EXPECT_EQ(names, (std::vector<std::string>{"model_id", "diarize", "tag_audio_events",
                                             "timestamps_granularity", "file", "language_code"}));
  EXPECT_EQ(uploads[0].fields[0].second, "scribe_v2");
  // The request named no language, so this is the default.
  EXPECT_EQ(uploads[0].fields[5].second, "th");
  EXPECT_EQ(uploads[0].api_key, "secret-key");
  EXPECT_EQ(uploads[0].file_name, "audio.flac");
  EXPECT_EQ(uploads[0].file_type, "audio/flac");
  // A FLAC stream begins with these four bytes, so the file field carries the encoded audio itself
  // rather than a path.
  EXPECT_TRUE(uploads[0].fields[4].second.starts_with("fLaC"));

  ASSERT_EQ(transcript->words.size(), 2u);
  EXPECT_DOUBLE_EQ(transcript->words[0].start, 1.5);
  EXPECT_DOUBLE_EQ(transcript->words[0].end, 1.5);
  EXPECT_DOUBLE_EQ(transcript->words[1].start, 1801.5);
  EXPECT_DOUBLE_EQ(transcript->words[1].end, 1802);
  EXPECT_EQ(transcript->words[1].speaker, "speaker_0");
  // The texts of the chunks are joined with one space.
  EXPECT_EQ(transcript->text, "ก ข");
  EXPECT_EQ(transcript->chunks, 2u);
  EXPECT_EQ(transcript->model, "scribe_v2");
  EXPECT_EQ(read_transcript(source_folder()), transcript.value());
  const auto raw =
      nlohmann::json::parse(testing::read_text_file(source_folder() / "scribe_raw.json"));
  // The raw file is an array with one entry per chunk. The reply's own times start again at zero
  // in a new chunk, so the offset is needed to place them in the source.
  EXPECT_EQ(raw[1]["offset"], 1800.0);
  // The chunk files were the run's own and are gone with it.
  for (const auto& entry : fs::directory_iterator(source_folder())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("stt_chunk_")) << entry.path();
  }

  // A blank language sends none; a cached transcript needs no key and no upload.
  ASSERT_TRUE(transcribe({.language = " ", .force = true, .engine = "elevenlabs"}));
  EXPECT_EQ(server.uploads().back().fields.size(), 5u);
  const auto count = server.uploads().size();
  ASSERT_TRUE(transcribe({.engine = "elevenlabs"}));
  EXPECT_EQ(server.uploads().size(), count);
}

TEST_F(CloudTest, ServiceAnswersMapToTheirErrors) {
  import_source(2);
  store_key("k");
  int status = 401;
  std::string body = R"({"detail":{"status":"QUOTA_EXCEEDED"}})";
  // The handler holds status and body by reference, so assigning to them below changes the next
  // answer without starting another server.
  fakes::FakeSttServer server([&](const fakes::SttUpload&, std::size_t) {
    return std::pair{status, body};
  });
  // A 401 need not mean a bad key: the quota status in the body decides, and it is recognised in
  // capitals too.
  EXPECT_STREQ(transcribe({.force = true, .engine = "scribe"}).error().code, "out_of_credit");
  // The body separates cases that share a status: 401 gives missing_permission or unauthorized,
  // and 429 gives out_of_credit or rate_limited. A 200 whose body is not JSON still fails, as
  // decode.
  const struct {
    int status;
    std::string body;
    const char* code;
  } cases[] = {{401, "MISSING_PERMISSIONS", "missing_permission"},
               {401, "nope", "unauthorized"},
               {429, "quota", "out_of_credit"},
               {429, "slow down", "rate_limited"},
               {404, "", "http_error"},
               {503, "", "provider_error"},
               {200, "not json", "decode"}};
  for (const auto& c : cases) {
    status = c.status;
    body = c.body;
    EXPECT_STREQ(transcribe({.force = true, .engine = "scribe"}).error().code, c.code) << c.status;
  }
  const std::string thai(2500, 'a');
  // The Thai letter takes three bytes in UTF-8, so the body is 1999 + 3 = 2002 bytes and the
  // 2000-byte limit falls inside the letter. It is dropped whole, since half of it would be
  // invalid text.
  const auto cut = map_cloud_status(500, std::string(1999, 'a') + "ก");
  EXPECT_EQ(cut.detail, "HTTP 500: " + std::string(1999, 'a'));
  // "HTTP 500: " is 10 bytes and 2000 of the 2500 body bytes are kept, which makes 2010.
  EXPECT_EQ(map_cloud_status(500, thai).detail->size(), 2010u);
  EXPECT_EQ(cloud_timeout(10485760), std::chrono::seconds(500));
}

// The upload carries the key and the user's voice: a redirect is answered as the service's
// status and never followed, not even back to the service itself.
TEST_F(CloudTest, ARedirectIsAnsweredNotFollowed) {
  import_source(2);
  store_key("k");
  fakes::FakeSttServer server([](const fakes::SttUpload&, std::size_t) {
    // A 307 asks the client to repeat the same method and body, so following it would send the
    // audio a second time.
    return std::pair{307, std::string()};
  });
  server.send_on_to("https://api.elevenlabs.io/v1/speech-to-text?again");
  EXPECT_STREQ(transcribe({.force = true, .engine = "scribe"}).error().code, "http_error");
  EXPECT_EQ(server.uploads().size(), 1u);
}

// The detail of an audio piece that cannot be read back is the system's own reason.
TEST_F(CloudTest, AnUnreadableAudioPieceNamesTheSystemsError) {
  import_source(2);
  store_key("k");
  auto& ffmpeg = media::testing::process_fake_ffmpeg();
  media::testing::FakeBehaviour folder;
  // The fake ffmpeg leaves a folder where its output file belongs, and opening or reading that as
  // a file fails with EISDIR. The filter on "flac" confines this to the calls that make the audio
  // pieces.
  folder.mode = media::testing::FakeBehaviour::Mode::folder_output;
  folder.only_with_arg = "flac";
  ffmpeg.behave("ffmpeg", folder);
  const auto unread = transcribe({.force = true, .engine = "scribe"});
  // The fake is shared by the whole process, so it is reset before the assertion below can end the
  // test early.
  ffmpeg.reset();
  ASSERT_FALSE(unread);
  EXPECT_STREQ(unread.error().code, "io");
  EXPECT_EQ(unread.error().detail, std::strerror(EISDIR));
}

TEST_F(CloudTest, UnderAutoARefusedConnectionFallsBackToTheLocalEngine) {
  import_source(3);
  store_key("k");
  install_model();
  const FakeEngine engine(root() / "engine");
  ::setenv("ZORVIK_WHISPER_DIR", (root() / "engine").c_str(), 1);
  // A port that was just free: nothing listens there.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, so bind picks a free one and getsockname then tells which.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  const int port = ntohs(address.sin_port);
  ::close(fd);
  // Connections meant for the service's host go to the closed local port, so the refusal is
  // certain and no request leaves the machine.
  core::http::testing::set_test_routing(
      {"api.elevenlabs.io:443:127.0.0.1:" + std::to_string(port)},
      fakes::TestCertificateAuthority::shared().ca_file().string());
  // No engine is named, so the choice is automatic: the stored key puts the cloud first, and its
  // network error hands the work to the local engine.
  const auto local = transcribe({});
  ASSERT_TRUE(local) << local.error().message;
  EXPECT_EQ(local->model, "whisper-test-model");
  EXPECT_EQ(engine.runs().size(), 1u);
  // Chosen explicitly, the cloud's own error stands.
  EXPECT_STREQ(transcribe({.force = true, .engine = "elevenlabs"}).error().code, "network");
  // The routing is set outside this fixture, so it has to be taken back or later requests would
  // still go to the closed port.
  core::http::testing::clear_test_routing();
}

}  // namespace
}  // namespace zorvik::stt
