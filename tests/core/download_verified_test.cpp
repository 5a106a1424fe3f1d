/*
 * Tests the resumable download, which is told the file's size and SHA-256 in advance. Unlike the
 * one-shot flow, it keeps the part file after an interruption, and the next run asks for the
 * remainder with a Range header. The target appears once size and digest both match; bytes that
 * cannot become the right file are deleted. The fixture derives the expected values from one body,
 * and the tests serve that body whole, cut, altered or slowly, then compare the part file, the
 * target and the ranges requested. Two closing tests cover the disk-full text and a digest that
 * can be continued.
 */
#include "core/download_verified.hpp"

#include "core/clock.hpp"
#include "core/download.hpp"
#include "core/http.hpp"
#include "core/jobs.hpp"

#include "core/file_bytes.hpp"
#include "core/scoped_temp_folder.hpp"
#include "fakes/fake_https_server.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace zorvik::core {
namespace {

using fakes::FakeHttpsServer;
using fakes::FakeRequest;
using fakes::FakeResponse;
using fakes::ScopedTestRouting;
using testing::pattern_bytes;
using testing::read_file;
using testing::sha256_hex;
using testing::write_file;
using namespace std::chrono_literals;

// A server that ignores `Range` and always sends the whole body.
FakeHttpsServer::Handler whole(std::string body) {
  // The closure owns the body, since the handler runs after whole() has returned.
  return [body = std::move(body)](const FakeRequest&, FakeResponse& response) {
    FakeHttpsServer::send_as_is(response, 200, body);
  };
}

class DownloadVerifiedTest : public ::testing::Test {
 protected:
  // The expected size and digest come from body_ whatever the server sends, so a test provokes a
  // mismatch by serving something else.
  Result<void> download(std::string_view path, const CancelFlag& cancel = CancelFlag(),
                        std::function<void(std::uint64_t)> on_progress = nullptr) {
    const ScopedTestRouting routing(server_);
    return download_verified(
        server_.url(path), target_, body_.size(), sha256_hex(body_),
        [&](std::uint64_t done, std::uint64_t total) {
          calls_.emplace_back(done, total);
          if (on_progress) {
            on_progress(done);
          }
        },
        cancel);
  }

  std::filesystem::path part() const { return part_path(target_); }
  // One entry per request, in order. A request without a Range header shows up as an empty string,
  // which is how the tests tell a fresh start from a resumed one.
  std::vector<std::string> ranges() const {
    std::vector<std::string> out;
    for (const auto& request : server_.requests()) {
      out.push_back(request.header("Range"));
    }
    return out;
  }

  std::string body_ = pattern_bytes(200'000);
  FakeHttpsServer server_{{"github.com"}};
  testing::ScopedTempFolder temp_;
  // Declared after temp_, which it is built from. The nested folders do not exist at the start of
  // a test.
  std::filesystem::path target_ = temp_.path() / "tool" / "2026.08.19" / "yt-dlp";
  std::vector<std::pair<std::uint64_t, std::uint64_t>> calls_;
};

TEST_F(DownloadVerifiedTest, FreshDownloadIsVerifiedAndMovedIntoPlace) {
  server_.get("/tool", FakeHttpsServer::ranged(body_));
  write_file(target_, "older");
  const auto result = download("/tool");
  ASSERT_TRUE(result) << result.error().message << result.error().detail.value_or("");
  EXPECT_EQ(read_file(target_), body_);
  EXPECT_FALSE(std::filesystem::exists(part()));
  EXPECT_EQ(ranges(), std::vector<std::string>{""});
  ASSERT_GE(calls_.size(), 2u);
  // Progress is given in bytes and runs from (0, 200000) to (200000, 200000), so this flow does
  // report its own completion.
  EXPECT_EQ(calls_.front(), std::make_pair(std::uint64_t{0}, std::uint64_t{body_.size()}));
  EXPECT_EQ(calls_.back(),
            std::make_pair(std::uint64_t{body_.size()}, std::uint64_t{body_.size()}));
}

TEST_F(DownloadVerifiedTest, CleanEndAtHalfIsIncompleteAndTheRerunResumesWithRange) {
  const std::string half = body_.substr(0, body_.size() / 2);
  server_.get("/tool", server_.paced({half}, 0ms));  // chunked: ends cleanly, no length stated
  auto result = download("/tool");
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error().code, "download_incomplete");
  EXPECT_EQ(result.error().message, "ดาวน์โหลดยังไม่ครบ ลองใหม่อีกครั้ง ระบบจะดาวน์โหลดต่อจากเดิม");
  EXPECT_EQ(result.error().detail, "size " + std::to_string(half.size()) + "/" +
                                       std::to_string(body_.size()) + ", sha256 " +
                                       sha256_hex(half) + " expected " + sha256_hex(body_));
  // The part is kept although its digest does not match, because a file that is too short can
  // still be completed.
  EXPECT_EQ(read_file(part()), half);
  EXPECT_FALSE(std::filesystem::exists(target_));

  server_.get("/tool", FakeHttpsServer::ranged(body_));
  result = download("/tool");
  ASSERT_TRUE(result) << result.error().message << result.error().detail.value_or("");
  EXPECT_EQ(read_file(target_), body_);
  EXPECT_FALSE(std::filesystem::exists(part()));
  // Byte offsets start at 0, so with 100,000 bytes on disk the first missing one is number 100000
  // and the header reads "bytes=100000-".
  EXPECT_EQ(ranges().back(), "bytes=" + std::to_string(half.size()) + "-");
}

TEST_F(DownloadVerifiedTest, ConnectionCutAtHalfIsANetworkErrorKeepingThePart) {
  const std::string half = body_.substr(0, body_.size() / 2);
  // The same half reaches the disk as in the test above, but here the full length was declared, so
  // the early end counts as a broken connection and not as an incomplete file.
  server_.get("/tool", FakeHttpsServer::short_body(half, body_.size()));
  const auto result = download("/tool");
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error().code, "network");
  EXPECT_EQ(result.error().message,
            "เชื่อมต่ออินเทอร์เน็ตไม่ได้ ตรวจการเชื่อมต่อแล้วลองใหม่ ระบบจะดาวน์โหลดต่อจากเดิม");
  EXPECT_EQ(read_file(part()), half);
}

TEST_F(DownloadVerifiedTest, OkToARangedRequestRestartsTheFile) {
  const std::string garbage = "not the start of the body";
  // The 25 bytes on disk make the flow ask for "bytes=25-". The server answers 200 with the file
  // from its first byte, so appending would put the garbage in front of it; the part has to be
  // emptied first.
  write_file(part(), garbage);
  server_.get("/tool", whole(body_));
  const auto result = download("/tool");
  ASSERT_TRUE(result) << result.error().message << result.error().detail.value_or("");
  EXPECT_EQ(read_file(target_), body_);
  EXPECT_EQ(ranges(), std::vector<std::string>{"bytes=" + std::to_string(garbage.size()) + "-"});
}

TEST_F(DownloadVerifiedTest, WrongBytesFailTheChecksumAndDeleteThePart) {
  struct Case {
    const char* name;
    std::string served;
    std::string detail_start;
  };
  std::string wrong = body_;
  // Flipping one bit keeps the length at 200,000, so the digest alone can tell the difference.
  wrong[10] = static_cast<char>(wrong[10] ^ 1);
  const std::vector<Case> cases = {
      {"same length, other bytes", wrong, "size 200000/200000, sha256 " + sha256_hex(wrong)},
      {"longer body", body_ + "x", "larger than 200000 bytes"},
  };
  for (const auto& c : cases) {
    server_.get("/tool", FakeHttpsServer::reply(200, c.served));
    const auto result = download("/tool");
    ASSERT_FALSE(result) << c.name;
    EXPECT_STREQ(result.error().code, "checksum") << c.name;
    EXPECT_EQ(result.error().message, "ไฟล์ที่ดาวน์โหลดไม่ตรงกับต้นฉบับ ลองดาวน์โหลดใหม่อีกครั้ง");
    // rfind with position 0 matches at the start or not at all, so this tests for a prefix.
    EXPECT_EQ(result.error().detail.value_or("").rfind(c.detail_start, 0), 0u)
        << c.name << ": " << result.error().detail.value_or("");
    // Unlike a short part, these bytes cannot be completed. If they were kept, the next run would
    // begin from the same bad data.
    EXPECT_FALSE(std::filesystem::exists(part())) << c.name;
    EXPECT_FALSE(std::filesystem::exists(target_)) << c.name;
  }
}

TEST_F(DownloadVerifiedTest, WholePartIsVerifiedWithoutARequest) {
  // The part already has the full size and no handler is registered for /tool: the flow has to
  // check the digest and move the file without contacting the server.
  write_file(part(), body_);
  const auto result = download("/tool");
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(read_file(target_), body_);
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(DownloadVerifiedTest, RangeNotSatisfiableVerifiesWhatIsOnDisk) {
  // 416 means that the server has nothing to send for the range, so the flow judges the file it
  // has. With 1000 of 200,000 bytes that is incomplete, and the part stays.
  write_file(part(), body_.substr(0, 1000));
  server_.get("/tool", FakeHttpsServer::reply(416, ""));
  const auto result = download("/tool");
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error().code, "download_incomplete");
  EXPECT_EQ(read_file(part()), body_.substr(0, 1000));
}

TEST_F(DownloadVerifiedTest, PartLongerThanExpectedIsDroppedAndTheDownloadStartsOver) {
  // Five bytes too many, so it cannot be the beginning of the expected file. It is dropped before
  // the request goes out, which is why no Range is sent.
  write_file(part(), body_ + "extra");
  server_.get("/tool", FakeHttpsServer::ranged(body_));
  const auto result = download("/tool");
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(ranges(), std::vector<std::string>{""});
}

TEST_F(DownloadVerifiedTest, UnexpectedStatusNamesStatusAndUrl) {
  for (const int status : {404, 500}) {
    server_.get("/tool", FakeHttpsServer::reply(status, "no"));
    const auto result = download("/tool");
    ASSERT_FALSE(result);
    EXPECT_STREQ(result.error().code, "download_failed");
    EXPECT_EQ(result.error().detail, "HTTP " + std::to_string(status) + " " + server_.url("/tool"));
  }
  // 206 when nothing was asked for is just as wrong.
  server_.get("/tool", FakeHttpsServer::reply(206, body_));
  const auto result = download("/tool");
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error().code, "download_failed");
  EXPECT_FALSE(std::filesystem::exists(part()));
}

TEST_F(DownloadVerifiedTest, CancellingDuringTheBodyKeepsTheBytesReceived) {
  const std::string half = body_.substr(0, 5000);
  server_.get("/tool", server_.stall(half, body_.size()));
  CancelSource source;
  // Waits for a positive count because the first report comes with 0 bytes. All 5000 received
  // bytes must then be in the part file, where the one-shot flow would have deleted it.
  const auto result = download("/tool", source.flag(), [&](std::uint64_t done) {
    if (done > 0) {
      source.set();
    }
  });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), app_error_new("cancelled", "ยกเลิกงานแล้ว"));
  EXPECT_EQ(read_file(part()), half);
}

// A download that keeps moving is never cut, however long it takes; only silence is. The app's
// 60-second limit is scaled down to one second here, and the server trickles the file for about
// three seconds.
TEST_F(DownloadVerifiedTest, ASlowDownloadThatKeepsMovingIsNotCutButSilenceIs) {
  std::vector<std::string> pieces;
  // Ten pieces of 20,000 bytes, sent 300 ms apart: far longer than the one-second limit in total,
  // well within it between pieces.
  for (std::size_t at = 0; at < body_.size(); at += 20'000) {
    pieces.push_back(body_.substr(at, 20'000));
  }
  server_.get("/tool", server_.paced(pieces, 300ms, FakeHttpsServer::Framing::content_length));
  server_.get("/stalled", server_.stall("", body_.size()));
  // Starts from the settings of the real download profile and changes just the timeout.
  auto settings = http::client_settings(http::ClientProfile::verified_download);
  settings.read_timeout = 1s;
  const auto client = http::Client::create(settings);
  ASSERT_TRUE(client) << client.error();
  const ScopedTestRouting routing(server_);

  const auto slow = download_verified(**client, server_.url("/tool"), target_, body_.size(),
                                      sha256_hex(body_), nullptr, CancelFlag());
  ASSERT_TRUE(slow) << slow.error().message << " " << slow.error().detail.value_or("");
  EXPECT_EQ(read_file(target_), body_);

  // A target of its own, since target_ was completed by the slow download above.
  const auto other = temp_.path() / "stalled" / "yt-dlp";
  const auto silent = download_verified(**client, server_.url("/stalled"), other, body_.size(),
                                        sha256_hex(body_), nullptr, CancelFlag());
  ASSERT_FALSE(silent);
  EXPECT_STREQ(silent.error().code, "timeout");
}

TEST(DiskFullError, WritesGigabytesToOneDecimal) {
  // The first argument is the space needed, the second the space left. Both are about 0.04 GB, so
  // they print as 0.0 although they differ by one byte.
  EXPECT_EQ(disk_full_error(37'840'399, 37'840'398),
            app_error_new("disk_full",
                          "พื้นที่ว่างในเครื่องไม่พอ ต้องใช้อีกประมาณ 0.0 GB แต่เหลือ 0.0 GB "
                          "ลบไฟล์ที่ไม่ใช้แล้วลองใหม่"));
  // 1.26 GB prints as 1.3, so the figure is rounded and not cut off.
  EXPECT_EQ(disk_full_error(2'500'000'000, 1'260'000'000).message,
            "พื้นที่ว่างในเครื่องไม่พอ ต้องใช้อีกประมาณ 2.5 GB แต่เหลือ 1.3 GB ลบไฟล์ที่ไม่ใช้แล้วลองใหม่");
}

TEST(Sha256File, GivesARunningDigestThatMoreBytesCanFollow) {
  const auto path = std::filesystem::temp_directory_path() / "zorvik-sha256-file-test";
  const std::string bytes = pattern_bytes(3'000'000);  // more than one 1 MiB read
  // 2,500,000 bytes take two full reads of 1,048,576 and a shorter one of 402,848, so the last
  // partial read is covered too.
  write_file(path, bytes.substr(0, 2'500'000));
  auto digest = sha256_file(path);
  // Removed before the first assertion, so a failure does not leave the file behind.
  std::filesystem::remove(path);
  ASSERT_TRUE(digest);
  EXPECT_EQ(digest->bytes, 2'500'000u);
  // Adding the remaining 500,000 bytes must give the digest of all 3,000,000. A resumed download
  // depends on this property: earlier bytes from disk and later ones from the network count as one
  // stream.
  digest->hasher.update(std::string_view(bytes).substr(2'500'000));
  EXPECT_EQ(digest->hasher.hex(), sha256_hex(bytes));
  // The file is gone by now, and a missing file gives a failed result, not the digest of empty
  // input.
  EXPECT_FALSE(sha256_file(path));
}

}  // namespace
}  // namespace zorvik::core
