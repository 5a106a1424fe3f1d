// The four card-encode commands end to end through `zorvik-testhost`: JSON calls, raw pushes with
// their headers, and a raw body past the limit refused before it is read.
#include "fakes/loopback_http.hpp"
#include "fakes/testhost_process.hpp"
#include "matte/matte_test_support.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace zorvik::cards {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Each test talks to a host process of its own, so sessions and files do not carry over from one
// test to the next.
class CardsHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto host = fakes::TestHostProcess::start({.program = ZORVIK_TESTHOST_PATH,
                                               .temp_prefix = "cards-host",
                                               .prepare = [](const fs::path& data) {
                                                 fs::create_directories(data / "projects" / "p1");
                                               }});
    // A fatal failure in SetUp keeps the test body from running, so the tests can use `host_`
    // without checking it.
    ASSERT_TRUE(host) << host.error();
    host_ = std::move(*host);
    // `canonical` fails on a missing folder and relies on the one that `prepare` made. The tests
    // compare the paths in the replies with this form.
    project_ = fs::canonical(host_->data_dir() / "projects" / "p1");
  }

  // Posts a body to the push command and gives back the parsed reply. If no reply comes, the test
  // is marked as failed and null is returned, which equals neither an `ok` nor a `refused` value.
  json push(const std::string& body, std::vector<std::pair<std::string, std::string>> headers,
            const std::string& type = "application/octet-stream") {
    const auto reply = fakes::loopback_post(host_->port(), "/invoke/cards_encode_push", body, type,
                                            std::chrono::seconds(60), headers);
    if (!reply) {
      ADD_FAILURE() << "no reply";
      return nullptr;
    }
    return json::parse(reply->body);
  }

  // The two reply shapes of the host: `ok` true with a value, or `ok` false with the error text.
  static json ok(json value) { return {{"ok", true}, {"value", std::move(value)}}; }
  static json refused(const std::string& text) { return {{"ok", false}, {"error", text}}; }

  std::unique_ptr<fakes::TestHostProcess> host_;
  fs::path project_;
};

TEST_F(CardsHostTest, ASessionFromBeginToFinish) {
  // The ordered call keeps the reply's keys in the order they were sent, which the check for
  // "session" as the first key needs.
  const auto begun = host_->invoke_ordered("cards_encode_begin", {{"projectDir", project_.string()},
                                                                  {"relPath", "cards/t.mov"},
                                                                  {"width", 16},
                                                                  {"height", 16},
                                                                  {"fps", 30},
                                                                  {"frames", 5},
                                                                  {"alpha", true}});
  ASSERT_EQ(begun["ok"], true) << begun.dump();
  const auto& start = begun["value"];
  ASSERT_EQ(start.size(), 3u);
  EXPECT_EQ(start.begin().key(), "session");
  EXPECT_EQ(start["path"], (project_ / "cards" / "t.mov").string());
  EXPECT_EQ(start["cached"], false);
  const std::string session = start["session"];

  // One frame is 16 * 16 * 4 = 1024 bytes, so the 2048 bytes of the first push count as two.
  const std::string frame(16 * 16 * 4, '\x7f');
  EXPECT_EQ(push(frame + frame, {{"x-card-session", session}}), ok(2));
  // The repeat count comes as header text, and a leading plus sign is accepted: 2 + 3 = 5, the
  // full card.
  EXPECT_EQ(push("", {{"x-card-session", session}, {"x-card-repeat", "+3"}}), ok(5));
  // The content type decides whether a body is raw. The card is already full here, yet the answer
  // is about the body and not about too many frames.
  EXPECT_EQ(push("{}", {{"x-card-session", session}}, "application/json"),
            refused("ต้องส่งภาพเป็นข้อมูลดิบ (raw body)"));
  EXPECT_EQ(push(frame, {}), refused("ไม่ได้ระบุงานสร้างการ์ด"));
  EXPECT_EQ(push(frame, {{"x-card-session", "card-nobody"}}),
            refused("ไม่พบงานสร้างการ์ดนี้ (อาจถูกยกเลิกแล้ว)"));

  const auto done = host_->invoke_ordered("cards_encode_finish", {{"session", session}});
  ASSERT_EQ(done["ok"], true) << done.dump();
  const fs::path out = project_ / "cards" / "t.mov";
  // Comparing the dumped texts also checks the order of the keys, which plain JSON objects would
  // not show.
  EXPECT_EQ(
      done["value"].dump(),
      nlohmann::ordered_json({{"path", out.string()}, {"frames", 5}, {"size", fs::file_size(out)}})
          .dump());
  const auto streams = matte::testing::probe_streams(out);
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_TRUE(streams[0].pix_fmt.starts_with("yuva444p")) << streams[0].pix_fmt;
  EXPECT_EQ(streams[0].frames, 5u);

  // Cancelling a session that is already finished is no error for the command, which answers with
  // null.
  EXPECT_EQ(host_->invoke("cards_encode_cancel", {{"session", session}}), ok(nullptr));
  EXPECT_EQ(host_->invoke("cards_encode_finish", {{"session", session}}),
            refused("ไม่พบงานสร้างการ์ดนี้"));
  // A null `force` counts as not given, so the finished file is answered from the disk, with a
  // null session.
  const auto cached = host_->invoke("cards_encode_begin", {{"projectDir", project_.string()},
                                                           {"relPath", "cards/t.mov"},
                                                           {"width", 16},
                                                           {"height", 16},
                                                           {"fps", 30},
                                                           {"frames", 5},
                                                           {"alpha", true},
                                                           {"force", nullptr}});
  EXPECT_EQ(cached, ok({{"session", nullptr}, {"path", out.string()}, {"cached", true}}));
}

// A raw body that says it is longer than 64 MiB is refused as soon as its headers are read: the
// few bytes sent after them are all the host ever gets.
TEST_F(CardsHostTest, AnOversizedRawBodyIsRefusedBeforeItIsRead) {
  // A plain socket lets the request announce a length that it does not send.
  const int socket_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(socket_fd, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(host_->port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // 67108865 is 64 * 1024 * 1024 + 1, one byte past the limit, while only the 11 bytes of "some
  // frames" follow. A host that waited for the whole body would not answer.
  const std::string request =
      "POST /invoke/cards_encode_push HTTP/1.1\r\nHost: 127.0.0.1\r\n"
      "Content-Type: application/octet-stream\r\nx-card-session: card-1\r\n"
      "Content-Length: 67108865\r\n\r\nsome frames";
  // With MSG_NOSIGNAL a connection closed by the host shows up as a failed send instead of a
  // SIGPIPE that would end the test program.
  ASSERT_EQ(::send(socket_fd, request.data(), request.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(request.size()));
  std::string answer;
  char buffer[4096];
  // Reads until the host closes the connection or an error comes, so the answer may arrive in
  // several pieces.
  for (ssize_t got; (got = ::recv(socket_fd, buffer, sizeof buffer, 0)) > 0;) {
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(socket_fd);
  // The blank line ends the headers, and the JSON starts 4 bytes after the position found.
  const auto body = answer.find("\r\n\r\n");
  ASSERT_NE(body, std::string::npos) << answer;
  EXPECT_EQ(json::parse(answer.substr(body + 4)), refused("ข้อมูลภาพที่ส่งมาครั้งเดียวใหญ่เกิน 64 MB"));

  // A body at the limit itself is read, and goes on to the command's own checks.
  EXPECT_EQ(push(std::string(67'108'864, '\0'), {{"x-card-session", "card-1"}}),
            refused("ไม่พบงานสร้างการ์ดนี้ (อาจถูกยกเลิกแล้ว)"));
}

}  // namespace
}  // namespace zorvik::cards
