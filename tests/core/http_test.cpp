/*
 * Runs the HTTP client against a local HTTPS fake that records what it receives. Test routing
 * leads the public host names to that fake, so requests keep their real URLs. The tests compare
 * both ends: the recorded request on the server's side, and the reply or the kind of transport
 * error on the client's. Routing is shared beyond a single client, so tests that set it by hand
 * also clear it.
 */
#include "core/http.hpp"

#include "core/http_test_routing.hpp"

#include "core/scoped_temp_folder.hpp"
#include "fakes/fake_https_server.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <thread>

namespace zorvik::core::http {
namespace {

using fakes::FakeHttpsServer;
using fakes::ScopedTestRouting;
using namespace std::chrono_literals;

// The fake answers for both host names, which lets a test check the host a request was meant for.
// server_ has to come before routing_, which is built from it.
class HttpClientTest : public ::testing::Test {
 protected:
  std::shared_ptr<const Client> client() {
    auto shared = http_client();
    EXPECT_TRUE(shared);
    return *shared;
  }

  FakeHttpsServer server_{{"api.example.com", "uploads.example.com"}};
  ScopedTestRouting routing_{server_};
};

// Sends one request for each kind of body, and one without a body, then reads back what the fake
// recorded.
TEST_F(HttpClientTest, SendsMethodsHeadersAndBodiesAsGiven) {
  server_.on("POST", "/v1/.*", FakeHttpsServer::reply(201, "{}", "application/json"));
  server_.on("PUT", "/put", FakeHttpsServer::reply(200, ""));
  server_.on("DELETE", "/item/7", FakeHttpsServer::reply(204, ""));

  const zorvik::testing::ScopedTempFolder temp;
  const std::filesystem::path& folder = temp.path();
  std::ofstream(folder / "clip.wav", std::ios::binary) << "RIFF-audio-bytes";

  const Request requests[] = {
      {.method = Method::post,
       .url = server_.url("/v1/messages?beta=true"),
       .headers = {{"x-api-key", "k-123"}, {"anthropic-version", "2023-06-01"}},
       .body = RawBody{R"({"model":"m"})", "application/json"}},
      {.method = Method::post,
       .url = server_.url("/v1/token"),
       .body = FormBody{{{"grant_type", "refresh_token"}, {"code", "a b&c"}}}},
      {.method = Method::post,
       .url = server_.url("/v1/audio"),
       .body = MultipartBody{{{.name = "model", .data = "whisper-1"},
                              {.name = "file",
                               .file = folder / "clip.wav",
                               .filename = "speech.wav",
                               .content_type = "audio/wav"}}}},
      {.method = Method::put,
       .url = "https://uploads.example.com/put",
       .body = FileBody{folder / "clip.wav", "video/mp4"}},
      {.method = Method::delete_, .url = server_.url("/item/7")},
  };
  for (const auto& request : requests) {
    const auto response = client()->send(request);
    ASSERT_TRUE(response) << request.url << ": " << response.error().text;
  }

  const auto seen = server_.requests();
  // The requests went out one after another, so seen[i] belongs to requests[i]. The checks below
  // rely on that and on the count.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].path, "/v1/messages");
  EXPECT_EQ(seen[0].query, "beta=true");
  EXPECT_EQ(seen[0].header("X-Api-Key"), "k-123");
  EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
  EXPECT_EQ(seen[0].header("User-Agent"), "Zorvik/" ZORVIK_VERSION " (+" ZORVIK_WEB_ADDRESS ")");
  // With "Expect: 100-continue" a client may hold the body back until the server agrees, which
  // costs a wait, so no such value may be sent.
  EXPECT_EQ(seen[0].header("Expect"), "");
  EXPECT_EQ(seen[0].body, R"({"model":"m"})");

  EXPECT_EQ(seen[1].header("Content-Type"), "application/x-www-form-urlencoded");
  // The space becomes %20, not a plus sign, and the ampersand becomes %26. Left as it is, the
  // ampersand would end the value at "a b" and start another field.
  EXPECT_EQ(seen[1].body, "grant_type=refresh_token&code=a%20b%26c");

  ASSERT_EQ(seen[2].files.count("file"), 1u);
  const auto& file = seen[2].files.find("file")->second;
  EXPECT_EQ(file.filename, "speech.wav");
  EXPECT_EQ(file.content_type, "audio/wav");
  EXPECT_EQ(file.content, "RIFF-audio-bytes");
  // The plain text part is found in the same map as the file, under its part name.
  EXPECT_EQ(seen[2].files.find("model")->second.content, "whisper-1");

  EXPECT_EQ(seen[3].method, "PUT");
  EXPECT_EQ(seen[3].host, "uploads.example.com");
  EXPECT_EQ(seen[3].header("Content-Type"), "video/mp4");
  EXPECT_EQ(seen[3].body, "RIFF-audio-bytes");

  EXPECT_EQ(seen[4].method, "DELETE");
  EXPECT_EQ(seen[4].body, "");
}

TEST_F(HttpClientTest, ReportsTheReplyStatusHeadersAndBody) {
  server_.get("/info", [](const fakes::FakeRequest&, fakes::FakeResponse& response) {
    response.status = 429;
    response.set_header("Retry-After", "7");
    response.set_content("slow down", "text/plain");
  });
  const auto response = client()->send({.url = server_.url("/info")});
  ASSERT_TRUE(response);
  EXPECT_EQ(response->head.status, 429);
  EXPECT_EQ(response->head.header("retry-after"), "7");
  // A missing header gives no value at all, which differs from a header that is present but empty.
  EXPECT_EQ(response->head.header("X-Missing"), std::nullopt);
  EXPECT_EQ(response->head.content_length, 9u);
  EXPECT_EQ(response->head.effective_url, server_.url("/info"));
  EXPECT_EQ(response->body, "slow down");
}

// The head callback runs once, before the body pieces, and either callback can end the transfer by
// returning false.
TEST_F(HttpClientTest, StreamsPiecesInOrderAndStopsWhenAsked) {
  const std::vector<std::string> events = {"data: {\"a\":1}\n\n", "data: {\"b\":2}\n\n",
                                           "data: [DONE]\n\n"};
  server_.post("/v1/stream", server_.paced(events, 0ms));

  std::string received;
  int heads = 0;
  const auto whole = client()->stream(
      {.method = Method::post, .url = server_.url("/v1/stream")},
      [&](const ResponseHead& head) {
        ++heads;
        return head.status == 200;
      },
      [&](std::string_view piece) {
        // Pieces are appended because their borders need not match the events. Only the joined
        // text is compared.
        received.append(piece);
        return true;
      });
  ASSERT_TRUE(whole) << whole.error().text;
  EXPECT_EQ(heads, 1);
  EXPECT_EQ(received, events[0] + events[1] + events[2]);
  // The paced reply does not announce its length, so there is none to report.
  EXPECT_EQ(whole->content_length, std::nullopt);

  server_.post("/v1/endless", server_.stall(events[0]));
  // The head callback may be null. Refusing the first piece ends the call as stopped, not as a
  // success, even though the server would keep the connection waiting.
  const auto stopped = client()->stream({.method = Method::post, .url = server_.url("/v1/endless")},
                                        nullptr, [](std::string_view) { return false; });
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().kind, TransportError::Kind::stopped);
}

TEST_F(HttpClientTest, CancelAnswersAtOnceWhileTheServerIsSilent) {
  server_.get("/wait", server_.silent());

  CancelSource before;
  // The flag is set before the call, so the request must not even reach the server, as the empty
  // request list shows.
  before.set();
  const auto early = client()->send({.url = server_.url("/wait"), .cancel = before.flag()});
  ASSERT_FALSE(early);
  EXPECT_EQ(early.error().kind, TransportError::Kind::cancelled);
  EXPECT_TRUE(server_.requests().empty());

  // Cancel once the server has the request; the client is then waiting on the connection.
  CancelSource source;
  std::promise<void> arrived;
  // Takes the place of the silent handler for /wait. It signals that the request has arrived and
  // then holds the reply back, so the cancel always meets a call in progress. A 503 in the result
  // would mean that the cancel had not ended the call.
  server_.get("/wait", [&](const fakes::FakeRequest&, fakes::FakeResponse& response) {
    arrived.set_value();
    server_.hold();
    response.status = 503;
  });
  // send blocks this thread, so the flag has to be set from another one.
  std::thread canceller([&] {
    arrived.get_future().wait();
    source.set();
  });
  const auto during = client()->send({.url = server_.url("/wait"), .cancel = source.flag()});
  // Joined before the assertion, because ASSERT returns from the test on failure and destroying a
  // thread that is still joinable ends the process.
  canceller.join();
  ASSERT_FALSE(during);
  EXPECT_EQ(during.error().kind, TransportError::Kind::cancelled);
}

TEST_F(HttpClientTest, ProviderClientHasItsOwnAgentAndAPerRequestOverallLimit) {
  server_.get("/v1/models", FakeHttpsServer::reply(200, "[]", "application/json"));
  server_.get("/v1/hang", server_.silent());
  auto provider = provider_http_client();
  ASSERT_TRUE(provider);

  ASSERT_TRUE((*provider)->send({.url = server_.url("/v1/models")}));
  EXPECT_EQ(server_.requests().back().header("User-Agent"), "Zorvik/" ZORVIK_VERSION);
  EXPECT_EQ((*provider)->settings().total_timeout, 60s);

  // The limit on the request takes the place of the client's 60 seconds.
  const auto hung = (*provider)->send({.url = server_.url("/v1/hang"), .total_timeout = 1s});
  ASSERT_FALSE(hung);
  EXPECT_EQ(hung.error().kind, TransportError::Kind::timeout);
  EXPECT_EQ(http_error_to_app(hung.error()),
            error_with_detail(app_error_new("timeout", "การเชื่อมต่อช้าเกินไปหรือหยุดไป ลองใหม่อีกครั้ง"),
                              hung.error().text));
}

TEST(HttpErrors, TransportFailuresMapToTimeoutOrNetwork) {
  const AppError timeout =
      http_error_to_app({TransportError::Kind::timeout, "Operation timed out"});
  EXPECT_STREQ(timeout.code, "timeout");
  EXPECT_EQ(timeout.detail, "Operation timed out");
  // A body that breaks off counts as a network failure, the same as a connection that never came
  // about.
  for (const auto kind : {TransportError::Kind::failed, TransportError::Kind::partial_body}) {
    const AppError network = http_error_to_app({kind, "Could not resolve host"});
    EXPECT_STREQ(network.code, "network");
    EXPECT_EQ(network.message, "เชื่อมต่ออินเทอร์เน็ตไม่ได้ ตรวจการเชื่อมต่อแล้วลองใหม่");
    EXPECT_EQ(network.detail, "Could not resolve host");
  }
}

TEST(HttpErrors, ConnectionRefusedIsANetworkFailure) {
  // A route to a loopback port that nothing listens on: bind a fake, note its port, drop it.
  std::vector<std::string> routes;
  std::filesystem::path ca;
  {
    // The routes and the certificate path are copied out before the block ends. The fake is then
    // destroyed, and its port no longer has a listener when the request is sent.
    FakeHttpsServer gone({"gone.example.com"});
    routes = gone.routes();
    ca = gone.ca_file();
  }
  core::http::testing::set_test_routing(routes, ca.string());
  const auto result = (*http_client())->send({.url = "https://gone.example.com/"});
  // Cleared before the assertion, which could return early and leave the dead route in place for
  // later tests.
  core::http::testing::clear_test_routing();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, TransportError::Kind::failed);
  EXPECT_STREQ(http_error_to_app(result.error()).code, "network");
}

TEST(HttpPins, APinnedHostIsReachedAtItsAddressesAlone) {
  // The name resolves nowhere; only the pin leads it to the fake (trusted, routed nowhere).
  FakeHttpsServer server({"pinned.example"});
  server.get("/", FakeHttpsServer::reply(200, "pinned"));
  core::http::testing::set_test_routing({}, server.ca_file().string());
  // The fake does not listen on the standard HTTPS port, so the URL and the pin both have to name
  // its port.
  const auto port = static_cast<std::uint16_t>(server.port());
  const std::string url = "https://pinned.example:" + std::to_string(port) + "/";
  const auto client = fresh_client(ClientProfile::guarded_web_hop);
  ASSERT_TRUE(client);

  Request pinned{.url = url};
  pinned.pinned = PinnedHost{"pinned.example", port, {"127.0.0.1"}};
  const auto reached = (*client)->send(pinned);
  ASSERT_TRUE(reached) << reached.error().text;
  EXPECT_EQ(reached->body, "pinned");

  // The host and port are the same, but the fake is not at this address. The client must fail
  // instead of looking for the host elsewhere.
  Request elsewhere{.url = url};
  elsewhere.pinned = PinnedHost{"pinned.example", port, {"127.0.0.2"}};
  // The refused cases each get a new client, so a connection left open by the successful request
  // cannot be used again and hide a failure.
  EXPECT_FALSE((*fresh_client(ClientProfile::guarded_web_hop))->send(elsewhere));
  Request empty{.url = url};
  empty.pinned = PinnedHost{"pinned.example", port, {}};
  // An empty address list leaves the client nowhere to connect, so it has to fail.
  EXPECT_FALSE((*fresh_client(ClientProfile::guarded_web_hop))->send(empty));
  EXPECT_FALSE((*fresh_client(ClientProfile::guarded_web_hop))->send({.url = url}));
  core::http::testing::clear_test_routing();
  // Of the four attempts, only the one pinned to the right address reached the server.
  EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
}  // namespace zorvik::core::http
