// The loopback server helper over real sockets: where it listens, what its handlers see and
// send, and that it is gone with its owner.
#include "core/loopback_server.hpp"

#include "core/http.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace zorvik::core {
namespace {

using namespace std::chrono_literals;

// True when a TCP connection to `address`:`port` is accepted.
bool accepts(const char* address, std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(port);
  ::inet_pton(AF_INET, address, &target.sin_addr);
  const bool connected =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0;
  ::close(fd);
  return connected;
}

std::shared_ptr<const http::Client> plain_http_client() {
  http::ClientSettings settings;
  settings.protocols = "http";
  settings.redirect_protocols = "http";
  settings.connect_timeout = 10s;
  settings.total_timeout = 30s;
  return *http::Client::create(settings);
}

TEST(LoopbackServer, ServesOnlyOnLoopbackAndIsGoneWithItsOwner) {
  std::mutex mutex;
  std::vector<LoopbackRequest> seen;
  auto server = LoopbackServer::start(
      {{http::Method::get, [&](const LoopbackRequest& request, LoopbackResponse& response) {
          {
            std::lock_guard lock(mutex);
            seen.push_back(request);
          }
          response.set_header("X-Seen", request.path);
          response.set_content("hello " + request.header("x-name"), "text/plain");
        }}});
  ASSERT_TRUE(server) << server.error();
  const std::uint16_t port = (*server)->port();
  ASSERT_NE(port, 0);
  EXPECT_EQ((*server)->origin(), "http://127.0.0.1:" + std::to_string(port));

  const auto client = plain_http_client();
  const auto reply = client->send(
      {.url = (*server)->origin() + "/a%20b/c?q=1&q=2", .headers = {{"X-Name", "ครู"}}});
  ASSERT_TRUE(reply) << reply.error().text;
  EXPECT_EQ(reply->head.status, 200);
  EXPECT_EQ(reply->body, "hello ครู");
  EXPECT_EQ(reply->head.header("x-seen"), "/a b/c");
  {
    std::lock_guard lock(mutex);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].params,
              (std::vector<std::pair<std::string, std::string>>{{"q", "1"}, {"q", "2"}}));
    EXPECT_EQ(seen[0].header_count("x-name"), 1u);
    EXPECT_EQ(seen[0].target, "/a%20b/c?q=1&q=2");
  }
  // A method without a route is refused without reaching a handler.
  const auto posted = client->send({.method = http::Method::post,
                                    .url = (*server)->origin() + "/a",
                                    .body = http::RawBody{"{}", "application/json"}});
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->head.status, 404);

  // Another loopback address of this machine finds nothing listening.
  EXPECT_TRUE(accepts("127.0.0.1", port));
  EXPECT_FALSE(accepts("127.0.0.2", port));
  server->reset();
  EXPECT_FALSE(accepts("127.0.0.1", port));
}

TEST(LoopbackServer, AServerDroppedRightAfterItsStartLetsGo) {
  // Before its listen loop runs, the library's stop did nothing and the drop waited for good.
  for (int i = 0; i < 200; ++i) {
    auto server = LoopbackServer::start({});
    ASSERT_TRUE(server) << server.error();
  }
}

TEST(LoopbackServer, BodiesGoOutPieceByPieceAndTheHandlerReadsRangesItself) {
  std::atomic<int> released = 0;
  std::mutex mutex;
  std::vector<std::string> ranges;
  const std::string content = "0123456789";
  auto server = LoopbackServer::start(
      {{http::Method::get, [&](const LoopbackRequest& request, LoopbackResponse& response) {
          {
            std::lock_guard lock(mutex);
            ranges.push_back(request.header("Range"));
          }
          response.set_content_provider(
              content.size(), "text/plain",
              [&](std::uint64_t offset, std::size_t wanted, const LoopbackWrite& write) {
                const std::size_t left = content.size() - static_cast<std::size_t>(offset);
                return write(std::string_view(content).substr(
                    offset, std::min<std::size_t>({wanted, left, 3})));
              },
              [&] { ++released; });
        }}});
  ASSERT_TRUE(server) << server.error();
  const auto client = plain_http_client();

  // The library would cut the body to the Range it read, or refuse one it cannot read; here
  // the handler decides both, so the whole body goes out and the handler saw each header.
  for (const char* range : {"bytes=2-4", "bytes=x-y"}) {
    const auto reply =
        client->send({.url = (*server)->origin() + "/file", .headers = {{"Range", range}}});
    ASSERT_TRUE(reply) << range << ": " << reply.error().text;
    EXPECT_EQ(reply->head.status, 200) << range;
    EXPECT_EQ(reply->body, content) << range;
  }
  server->reset();
  EXPECT_EQ(ranges, (std::vector<std::string>{"bytes=2-4", "bytes=x-y"}));
  EXPECT_EQ(released, 2) << "once per reply";
}

TEST(LoopbackServer, ABodyThatNeverReachesAConnectionIsStillReleased) {
  int released = 0;
  const auto reader = [](std::uint64_t, std::size_t, const LoopbackWrite&) { return false; };
  {
    LoopbackResponse response;
    response.set_content_provider(1, "text/plain", reader, [&] { ++released; });
    response.set_content_provider(2, "text/plain", reader, [&] { ++released; });
    EXPECT_EQ(released, 1) << "the replaced body";
  }
  EXPECT_EQ(released, 2);
}

}  // namespace
}  // namespace zorvik::core
