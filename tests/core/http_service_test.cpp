// The service wrapper against the fakes: what goes out, how much of each reply comes back under
// each caller's limits, and how far a failed exchange got.
#include "core/http_service.hpp"

#include "core/http_test_routing.hpp"
#include "fakes/fake_https_server.hpp"
#include "fakes/fake_stt_server.hpp"
#include "fakes/providers/fake_anthropic.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace zorvik::core::http {
namespace {

using fakes::FakeAnthropic;
using fakes::FakeHttpsServer;
using fakes::ScopedTestRouting;
using nlohmann::json;
using namespace std::chrono_literals;

// The character takes three bytes, so a byte limit can fall inside one. 5461 characters are 16383
// bytes and 5462 are 16386, on either side of the 16384 bytes kept of an error body.
std::string thai_text(std::size_t characters) {
  std::string text;
  for (std::size_t i = 0; i < characters; ++i) {
    text += "ก";  // three bytes
  }
  return text;
}

// Returns the shared pointer rather than a reference because service_open takes the pointer
// itself, while service_send is given the client it points to.
std::shared_ptr<const Client> client_of(ClientProfile profile) {
  auto client = profile_client(profile);
  EXPECT_TRUE(client) << client.error();
  return *client;
}

ServiceRequest get(std::string url) {
  ServiceRequest request;
  request.method = Method::get;
  request.url = std::move(url);
  return request;
}

// Reads an opened body to its end.
std::expected<std::string, TransportError> read_all(ServiceBody& body) {
  std::string text;
  for (;;) {
    // There are three outcomes: an error, a chunk of bytes, or a success without a value, which
    // marks the end of the body. An error drops the text gathered so far, so a caller never takes
    // a broken body for a whole one.
    auto chunk = body.next_chunk();
    if (!chunk) {
      return std::unexpected(chunk.error());
    }
    if (!*chunk) {
      return text;
    }
    text += **chunk;
  }
}

// Pins the settings of each listed profile, so a changed limit shows up here. The protocols for
// the first request and for redirects are separate: provider, api_no_redirect and upload may start
// on plain http but list only https for redirects, while reachability_probe is the other way
// round.
TEST(ClientProfiles, EachKeepsItsLimitsAndEveryAgentCarriesTheProjectVersion) {
  const std::string plain = "Zorvik/" ZORVIK_VERSION;
  const std::string general = plain + " (+" ZORVIK_WEB_ADDRESS ")";
  const struct {
    ClientProfile profile;
    std::string user_agent;
    std::chrono::milliseconds connect;
    std::chrono::seconds read;
    std::chrono::milliseconds total;
    long redirects;
    std::string protocols;
    std::string redirect_protocols;
  } cases[] = {
      {ClientProfile::general, general, 15s, 60s, 0ms, 5, "https", "https"},
      {ClientProfile::general_no_redirect, general, 15s, 60s, 0ms, 0, "https", "https"},
      {ClientProfile::provider, plain, 10s, 0s, 60s, 0, "http,https", "https"},
      {ClientProfile::api_no_redirect, plain, 10s, 0s, 0ms, 0, "http,https", "https"},
      {ClientProfile::verified_download, plain, 20s, 60s, 0ms, 10, "https", "https"},
      {ClientProfile::upload, plain, 15s, 0s, 0ms, 0, "http,https", "https"},
      {ClientProfile::reachability_probe, general, 5s, 0s, 8s, 10, "https", "http,https"},
      {ClientProfile::error_collector, plain, 10s, 0s, 20s, 0, "https", "https"},
      {ClientProfile::analytics_delivery, plain, 8s, 0s, 15s, 0, "https", "https"},
  };
  for (const auto& c : cases) {
    const ClientSettings settings = client_settings(c.profile);
    const auto id = static_cast<int>(c.profile);
    EXPECT_EQ(settings.user_agent, c.user_agent) << id;
    EXPECT_EQ(settings.connect_timeout, c.connect) << id;
    EXPECT_EQ(settings.read_timeout, c.read) << id;
    EXPECT_EQ(settings.total_timeout, c.total) << id;
    EXPECT_EQ(settings.max_redirects, c.redirects) << id;
    EXPECT_EQ(settings.protocols, c.protocols) << id;
    EXPECT_EQ(settings.redirect_protocols, c.redirect_protocols) << id;
    const auto client = profile_client(c.profile);
    ASSERT_TRUE(client) << client.error();
    // This compares the pointers, so a second client with equal settings would fail the check.
    EXPECT_EQ(*client, *profile_client(c.profile)) << "built once per process";
  }
}

// The order of the members matters: routing_ is built from server_, so the server must come first.
// They are destroyed in reverse, which drops the routing while the server still exists.
class ServiceTest : public ::testing::Test {
 protected:
  FakeHttpsServer server_{{"api.service.test"}};
  ScopedTestRouting routing_{server_};
};

TEST_F(ServiceTest, AJsonRequestGoesOutAsCompactJsonWithItsHeadersAndTheProfilesAgent) {
  server_.post("/v1/echo", FakeHttpsServer::reply(201, R"({"ok":true})", "application/json"));
  auto request =
      json_request(server_.url("/v1/echo?x=1"), json{{"zeta", 1}, {"alpha", {{"a", "ไทย"}}}});
  request.headers.push_back({"x-api-key", "k-1"});
  EXPECT_EQ(request.timeout, 60s);

  const auto reply = service_send(*client_of(ClientProfile::provider), request);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->head.status, 201);
  EXPECT_EQ(reply->body, R"({"ok":true})");
  const auto seen = server_.requests().at(0);
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.query, "x=1");
  EXPECT_EQ(seen.body, R"({"alpha":{"a":"ไทย"},"zeta":1})");
  EXPECT_EQ(seen.header("Content-Type"), "application/json");
  EXPECT_EQ(seen.header("x-api-key"), "k-1");
  EXPECT_EQ(seen.header("User-Agent"), "Zorvik/" ZORVIK_VERSION);

  // An upload goes out as it is, in place of the JSON body.
  request.upload = RawBody{R"({"zeta":1,"alpha":2})", std::string()};
  ASSERT_TRUE(service_send(*client_of(ClientProfile::provider), request));
  // Here zeta stays ahead of alpha, which shows that the raw text was not parsed and written
  // again. The request still holds its JSON body, so the upload has to win over it.
  EXPECT_EQ(server_.requests().at(1).body, R"({"zeta":1,"alpha":2})");
}

// The same replies are fetched under different limits. An HTTP error status is still a successful
// call that carries a reply; the call itself fails only when the body kept is larger than the cap.
TEST_F(ServiceTest, EachCallerGetsTheStatusUnjudgedWithTheBodyItsLimitsKeep) {
  const std::string ascii(20000, 'x');
  server_.get("/ok", FakeHttpsServer::reply(200, ascii));
  server_.get("/thai-error", FakeHttpsServer::reply(400, thai_text(5462)));  // 16386 bytes
  server_.get("/bad-bytes", FakeHttpsServer::reply(500, "no\xFF"));
  server_.get("/long-error", [](const fakes::FakeRequest&, fakes::FakeResponse& response) {
    response.status = 429;
    response.set_header("X-RateLimit-Remaining", "0");
    response.set_content(std::string(100000, 'e'), "text/plain");
  });
  server_.get("/moved", FakeHttpsServer::redirect("https://elsewhere.example/"));

  // The model providers' limits: error bodies cut to a character boundary, text cleaned.
  const ReplyLimits provider;
  // The Rorov client's and the cloud transcription's: every body as it came, up to one cap.
  const ReplyLimits raw{
      .max_body_bytes = 20000, .error_body_bytes = std::nullopt, .clean_utf8 = false};
  // One byte below the 20000 of /ok, so that body just fails to fit. The limit on error bodies
  // stays at its default.
  const ReplyLimits tight{.max_body_bytes = 19999};
  // The default limit of 16384 bytes falls one byte into the 5462nd Thai character, so that byte
  // is dropped and 5461 characters remain. With clean_utf8 on, the lone \xFF becomes the
  // three-byte replacement character; with it off, the byte passes through. The 100000 bytes of
  // /long-error are cut to 16384 first, which is why they pass under a cap of 19999.
  const struct {
    const char* path;
    const ReplyLimits* limits;
    int status;
    std::string body;
  } cases[] = {
      {"/ok", &provider, 200, ascii},
      {"/ok", &raw, 200, ascii},
      {"/thai-error", &provider, 400, thai_text(5461)},
      {"/thai-error", &raw, 400, thai_text(5462)},
      {"/bad-bytes", &provider, 500, "no\xEF\xBF\xBD"},
      {"/bad-bytes", &raw, 500, "no\xFF"},
      // Only what is kept of an error counts against the cap.
      {"/long-error", &tight, 429, std::string(16384, 'e')},
  };
  const auto client = client_of(ClientProfile::provider);
  for (const auto& c : cases) {
    const auto reply = service_send(*client, get(server_.url(c.path)), {}, *c.limits);
    ASSERT_TRUE(reply) << c.path;
    EXPECT_EQ(reply->head.status, c.status) << c.path;
    EXPECT_EQ(reply->body, c.body) << c.path;
  }

  // The head is the one the reply came with, though its long body was cut short.
  EXPECT_EQ(
      service_send(*client, get(server_.url("/long-error")))->head.header("x-ratelimit-remaining"),
      "0");
  // A kept body past the cap fails: a success always, an error when it is kept whole.
  const std::pair<const char*, const ReplyLimits*> over_cap[] = {{"/ok", &tight},
                                                                 {"/long-error", &raw}};
  // /ok has 20000 bytes against a cap of 19999. /long-error passed under the tight limits above
  // because it was cut, but here it is kept whole, and 100000 bytes do not fit in 20000.
  for (const auto& [path, limits] : over_cap) {
    const auto over = service_send(*client, get(server_.url(path)), {}, *limits);
    ASSERT_FALSE(over) << path;
    EXPECT_EQ(over.error().kind, ServiceError::Kind::too_large) << path;
  }

  // A redirect on the no-redirect profile is its own reply; the provider profile would follow.
  const auto moved =
      service_send(*client_of(ClientProfile::api_no_redirect), get(server_.url("/moved")));
  // The profile allows no redirects, so the 302 comes back with its Location and the other host is
  // not contacted.
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->head.status, 302);
  EXPECT_EQ(moved->head.header("Location"), "https://elsewhere.example/");
}

// Tells apart failures before and after the first body bytes through body_started, and checks that
// calls stopped on the client's side leave no trace at the server.
TEST_F(ServiceTest, AFailureSaysHowFarTheExchangeGot) {
  server_.get("/silent", server_.silent());
  server_.get("/short", FakeHttpsServer::short_body("{\"a\":", 100));
  const auto client = client_of(ClientProfile::provider);

  auto slow = get(server_.url("/silent"));
  // Replaces the 60 second default for this one request, so the silent handler holds the test up
  // only briefly.
  slow.timeout = 300ms;
  const auto timed_out = service_send(*client, slow);
  ASSERT_FALSE(timed_out);
  EXPECT_EQ(timed_out.error().kind, ServiceError::Kind::transport);
  EXPECT_EQ(timed_out.error().transport.kind, TransportError::Kind::timeout);
  EXPECT_FALSE(timed_out.error().body_started);

  const auto cut = service_send(*client, get(server_.url("/short")));
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().transport.kind, TransportError::Kind::partial_body);
  // Part of the body had come when the reply broke off, so this is true, unlike for the timeout
  // above, where the server had sent nothing.
  EXPECT_TRUE(cut.error().body_started);

  // The flag is already set when the calls begin. Sending and opening must both report the
  // cancellation instead of starting an exchange, which the request count at the end confirms.
  CancelSource cancelled;
  cancelled.set();
  EXPECT_EQ(
      service_send(*client, get(server_.url("/short")), cancelled.flag()).error().transport.kind,
      TransportError::Kind::cancelled);
  EXPECT_EQ(
      service_open(client, get(server_.url("/short")), cancelled.flag()).error().transport.kind,
      TransportError::Kind::cancelled);

  // A body that cannot be written as JSON never leaves.
  const auto unsendable =
      service_send(*client, json_request(server_.url("/v1/echo"), json{{"text", "\xFF"}}));
  // The json value accepts the invalid byte when it is built; the trouble appears only when it has
  // to be written out as text. The reason is carried in transport.text although no transfer took
  // place.
  ASSERT_FALSE(unsendable);
  EXPECT_EQ(unsendable.error().kind, ServiceError::Kind::unsendable);
  EXPECT_FALSE(unsendable.error().transport.text.empty());
  // The two requests are the ones to /silent and /short. Neither the two cancelled calls nor the
  // unwritable one adds to them.
  EXPECT_EQ(server_.requests().size(), 2u) << "cancelled and unwritable calls never leave";
}

TEST_F(ServiceTest, ARefusedConnectionFailsBeforeAnyReply) {
  // Nothing listens on port 1 of the loopback address.
  testing::set_test_routing({"api.refused.test:443:127.0.0.1:1"}, server_.ca_file().string());
  const auto client = client_of(ClientProfile::provider);
  const auto sent = service_send(*client, get("https://api.refused.test/v1/models"));
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error().transport.kind, TransportError::Kind::failed);
  EXPECT_FALSE(sent.error().body_started);
  const auto opened = service_open(client, get("https://api.refused.test/v1/models"));
  // The refusal comes from service_open itself, not from a later next_chunk, because there is no
  // reply head to hand back.
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().transport.kind, TransportError::Kind::failed);
}

// Covers the two ways an opened body is cut short: by a cancel from outside while a read is
// waiting, and by the limit on error text.
TEST_F(ServiceTest, AnOpenedBodyStopsAtOnceWhenItsCallIsCancelled) {
  server_.get("/stalled", server_.stall("data: first\n\n"));
  server_.get("/big-error", FakeHttpsServer::reply(503, "x" + thai_text(6000)));

  CancelSource source;
  auto opened =
      service_open(client_of(ClientProfile::provider), get(server_.url("/stalled")), source.flag());
  ASSERT_TRUE(opened);
  std::string first;
  // The event is 13 bytes long but may arrive in several chunks, so the loop gathers until all of
  // it is there. After that the stalled server has nothing more to give, and the next read has to
  // wait.
  while (first.size() < 13) {
    auto chunk = opened->body->next_chunk();
    ASSERT_TRUE(chunk && *chunk);
    first += **chunk;
  }
  EXPECT_EQ(first, "data: first\n\n");
  // The read blocks, so it runs on a thread of its own while this one sets the flag. The flag may
  // be set before or after the read begins; both orders must end as cancelled.
  auto reading = std::async(std::launch::async, [&] { return opened->body->next_chunk(); });
  source.set();
  const auto next = reading.get();
  ASSERT_FALSE(next);
  EXPECT_EQ(next.error().kind, TransportError::Kind::cancelled);

  // An error report keeps the start of the body, cut back to a whole character.
  auto failed = service_open(client_of(ClientProfile::provider), get(server_.url("/big-error")));
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->head.status, 503);
  // One byte for the x and 5461 characters of three bytes make exactly 16384, so in this case the
  // limit falls between two characters and no byte of it is lost.
  EXPECT_EQ(read_error_body(*failed->body), "x" + thai_text(5461));
}

// Sends one request three times against the model fake: for a stream, for an overload error and
// with a wrong key. Only the fake's answer or the key changes between them.
TEST(ServiceAgainstProviderFakes, AModelStreamOpensAndAnErrorReplyReadsAsText) {
  FakeAnthropic anthropic;
  const ScopedTestRouting routing(anthropic.server());
  auto request = json_request("https://api.anthropic.com/v1/messages",
                              json{{"model", "m"}, {"stream", true}, {"max_tokens", 8}});
  request.headers.push_back({"x-api-key", anthropic.key()});
  request.headers.push_back({"anthropic-version", "2023-06-01"});
  request.headers.push_back({"accept", "text/event-stream"});
  const auto turn = FakeAnthropic::text_turn({"สวัสดี", " ครับ"});
  anthropic.stream({turn});
  const auto client = client_of(ClientProfile::provider);

  auto opened = service_open(client, request);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->head.status, 200);
  EXPECT_EQ(opened->head.header("content-type"), "text/event-stream");
  std::string expected;
  for (const auto& piece : turn) {
    // The pieces are joined because the chunks read from the network need not match the events the
    // fake sent.
    expected += piece;
  }
  EXPECT_EQ(read_all(*opened->body), expected);

  anthropic.respond(529, FakeAnthropic::error_body("overloaded_error", "Overloaded"));
  auto busy = service_open(client, request);
  // Opening succeeds for status 529 too. The caller looks at the status and then reads the body as
  // error text instead of as a stream.
  ASSERT_TRUE(busy);
  EXPECT_EQ(busy->head.status, 529);
  EXPECT_EQ(json::parse(read_error_body(*busy->body))["error"]["type"], "overloaded_error");

  // Only the key is replaced in the request that worked before, so the 401 can come from nothing
  // else.
  for (auto& header : request.headers) {
    if (header.name == "x-api-key") {
      header.value = "wrong-key";
    }
  }
  const auto refused = service_send(*client, request);
  ASSERT_TRUE(refused) << "a refusal is a reply for the caller to map";
  EXPECT_EQ(refused->head.status, 401);
}

TEST(ServiceAgainstSttFake, AnUploadGoesOutAsItsFormInOrder) {
  fakes::FakeSttServer stt([](const fakes::SttUpload&, std::size_t) {
    return std::pair{422, std::string(R"({"detail":"bad audio"})")};
  });
  ServiceRequest request;
  request.url = "https://api.elevenlabs.io/v1/speech-to-text";
  request.headers.push_back({"xi-api-key", "k"});
  request.upload = MultipartBody{
      {{.name = "model_id", .data = "scribe_v2"},
       {.name = "file", .data = "fLaC", .filename = "audio.flac", .content_type = "audio/flac"}}};
  // The error body is kept whole and unchanged, so the 422 reply can be compared byte for byte.
  const ReplyLimits raw{.error_body_bytes = std::nullopt, .clean_utf8 = false};
  const auto reply = service_send(*client_of(ClientProfile::upload), request, {}, raw);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->head.status, 422);
  EXPECT_EQ(reply->body, R"({"detail":"bad audio"})");
  const auto uploads = stt.uploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].api_key, "k");
  // A list of pairs, not a map, so the order of the parts is checked as well. The audio appears
  // here under its part name, and its file name is reported separately.
  EXPECT_EQ(uploads[0].fields, (std::vector<std::pair<std::string, std::string>>{
                                   {"model_id", "scribe_v2"}, {"file", "fLaC"}}));
  EXPECT_EQ(uploads[0].file_name, "audio.flac");
}

// Names come out in lower case. The value holding the two bytes of é is not trimmed or replaced:
// its whole header is left out, and the others keep their order.
TEST(ServiceHeaders, PlainHeadersKeepTheirOrderAndLeaveOutValuesBeyondVisibleAscii) {
  EXPECT_EQ(plain_headers({{"X-Id", "7"}, {"X-Odd", "caf\xC3\xA9"}, {"Server", "fake"}}),
            (Headers{{"x-id", "7"}, {"server", "fake"}}));
}

// Only the transport kind is mapped by the HTTP layer. An oversized reply gets a detail built from
// the cap passed in, here 1024. An unsendable body takes its detail from transport.text but keeps
// the caller's code, even though the transport kind inside it is failed, which would otherwise
// give "network".
TEST(ServiceErrorToApp, TransfersAsTheHttpLayerHasThemTheRestAsTheCallersOwnError) {
  const AppError unusable = app_error_new("provider_error", "อ่านคำตอบไม่ได้");
  const struct {
    ServiceError failure;
    std::string code;
    std::string detail;
  } cases[] = {
      {{ServiceError::Kind::transport, {TransportError::Kind::timeout, "slow"}}, "timeout", "slow"},
      {{ServiceError::Kind::transport, {TransportError::Kind::failed, "reset"}},
       "network",
       "reset"},
      {{ServiceError::Kind::too_large, {}}, "provider_error", "the reply is over 1024 bytes"},
      {{ServiceError::Kind::unsendable, {TransportError::Kind::failed, "bad UTF-8"}},
       "provider_error",
       "bad UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code + " " + c.detail);
    const AppError mapped = service_error_to_app(c.failure, unusable, 1024);
    EXPECT_EQ(std::string(mapped.code), c.code);
    EXPECT_EQ(mapped.detail, c.detail);
    if (c.code == "provider_error") {
      // The message is compared only where the caller's own error is used; a transfer failure does
      // not take its message from there.
      EXPECT_EQ(mapped.message, unusable.message);
    }
  }
}

}  // namespace
}  // namespace zorvik::core::http
