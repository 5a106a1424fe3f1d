/*
 * Runs the one-shot download flow against a fake HTTPS server that answers for the listed host
 * names while test routing is in force. A body is collected in a part file beside the target and
 * takes the target's name once its length, cap and digest have passed, so the tests look at the
 * error, the part file and the target together. Progress events double as evidence of whether the
 * body had started. Later tests bypass the fixture's helper to use a client with a short timeout
 * or a redirect rule, and the last ones check the host, path and message helpers alone.
 */
#include "core/download.hpp"

#include "core/clock.hpp"
#include "core/http_redirect.hpp"

#include "core/file_bytes.hpp"
#include "core/scoped_temp_folder.hpp"
#include "fakes/fake_https_server.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <future>
#include <thread>

namespace zorvik::core {
namespace {

using fakes::FakeHttpsServer;
using fakes::ScopedTestRouting;
using testing::pattern_bytes;
using testing::read_file;
using testing::sha256_hex;
using testing::write_file;
using namespace std::chrono_literals;

std::string upper(std::string text) {
  for (char& c : text) {
    // toupper is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char first.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

// Each test gets a new fixture object, so requests and events start out empty. Within one test
// they pile up over several download() calls unless the test clears them.
class DownloadTest : public ::testing::Test {
 protected:
  // Runs the flow against the fake; the progress events it reported land in `events_`.
  Result<DownloadResult> download(std::string_view path, std::uint64_t cap,
                                  std::optional<std::string> digest = std::nullopt,
                                  const CancelFlag& cancel = CancelFlag(),
                                  std::function<void(const ProgressEvent&)> on_event = nullptr) {
    // The event is stored before the test's own hook runs. The hook is called from inside the
    // transfer, which lets a test cancel while the body is still arriving.
    const auto progress = job_progress_new("dl-test", [&](const ProgressEvent& event) {
      events_.push_back(event);
      if (on_event) {
        on_event(event);
      }
    });
    // Routing has to stay alive for the whole call below, since it is what leads cdn.example.com
    // to the fake server.
    const ScopedTestRouting routing(server_);
    return download_to_file(server_.url(path), target_, cap, digest, 1000, progress, cancel);
  }

  bool part_exists() const { return std::filesystem::exists(part_path(target_)); }

  FakeHttpsServer server_{{"cdn.example.com"}};
  testing::ScopedTempFolder temp_;
  // Initialized from temp_, so it must be declared after it. The models folder is not created
  // here, which leaves that to the download.
  std::filesystem::path target_ = temp_.path() / "models" / "file.bin";
  std::vector<ProgressEvent> events_;
};

TEST_F(DownloadTest, WritesTheFileReplacingTheTargetAndReportsItsDigest) {
  const std::string body = pattern_bytes(300'000);
  server_.get("/model.bin", FakeHttpsServer::reply(200, body));
  write_file(target_, "older file");

  // The expected digest is passed in upper case, so the comparison has to ignore letter case. The
  // result still reports it in the form sha256_hex gives.
  const auto result = download("/model.bin", 1'000'000, upper(sha256_hex(body)));

  ASSERT_TRUE(result) << result.error().message << " " << result.error().detail.value_or("");
  EXPECT_EQ(result->bytes, body.size());
  EXPECT_EQ(result->sha256_hex, sha256_hex(body));
  EXPECT_EQ(read_file(target_), body);
  EXPECT_FALSE(part_exists());
  ASSERT_GE(events_.size(), 2u);
  EXPECT_EQ(events_.front().pct, 0);
  EXPECT_EQ(events_.back().pct, 99);  // the flow never says 100; its caller does
  for (const auto& event : events_) {
    EXPECT_EQ(event.phase, "download");
    EXPECT_LE(event.pct, 99);
  }
  // One GET and nothing else: the size is learned from the response itself, not from a request
  // sent ahead of it.
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].host, "cdn.example.com");
}

// A body of zero bytes is a complete download: the target file is created and the digest is that
// of no input.
TEST_F(DownloadTest, CreatesTheTargetFolderAndAcceptsAnEmptyBody) {
  server_.get("/empty", FakeHttpsServer::reply(200, ""));
  const auto result = download("/empty", 10);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->bytes, 0u);
  EXPECT_EQ(result->sha256_hex, sha256_hex(""));
  EXPECT_TRUE(std::filesystem::exists(target_));
}

// The part name is already taken by a link to a file in another folder. The flow has to give up
// with "io" instead of opening the link, because writing through it would overwrite outside.bin.
TEST_F(DownloadTest, ALinkAtThePartsNameIsNeverWrittenThrough) {
  server_.get("/file", FakeHttpsServer::reply(200, "body"));
  std::filesystem::create_directories(target_.parent_path());
  const auto outside = temp_.path() / "outside.bin";
  write_file(outside, "outside");
  std::filesystem::create_symlink(outside, part_path(target_));
  const auto result = download("/file", 100);
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error().code, "io");
  EXPECT_EQ(read_file(outside), "outside");
  // The link itself stays too: this failure does not remove an entry that the flow did not create.
  EXPECT_TRUE(std::filesystem::is_symlink(part_path(target_)));
  // symlink_status does not follow links, so a dangling link at the target would be noticed as
  // well.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(target_)));
}

TEST_F(DownloadTest, AnyStatusButOkFailsBeforeAPartFileExists) {
  // 206 is a failure here because no range was requested, and a 204 reply carries no body. The 301
  // is built by reply(), not redirect(), and ends as a bad status like the others.
  for (const int status : {204, 206, 301, 404, 500}) {
    server_.get("/status", FakeHttpsServer::reply(status, status == 204 ? "" : "partial"));
    // A failed EXPECT does not stop the loop, so events from one status are cleared before they
    // can be blamed on the next.
    events_.clear();
    const auto result = download("/status", 1'000'000);
    ASSERT_FALSE(result) << status;
    EXPECT_STREQ(result.error().code, "download_failed");
    EXPECT_EQ(result.error().message, "ดาวน์โหลดไม่สำเร็จ เซิร์ฟเวอร์ตอบกลับผิดปกติ ลองใหม่อีกครั้ง");
    EXPECT_EQ(result.error().detail, "HTTP " + std::to_string(status));
    EXPECT_TRUE(events_.empty()) << "a part file was started for " << status;
    EXPECT_FALSE(part_exists());
    EXPECT_FALSE(std::filesystem::exists(target_));
  }
}

TEST_F(DownloadTest, DeclaredLengthOverTheCapFailsBeforeAnyByteIsWritten) {
  // One byte over the cap of 2,000,000. The declared length is enough to refuse it, so neither a
  // progress event nor a part file may appear.
  server_.get("/big", FakeHttpsServer::reply(200, pattern_bytes(2'000'001)));
  const auto result = download("/big", 2'000'000);
  ASSERT_FALSE(result);
  EXPECT_EQ(
      result.error(),
      error_with_detail(app_error_new("too_large", "ไฟล์ใหญ่เกินกำหนด (สูงสุด 2 MB)"), "2000001 bytes"));
  EXPECT_TRUE(events_.empty());
  EXPECT_FALSE(part_exists());
}

TEST_F(DownloadTest, UndeclaredBodyOverTheCapFailsAndLeavesNoPartFile) {
  // Sent without a declared length, so the cap can be enforced only by counting: the first 600
  // bytes fit under 1000, the second 600 make 1200 and end the transfer. By then a part file
  // exists and has to be removed.
  server_.get("/stream", server_.paced({pattern_bytes(600), pattern_bytes(600)}, 0ms));
  const auto result = download("/stream", 1000);
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error().code, "too_large");
  // The cap is printed in whole millions of bytes, so 1000 shows as 0 MB.
  EXPECT_EQ(result.error().message, "ไฟล์ใหญ่เกินกำหนด (สูงสุด 0 MB)");
  EXPECT_FALSE(events_.empty()) << "the body had started";
  EXPECT_FALSE(part_exists());
}

TEST_F(DownloadTest, WrongDigestLeavesTheTargetUntouched) {
  const std::string body = pattern_bytes(5000);
  server_.get("/file", FakeHttpsServer::reply(200, body));
  write_file(target_, "keep me");
  // As long as a real digest and made of hex digits, so it fails on comparison and not on its
  // form.
  const std::string wrong(64, 'a');

  const auto result = download("/file", 1'000'000, wrong);

  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), error_with_detail(app_error_new("checksum",
                                                            "ไฟล์ที่ดาวน์โหลดไม่ตรงกับต้นฉบับ "
                                                            "ลองดาวน์โหลดใหม่อีกครั้ง"),
                                              "sha256 " + sha256_hex(body) + " expected " + wrong));
  // The digest is checked before the part file replaces the target, which is why the older content
  // survives.
  EXPECT_EQ(read_file(target_), "keep me");
  EXPECT_FALSE(part_exists());
}

TEST_F(DownloadTest, BodyShorterThanDeclaredIsIncomplete) {
  // The connection ends one byte before the declared 1000. This flow calls that incomplete and
  // gives both counts; the verified download reports the same kind of cut as a network error.
  server_.get("/short", FakeHttpsServer::short_body(pattern_bytes(999), 1000));
  const auto result = download("/short", 1'000'000);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(),
            error_with_detail(app_error_new("download_incomplete", "ดาวน์โหลดยังไม่ครบ ลองใหม่อีกครั้ง"),
                              "999/1000 bytes"));
  EXPECT_FALSE(part_exists());
  EXPECT_FALSE(std::filesystem::exists(target_));
}

TEST_F(DownloadTest, CancellingMidBodyRemovesThePartFile) {
  // The server sends half the body and goes silent. The flag is set once progress shows bytes:
  // from the progress sink itself (between pieces), or from another thread while the transfer
  // waits on the silent connection.
  server_.get("/half", server_.stall(pattern_bytes(500), 1000));
  for (const bool from_other_thread : {false, true}) {
    // Created anew in each pass, because the first pass leaves its flag set.
    CancelSource source;
    std::promise<void> bytes_arrived;
    std::thread canceller;
    if (from_other_thread) {
      canceller = std::thread([&, arrived = bytes_arrived.get_future()]() mutable {
        arrived.wait();
        source.set();
      });
    }
    bool signalled = false;
    const auto result =
        download("/half", 1'000'000, std::nullopt, source.flag(), [&](const ProgressEvent& e) {
          // The first event reports 0 before any data, so a positive percentage is the sign that
          // body bytes have arrived. The signalled guard matters because a second set_value on the
          // same promise throws.
          if (e.pct > 0 && !signalled) {
            signalled = true;
            from_other_thread ? bytes_arrived.set_value() : source.set();
          }
        });
    // Joined before the assertions: a failed ASSERT returns from the test, and destroying a thread
    // that is still joinable terminates the process.
    if (canceller.joinable()) {
      canceller.join();
    }
    ASSERT_FALSE(result) << from_other_thread;
    EXPECT_EQ(result.error(), app_error_new("cancelled", "ยกเลิกงานแล้ว"));
    EXPECT_TRUE(signalled);
    EXPECT_FALSE(part_exists());
  }
}

TEST_F(DownloadTest, PlainHttpAndTooManyRedirectsAreNetworkFailures) {
  // /hop/N redirects to /hop/N-1; /hop/0 is the file.
  server_.get("/hop/(\\d+)", [](const fakes::FakeRequest& request, fakes::FakeResponse& response) {
    const int left = std::stoi(request.matches[1]);
    if (left == 0) {
      response.set_content("arrived", "text/plain");
    } else {
      response.set_redirect("/hop/" + std::to_string(left - 1));
    }
  });
  server_.get("/to-plain", FakeHttpsServer::redirect("http://cdn.example.com/hop/0"));

  // Five redirects, from /hop/5 down to /hop/0, are still followed. /hop/6 below needs a sixth and
  // fails, which puts the limit at five.
  const auto five = download("/hop/5", 1000);
  ASSERT_TRUE(five) << five.error().detail.value_or("");
  EXPECT_EQ(read_file(target_), "arrived");

  // Three ways to fail with the same code: one redirect too many, a redirect from https to http,
  // and an address that is plain http from the start.
  for (const std::string& url : {server_.url("/hop/6"), server_.url("/to-plain"),
                                 std::string("http://cdn.example.com/hop/0")}) {
    const auto progress = job_progress_new("dl-test", [](const ProgressEvent&) {});
    const ScopedTestRouting routing(server_);
    // Called directly because the fixture's helper builds its address from a path on the server,
    // while these are whole URLs. A separate target is used since target_ already exists from the
    // download above.
    const auto result =
        download_to_file(url, temp_.path() / "other.bin", 1000, std::nullopt, 1, progress, {});
    ASSERT_FALSE(result) << url;
    EXPECT_STREQ(result.error().code, "network") << url;
    EXPECT_EQ(result.error().message, "เชื่อมต่ออินเทอร์เน็ตไม่ได้ ตรวจการเชื่อมต่อแล้วลองใหม่");
    EXPECT_TRUE(result.error().detail) << url;
    EXPECT_FALSE(std::filesystem::exists(temp_.path() / "other.bin.part"));
  }
}

TEST_F(DownloadTest, SilenceIsATimeoutButASlowSteadyBodyIsNot) {
  auto settings = http::general_client_settings();
  // Shortened so that the silent case ends after about a second.
  settings.read_timeout = 1s;
  const auto client = http::Client::create(settings);
  ASSERT_TRUE(client);
  const auto progress = job_progress_new("dl-test", [](const ProgressEvent&) {});
  const ScopedTestRouting routing(server_);

  // Declares 1000 bytes and sends none, so the read timeout is what ends the wait.
  server_.get("/silent", server_.stall("", 1000));
  const auto silent = download_to_file(**client, server_.url("/silent"), target_, 10'000,
                                       std::nullopt, 1, progress, {});
  ASSERT_FALSE(silent);
  EXPECT_STREQ(silent.error().code, "timeout");
  EXPECT_EQ(silent.error().message, "การเชื่อมต่อช้าเกินไปหรือหยุดไป ลองใหม่อีกครั้ง");
  EXPECT_TRUE(silent.error().detail);
  EXPECT_FALSE(part_exists());

  // About three seconds in all, one small piece every quarter second.
  std::vector<std::string> pieces(12, std::string(64, 'x'));
  server_.get("/slow", server_.paced(pieces, 250ms, FakeHttpsServer::Framing::content_length));
  // The whole transfer takes about three times the one-second limit, yet each gap is a quarter of
  // it. It passes because the limit covers the wait for the next data and not the total time.
  const auto slow = download_to_file(**client, server_.url("/slow"), target_, 10'000, std::nullopt,
                                     1, progress, {});
  ASSERT_TRUE(slow) << slow.error().detail.value_or("");
  EXPECT_EQ(slow->bytes, 12u * 64u);
}

TEST_F(DownloadTest, RedirectsFollowedByHandStayOnTheRulesDomains) {
  // One server for two hosts: a hop to the other one is refused before it is asked for.
  FakeHttpsServer server({"cdn.example.com", "media.example.com", "elsewhere.example.net"});
  const std::string body = pattern_bytes(5000);
  server.get("/file", FakeHttpsServer::reply(200, body));
  server.get("/on", FakeHttpsServer::redirect("https://media.example.com/file", 301));
  server.get("/off", FakeHttpsServer::redirect("https://elsewhere.example.net/file"));
  server.get("/plain", FakeHttpsServer::redirect("http://media.example.com/file"));
  const ScopedTestRouting routing(server);
  // This client hands redirects back instead of following them, so the flow can test each new
  // address against the rule before it sends a request there.
  auto client = http::http_client(http::ClientProfile::general_no_redirect);
  ASSERT_TRUE(client);
  // Subdomains count as part of a listed domain, which is how both cdn.example.com and
  // media.example.com pass.
  const std::string_view domains[] = {"example.com"};
  const http::RedirectRule rule{.domains = domains,
                                .refusal = app_error_new("invalid_request", "not from here")};
  std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
  // The report callback marks the final call by adding one to the declared size. For the 5000-byte
  // file the first pair is (0, 5000) and the last is (5000, 5001), so the check on the last pair
  // also proves that the last flag was set.
  const DownloadOptions options{
      .cap_bytes = 1'000'000,
      .report = [&](std::uint64_t received, std::uint64_t declared,
                    bool last) { reports.emplace_back(received, last ? declared + 1 : declared); },
      .redirects = &rule};

  const auto followed = download_file(**client, "https://cdn.example.com/on", target_, options);
  ASSERT_TRUE(followed) << followed.error().message;
  EXPECT_EQ(read_file(target_), body);
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(reports.front(), std::make_pair(std::uint64_t{0}, std::uint64_t{5000}));
  EXPECT_EQ(reports.back(), std::make_pair(std::uint64_t{5000}, std::uint64_t{5001}));

  // /off leads to a host outside the rule. /plain leads to a permitted host but over http, which
  // is refused too. Both give the rule's own error, with the refused address as detail.
  for (const char* path : {"/off", "/plain"}) {
    const auto refused =
        download_file(**client, std::string("https://cdn.example.com") + path, target_, options);
    ASSERT_FALSE(refused) << path;
    EXPECT_EQ(refused.error().message, "not from here");
    EXPECT_EQ(refused.error().detail, std::string(path) == "/off"
                                          ? "https://elsewhere.example.net/file"
                                          : "http://media.example.com/file");
    EXPECT_FALSE(part_exists());
  }
  // Proves that the refusal came before the request: the other host would have answered on this
  // same server and left its name in the list.
  for (const auto& request : server.requests()) {
    EXPECT_NE(request.host, "elsewhere.example.net");
  }
  // The same rule when only the final address is wanted.
  EXPECT_EQ(http::resolve_final_url(**client, "https://cdn.example.com/on", rule, {}),
            "https://media.example.com/file");
  EXPECT_EQ(
      http::resolve_final_url(**client, "https://cdn.example.com/off", rule, {}).error().message,
      "not from here");
}

TEST(DownloadHelpers, HttpsHostAllowed) {
  const std::string_view domains[] = {"videos.pexels.com", "download.zorvik.app"};
  const struct {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://videos.pexels.com/a.mp4", true},
      {"https://cdn.videos.pexels.com/a.mp4", true},
      {"https://VIDEOS.Pexels.COM/a.mp4", true},
      {"https://download.zorvik.app:443/x/y.jpg?sig=1", true},
      {"http://videos.pexels.com/a.mp4", false},
      {"ftp://videos.pexels.com/a.mp4", false},
      {"https://user@videos.pexels.com/a.mp4", false},
      {"https://user:pw@videos.pexels.com/a.mp4", false},
      {"https://evilvideos.pexels.com/a.mp4", false},
      {"https://videos.pexels.com.evil.example/a.mp4", false},
      {"https://pexels.com/a.mp4", false},
      {"https://evil.example/videos.pexels.com", false},
      {"https://evil.example\\@videos.pexels.com/", false},
      {"videos.pexels.com/a.mp4", false},
      {"/relative/a.mp4", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(http::https_host_allowed(c.url, domains), c.allowed) << c.url;
  }
}

TEST(DownloadHelpers, PartPathAndTooLargeText) {
  // The suffix is added to the full name and does not replace the extension, so base.bin and
  // base.json in one folder would get different part files.
  EXPECT_EQ(part_path("/data/models/base.bin"),
            std::filesystem::path("/data/models/base.bin.part"));
  EXPECT_EQ(part_path("/data/source.json"), std::filesystem::path("/data/source.json.part"));
  // 67,108,864 bytes is printed as 67 MB, counting a megabyte as 1,000,000 bytes. The message
  // names the cap, and the detail gives the size that exceeded it.
  const AppError error = too_large_error(67'108'864, 70'000'000);
  EXPECT_STREQ(error.code, "too_large");
  EXPECT_EQ(error.message, "ไฟล์ใหญ่เกินกำหนด (สูงสุด 67 MB)");
  EXPECT_EQ(error.detail, "70000000 bytes");
}

}  // namespace
}  // namespace zorvik::core
