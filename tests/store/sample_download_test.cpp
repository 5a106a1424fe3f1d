/*
 * Runs sample downloads against a fake HTTPS server that answers for several host names, then
 * checks the file on disk, the progress events and the files reported to the asset scope. A
 * request passes through `download`, which hands `sample_download` a callback that opens the job;
 * a file already in place with the right digest is answered without calling it. The sink and the
 * scope only record what they are told, each under its own lock, and the tests read copies. The
 * scope and the storage move flag outlive a single call, so they are reset before a test ends.
 */
#include "sample/sample_download.hpp"
#include "commands/project_job.hpp"
#include "core/asset_scope.hpp"
#include "core/jobs.hpp"
#include "fakes/fake_https_server.hpp"
#include "storage/move_flag.hpp"
#include "store_test_env.hpp"

#include <openssl/sha.h>
#include <nlohmann/json.hpp>

#include <mutex>

namespace zorvik::sample {
namespace {

// Gives 64 lowercase digits, two for each of the 32 digest bytes.
std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char byte : digest) {
    // The high half of the byte comes first: 0x3c gives '3' and then 'c'.
    hex += {kDigits[byte >> 4], kDigits[byte & 15]};
  }
  return hex;
}

// Keeps the events in the order they arrive. The lock allows `emit` to be called from another
// thread than the one reading, and it is mutable so that the const reader can take it.
class RecordingSink : public core::EventSink {
 public:
  void emit(std::string_view event, std::string payload_json) override {
    std::lock_guard lock(mutex_);
    EXPECT_EQ(event, "media://progress");
    // A payload that is not valid JSON makes `parse` throw, so malformed progress does not go
    // unnoticed.
    events_.push_back(nlohmann::json::parse(payload_json));
  }
  // Returns a copy made under the lock, which the caller can walk through while further events
  // come in.
  std::vector<nlohmann::json> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<nlohmann::json> events_;
};

// Repeated files are kept as duplicates, so a test can count how often a path was allowed.
// Allowing a directory fails the test.
class RecordingScope : public core::AssetScope {
 public:
  void allow_file(const std::filesystem::path& file) override {
    std::lock_guard lock(mutex_);
    files_.push_back(file);
  }
  void allow_directory(const std::filesystem::path&, core::DirectoryScope) override {
    ADD_FAILURE() << "the sample download opens single files only";
  }
  std::vector<std::filesystem::path> files() const {
    std::lock_guard lock(mutex_);
    return files_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::filesystem::path> files_;
};

class SampleDownloadTest : public testing::StoreTest {
 public:
  static constexpr std::string_view kBody = "sample clip bytes";

  void SetUp() override {
    // The base set-up runs before `default_root()` is used for the project folder.
    StoreTest::SetUp();
    project_ = default_root() / "sample-project";
    std::filesystem::create_directories(project_);
    server_.get("/clips/clip.mp4", fakes::FakeHttpsServer::reply(200, std::string(kBody)));
  }

  // Builds a request that succeeds as it stands, for tests to spoil one member at a time. The
  // counter gives each request a new job id, sample-1, sample-2 and so on, so that requests do not
  // collide by accident.
  SampleDownloadRequest request(std::string url = "https://videos.pexels.com/clips/clip.mp4") {
    return {.project_dir = project_.string(),
            .url = std::move(url),
            .file = "clip.mp4",
            .sha256 = sha256_hex(kBody),
            .bytes = kBody.size(),
            .job_id = "sample-" + std::to_string(++jobs_)};
  }

  void TearDown() override {
    // Undoes the installation done by the initialiser of `scope_`, so the recording scope does not
    // stay installed after the test.
    core::install_asset_scope(nullptr);
    StoreTest::TearDown();
  }

  // The download as the command runs it, its job opened by the command's job step.
  core::Result<std::string> download(const SampleDownloadRequest& req) {
    // The job id is handed over as given, and it is this step that refuses a malformed one. A
    // request answered from disk never gets here.
    return sample_download(req, [&](const std::filesystem::path& project, const auto& fetch) {
      return commands::run_job(sink_, commands::JobId::as_given(req.job_id), project, fetch);
    });
  }

  std::filesystem::path target() const { return project_ / "sample" / "clip.mp4"; }

  // evil.example is served as well, so that a redirect wrongly followed there would be recorded by
  // the server and not just fail to connect.
  fakes::FakeHttpsServer server_{
      {"videos.pexels.com", "cdn.videos.pexels.com", "download.zorvik.app", "evil.example"}};
  // Declared after the server it refers to, hence built after it and destroyed before it.
  fakes::ScopedTestRouting routing_{server_};
  std::shared_ptr<RecordingSink> sink_ = std::make_shared<RecordingSink>();
  std::shared_ptr<RecordingScope> scope_ = [] {
    auto scope = std::make_shared<RecordingScope>();
    core::install_asset_scope(scope);
    return scope;
  }();
  std::filesystem::path project_;
  int jobs_ = 0;
};

TEST(SampleRules, DigestText) {
  EXPECT_TRUE(is_sha256_hex(std::string(64, 'a')));
  EXPECT_TRUE(is_sha256_hex(std::string(64, 'F')));
  // 63 and 65 digits fail on length alone; the last case has the right length but ends in "g", the
  // first letter beyond the hex digits.
  EXPECT_FALSE(is_sha256_hex(std::string(63, 'a')));
  EXPECT_FALSE(is_sha256_hex(std::string(65, 'a')));
  EXPECT_FALSE(is_sha256_hex(std::string(63, 'a') + "g"));
}

// The cases start from a valid request and spoil it. The second one spoils both the link and the
// file name, and expects the link's error, which fixes the order of those two checks.
TEST_F(SampleDownloadTest, RequestChecksInOrder) {
  const auto with = [&](auto change) {
    auto req = request();
    change(req);
    return req;
  };
  const struct {
    SampleDownloadRequest req;
    const char* code;
    std::string message;
    // Must match exactly, so nullopt means that no detail may be given. A refused file name is
    // repeated here, and a refused size is spelled out: the limit is 67108864, so one more reads
    // "67108865 bytes".
    std::optional<std::string> detail;
  } cases[] = {
      {with([](auto& r) { r.url = "http://videos.pexels.com/clips/clip.mp4"; }), "invalid_request",
       "ลิงก์ไฟล์ตัวอย่างไม่ได้มาจากแหล่งที่รองรับ", std::nullopt},
      {with([](auto& r) {
         r.url = "https://evil.example/clips/clip.mp4";
         r.file = "BAD";
       }),
       "invalid_request", "ลิงก์ไฟล์ตัวอย่างไม่ได้มาจากแหล่งที่รองรับ", std::nullopt},
      {with([](auto& r) { r.file = "a.mp"; }), "bad_path", "ชื่อไฟล์ตัวอย่างไม่ถูกต้อง", "a.mp"},
      {with([](auto& r) { r.file = std::string(77, 'a') + ".mp4"; }), "bad_path",
       "ชื่อไฟล์ตัวอย่างไม่ถูกต้อง", std::string(77, 'a') + ".mp4"},
      {with([](auto& r) { r.file = ".a.mp4"; }), "bad_path", "ชื่อไฟล์ตัวอย่างไม่ถูกต้อง", ".a.mp4"},
      {with([](auto& r) { r.file = "clip.MP4"; }), "bad_path", "ชื่อไฟล์ตัวอย่างไม่ถูกต้อง", "clip.MP4"},
      {with([](auto& r) { r.file = "Clip.mp4"; }), "bad_path", "ชื่อไฟล์ตัวอย่างไม่ถูกต้อง", "Clip.mp4"},
      {with([](auto& r) { r.file = "a b.mp4"; }), "bad_path", "ชื่อไฟล์ตัวอย่างไม่ถูกต้อง", "a b.mp4"},
      {with([](auto& r) { r.file = "a_b.jpg"; }), "bad_path", "ชื่อไฟล์ตัวอย่างไม่ถูกต้อง", "a_b.jpg"},
      {with([](auto& r) { r.file = "../a.mp4"; }), "bad_path", "ชื่อไฟล์ตัวอย่างไม่ถูกต้อง", "../a.mp4"},
      {with([](auto& r) { r.sha256 = std::string(63, 'a'); }), "bad_index",
       "ข้อมูลไฟล์ตัวอย่างไม่ครบ (sha256)", std::nullopt},
      {with([](auto& r) { r.bytes = 0; }), "too_large", "ไฟล์ตัวอย่างใหญ่เกินกำหนด", "0 bytes"},
      {with([](auto& r) { r.bytes = kSampleMaxBytes + 1; }), "too_large", "ไฟล์ตัวอย่างใหญ่เกินกำหนด",
       "67108865 bytes"},
      {with([](auto& r) { r.project_dir = "relative"; }), "invalid_request",
       "ต้องระบุโฟลเดอร์โปรเจกต์เป็น path เต็ม", std::nullopt},
      {with([](auto& r) { r.job_id = "bad id"; }), "invalid_request", "รหัสงาน (jobId) ไม่ถูกต้อง",
       std::nullopt},
  };
  for (const auto& c : cases) {
    const auto result = download(c.req);
    ASSERT_FALSE(result) << c.req.url << " " << c.req.file;
    // The code is a C string, so its characters are compared and not the pointers.
    EXPECT_STREQ(result.error().code, c.code) << c.req.file;
    EXPECT_EQ(result.error().message, c.message) << c.req.file;
    EXPECT_EQ(result.error().detail, c.detail) << c.req.file;
  }
  // Has to come before the two successful requests below, since the first of them does reach the
  // server.
  EXPECT_TRUE(server_.requests().empty());
  // The limit itself is allowed. The served body has only 17 bytes, so a declared size above the
  // real one is no error when the digest matches.
  EXPECT_TRUE(download(with([](auto& r) { r.bytes = kSampleMaxBytes; })));
  EXPECT_TRUE(download(with([](auto& r) { r.sha256 = sha256_hex(kBody); })));
}

TEST_F(SampleDownloadTest, DownloadsOnceThenAnswersFromDisk) {
  auto req = request();
  // The digest is accepted in capitals too, although the computed one is lowercase. The cast to
  // unsigned char is needed because `toupper` is undefined for negative values.
  for (char& ch : req.sha256) {
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  const auto first = download(req);
  ASSERT_TRUE(first) << first.error().message << " " << first.error().detail.value_or("");
  EXPECT_EQ(*first, target().string());
  EXPECT_EQ(read(target()), kBody);
  EXPECT_EQ(scope_->files(), std::vector{target()});
  const auto events = sink_->events();
  // The number of events in between depends on the transfer, so only the first and the last are
  // fixed.
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.front(), nlohmann::json::parse(R"({"jobId":")" + req.job_id +
                                                  R"(","phase":"download","pct":0.0})"));
  EXPECT_EQ(events.back(), nlohmann::json::parse(R"({"jobId":")" + req.job_id +
                                                 R"(","phase":"done","pct":100.0})"));
  // No partial file may remain beside the finished one, and the job must be closed by then.
  EXPECT_EQ(names_in(target().parent_path()), std::vector<std::string>{"clip.mp4"});
  EXPECT_EQ(core::running_job_count(), 0u);

  const auto requests_before = server_.requests().size();
  // The new request has another job id and a lowercase digest, and is still answered from disk.
  // The path is allowed again all the same, hence the two equal entries below.
  const auto second = download(request());
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, *first);
  EXPECT_EQ(server_.requests().size(), requests_before);  // no second download
  EXPECT_EQ(sink_->events().size(), events.size());       // and no progress
  EXPECT_EQ(scope_->files(), (std::vector{target(), target()}));
}

TEST_F(SampleDownloadTest, AWrongFileIsReplacedAndABadDownloadNeverLands) {
  // A file of the right name is not enough: its content does not match the digest, so it is
  // fetched anew.
  write(target(), "stale content");
  ASSERT_TRUE(download(request()));
  EXPECT_EQ(read(target()), kBody);

  write(target(), "kept");
  auto req = request();
  // Well formed, so it passes the request checks, but it fits neither the file on disk nor the
  // served body. The download runs, fails on the digest and must leave the old file alone.
  req.sha256 = std::string(64, '0');
  const auto mismatch = download(req);
  ASSERT_FALSE(mismatch);
  EXPECT_STREQ(mismatch.error().code, "checksum");
  EXPECT_EQ(read(target()), "kept");
  EXPECT_EQ(names_in(target().parent_path()), std::vector<std::string>{"clip.mp4"});
}

TEST_F(SampleDownloadTest, EveryRedirectHopIsChecked) {
  server_.get("/hop/allowed",
              fakes::FakeHttpsServer::redirect("https://cdn.videos.pexels.com/clips/clip.mp4"));
  // Resolved against /hop/relative, this leads to /clips/clip.mp4 on the same host.
  server_.get("/hop/relative", fakes::FakeHttpsServer::redirect("../clips/clip.mp4", 301));
  server_.get("/hop/evil", fakes::FakeHttpsServer::redirect("https://evil.example/clips/clip.mp4"));
  // Puts a further redirect before evil.example, so looking only at the first target would not be
  // enough to keep that host out.
  server_.get("/hop/twice",
              fakes::FakeHttpsServer::redirect("https://download.zorvik.app/hop/evil", 307));
  server_.get("/hop/plain",
              fakes::FakeHttpsServer::redirect("http://videos.pexels.com/clips/clip.mp4"));
  // Each answer points to the next number, so the chain has no end and only a limit on redirects
  // can stop it.
  server_.get("/loop/(\\d+)", [](const fakes::FakeRequest& request, fakes::FakeResponse& response) {
    response.status = 302;
    response.set_header("Location",
                        "/loop/" + std::to_string(std::stoi(request.matches[1].str()) + 1));
  });

  for (const auto* path : {"/hop/allowed", "/hop/relative"}) {
    // With the file still in place the request would be answered from disk and no redirect would
    // be followed.
    std::filesystem::remove(target());
    const auto result = download(request(std::string("https://videos.pexels.com") + path));
    ASSERT_TRUE(result) << path << ": " << result.error().message;
    EXPECT_EQ(read(target()), kBody);
  }

  std::filesystem::remove(target());
  for (const auto* path : {"/hop/evil", "/hop/twice", "/hop/plain"}) {
    const auto result = download(request(std::string("https://videos.pexels.com") + path));
    ASSERT_FALSE(result) << path;
    EXPECT_STREQ(result.error().code, "invalid_request") << path;
    EXPECT_EQ(result.error().message, "ลิงก์ไฟล์ตัวอย่างไม่ได้มาจากแหล่งที่รองรับ");
  }
  // A refused target must not even be contacted, so checking the link after the request would be
  // too late.
  for (const auto& seen : server_.requests()) {
    EXPECT_NE(seen.host, "evil.example") << seen.path;
  }
  EXPECT_FALSE(std::filesystem::exists(target()));

  const auto loop = download(request("https://videos.pexels.com/loop/0"));
  ASSERT_FALSE(loop);
  EXPECT_STREQ(loop.error().code, "network");
  // Starting from /loop/0, five redirects are followed; the one answered by /loop/5 is not, and
  // the download ends as a network error.
  EXPECT_EQ(server_.requests().back().path, "/loop/5");
}

TEST_F(SampleDownloadTest, JobRulesApply) {
  auto req = request();
  {
    // Holds the same id as the request, which makes the download busy. The inner braces end the
    // life of `running` before the next part.
    auto running = core::job_register(req.job_id);
    ASSERT_TRUE(running);
    const auto busy = download(req);
    ASSERT_FALSE(busy);
    EXPECT_STREQ(busy.error().code, "busy");
  }
  ASSERT_TRUE(storage::begin_storage_move());
  const auto moving = download(request());
  // The flag is cleared before the ASSERT below, so a failing check cannot leave it set.
  storage::end_storage_move();
  ASSERT_FALSE(moving);
  EXPECT_STREQ(moving.error().code, "busy");
  EXPECT_EQ(moving.error().message, "กำลังย้ายที่เก็บงาน รอสักครู่แล้วลองใหม่");
  EXPECT_TRUE(server_.requests().empty());

  // A file already in place opens no job: neither its identifier nor a storage move matters.
  ASSERT_TRUE(download(request()));
  auto in_place = request();
  // The same id is refused in the request checks above, where the file is not there yet and a job
  // has to be opened.
  in_place.job_id = "bad id";
  ASSERT_TRUE(storage::begin_storage_move());
  const auto answered = download(in_place);
  storage::end_storage_move();
  ASSERT_TRUE(answered) << answered.error().message;
  EXPECT_EQ(*answered, target().string());
}

}  // namespace
}  // namespace zorvik::sample
