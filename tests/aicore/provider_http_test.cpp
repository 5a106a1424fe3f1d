/*
 * Sends requests to a local fake HTTPS server and checks the two ways of reading a reply:
 * ai_http_send returns it whole, while ai_http_open returns the head and a body that is pulled
 * with next_chunk or drained by ai_http_read_body. The fixture owns the server and the routing
 * that leads to it, so a path has to be registered before a request for it goes out. Failures are
 * compared by AiErrorKind type. Header filtering is tested without a server, and provider keys are
 * read from a secret store held in memory.
 */
#include "aicore/provider_http.hpp"

#include "aicore/provider_key.hpp"
#include "core/http_test_routing.hpp"
#include "fakes/fake_https_server.hpp"
#include "secrets/backend.hpp"
#include "secrets/keychain.hpp"
#include "secrets/memory_backend.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace zorvik::aicore {
namespace {

using fakes::FakeHttpsServer;
using fakes::ScopedTestRouting;
using nlohmann::json;
using Type = AiErrorKind::Type;
using namespace std::chrono_literals;

class ProviderHttpTest : public ::testing::Test {
 protected:
  // Leaves the remaining request fields at their defaults; tests that need a short limit change
  // the timeout on the returned copy.
  ProviderRequest get(std::string path) {
    ProviderRequest request;
    request.method = core::http::Method::get;
    request.url = server_.url(path);
    return request;
  }

  // Must stay above routing_, which is built from it; the reverse order of destruction also ends
  // the routing while the server still exists.
  FakeHttpsServer server_{{"api.provider.test"}};
  ScopedTestRouting routing_{server_};
};

// Gives three bytes for every character, so a byte limit that is not a multiple of three falls
// inside a character.
std::string thai_text(std::size_t characters) {
  std::string text;
  for (std::size_t i = 0; i < characters; ++i) {
    text += "ก";  // three bytes
  }
  return text;
}

TEST_F(ProviderHttpTest, SendsMethodUrlHeadersInOrderAndCompactSortedJson) {
  server_.post("/v1/echo", FakeHttpsServer::reply(200, R"({"ok":true})", "application/json"));
  // The keys are given out of order at both levels. The recorded body has them sorted because
  // nlohmann::json keeps object members in a sorted map.
  auto request = core::http::json_request(
      server_.url("/v1/echo?x=1"), json{{"zeta", 1}, {"alpha", json{{"b", 2}, {"a", "ไทย"}}}});
  request.headers.push_back({"x-api-key", "k-1"});
  request.headers.push_back({"anthropic-version", "2023-06-01"});
  // Nothing above sets a timeout, so this is the limit a request built by json_request starts
  // with.
  EXPECT_EQ(request.timeout, std::chrono::seconds(60));

  const auto reply = ai_http_send(request);
  ASSERT_TRUE(reply) << ai_error_code(reply.error());
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(reply->body, R"({"ok":true})");

  const auto recorded = server_.requests().at(0);
  EXPECT_EQ(recorded.method, "POST");
  EXPECT_EQ(recorded.query, "x=1");
  EXPECT_EQ(recorded.body, R"({"alpha":{"a":"ไทย","b":2},"zeta":1})");
  EXPECT_EQ(recorded.header("content-type"), "application/json");
  EXPECT_EQ(recorded.header("x-api-key"), "k-1");
  // The request carries no such header, so the sending side adds it. The text is matched exactly
  // and has to change together with the value sent.
  EXPECT_EQ(recorded.header("User-Agent"), "Zorvik/0.1.45");
}

TEST_F(ProviderHttpTest, ErrorBodiesAreCutAtACharacterBoundaryAndSuccessBodiesKeptWhole) {
  const std::string ascii(20000, 'x');
  server_.get("/500", FakeHttpsServer::reply(500, ascii));
  server_.get("/200", FakeHttpsServer::reply(200, ascii));
  // 5462 characters are 16386 bytes, two more than the 16384 kept of an error body.
  server_.get("/400", FakeHttpsServer::reply(400, thai_text(5462)));

  const auto failed = ai_http_send(get("/500"));
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status, 500);
  EXPECT_EQ(failed->body.size(), 16384u);

  // Same 20000 bytes as the failed reply, but status 200, so nothing is cut.
  const auto whole = ai_http_send(get("/200"));
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->body.size(), 20000u);

  const auto thai = ai_http_send(get("/400"));
  ASSERT_TRUE(thai);
  EXPECT_EQ(thai->body, thai_text(5461));
  // 16384 / 3 is 5461 with one byte left over. That byte would be the start of a broken character,
  // so the cut moves back to 5461 * 3 = 16383.
  EXPECT_EQ(thai->body.size(), 16383u);
}

TEST_F(ProviderHttpTest, RateLimitHeaderOnlyWhenPlainText) {
  const auto with_header = [](std::string value) {
    // Captures the value by copy because the handler runs after with_header has returned.
    return [value](const fakes::FakeRequest&, fakes::FakeResponse& response) {
      response.set_header("X-RateLimit-Remaining", value);
      response.set_content("{}", "application/json");
    };
  };
  server_.get("/plain", with_header("42"));
  // The literal is split because a hex escape takes every hex digit that follows: written
  // together, the 2 would become part of the escape after \xC3.
  server_.get("/high", with_header("4\xC3\xA9"
                                   "2"));
  server_.get("/none", FakeHttpsServer::reply(200, "{}"));
  // A long error body is read only as far as it is kept; the header still counts.
  server_.get("/long-error", [](const fakes::FakeRequest&, fakes::FakeResponse& response) {
    response.status = 429;
    response.set_header("X-RateLimit-Remaining", "0");
    response.set_content(std::string(100000, 'x'), "text/plain");
  });

  EXPECT_EQ(ai_http_send(get("/plain"))->rate_limit_remaining, "42");
  const auto long_error = ai_http_send(get("/long-error"));
  ASSERT_TRUE(long_error) << ai_error_code(long_error.error());
  EXPECT_EQ(long_error->body.size(), 16384u);
  EXPECT_EQ(long_error->rate_limit_remaining, "0");
  // A value with bytes outside ASCII is reported like a missing header, not as an error and not
  // with the bytes removed.
  EXPECT_EQ(ai_http_send(get("/high"))->rate_limit_remaining, std::nullopt);
  EXPECT_EQ(ai_http_send(get("/none"))->rate_limit_remaining, std::nullopt);
}

TEST_F(ProviderHttpTest, OpenGivesLowerCaseHeadersAndTheBodyAsItArrives) {
  server_.get("/stream", [](const fakes::FakeRequest&, fakes::FakeResponse& response) {
    response.set_header("X-Request-Id", "req-7");
    response.set_header("X-Odd", "caf\xC3\xA9");
    // The provider is called repeatedly and keeps its place in step: calls 0 and 1 write one
    // piece, call 2 ends the stream.
    response.set_chunked_content_provider(
        "text/event-stream", [step = 0](std::size_t, fakes::FakeDataSink& sink) mutable {
          if (step == 2) {
            sink.done();
            return true;
          }
          const std::string piece = step++ == 0 ? "data: 1\n\n" : "data: 2\n\n";
          return sink.write(piece.data(), piece.size());
        });
  });
  auto opened = ai_http_open(get("/stream"));
  ASSERT_TRUE(opened) << ai_error_code(opened.error());
  EXPECT_EQ(opened->status, 200);
  bool has_request_id = false;
  for (const auto& header : opened->headers) {
    EXPECT_NE(header.name, "x-odd") << "a value with a byte above 0x7E is left out";
    has_request_id |= header == core::http::Header{"x-request-id", "req-7"};
  }
  EXPECT_TRUE(has_request_id);

  std::string body;
  // Two levels are checked: a failed result is an error, while a good result holding no string is
  // the end of the body. Only the joined text is compared, since the pieces may arrive split
  // differently from how they were written.
  for (;;) {
    auto chunk = opened->body->next_chunk();
    ASSERT_TRUE(chunk) << ai_error_code(chunk.error());
    if (!*chunk) {
      break;
    }
    body += **chunk;
  }
  EXPECT_EQ(body, "data: 1\n\ndata: 2\n\n");
}

TEST_F(ProviderHttpTest, ReadBodyKeepsAnErrorReportShort) {
  server_.get("/big", FakeHttpsServer::reply(503, std::string(100000, 'e')));
  auto opened = ai_http_open(get("/big"));
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->status, 503);
  // Of the 100000 bytes only the first 16384 come back, the same limit ai_http_send applies to
  // error bodies.
  EXPECT_EQ(ai_http_read_body(*opened->body), std::string(16384, 'e'));
}

TEST_F(ProviderHttpTest, CancelEndsTheWaitForTheHeadAndForTheBody) {
  server_.get("/silent", server_.silent());
  server_.get("/stalled", server_.stall("data: first\n\n"));

  core::CancelSource before_head;
  // Runs on its own thread so that this one can set the flag while the open is still waiting for a
  // head.
  auto waiting = std::async(std::launch::async,
                            [&] { return ai_http_open(get("/silent"), before_head.flag()); });
  // The request is on its way once the fake has recorded it.
  while (server_.requests().empty()) {
    std::this_thread::yield();
  }
  before_head.set();
  const auto opened = waiting.get();
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().type, Type::cancelled);

  core::CancelSource mid_body;
  auto stalled = ai_http_open(get("/stalled"), mid_body.flag());
  ASSERT_TRUE(stalled);
  std::string first;
  // The first event is 13 bytes and may come in several chunks. All of it has to be consumed here,
  // or the read below could return leftover data instead of waiting.
  while (first.size() < 13) {
    auto chunk = stalled->body->next_chunk();
    ASSERT_TRUE(chunk && *chunk);
    first += **chunk;
  }
  EXPECT_EQ(first, "data: first\n\n");
  auto reading = std::async(std::launch::async, [&] { return stalled->body->next_chunk(); });
  // The flag may be set before or after the other thread enters next_chunk; both orders have to
  // end in cancelled.
  mid_body.set();
  const auto next = reading.get();
  ASSERT_FALSE(next);
  EXPECT_EQ(next.error().type, Type::cancelled);

  // A flag set before the call gives the same kind as one set during the wait.
  core::CancelSource already;
  already.set();
  EXPECT_EQ(ai_http_open(get("/silent"), already.flag()).error().type, Type::cancelled);
}

TEST_F(ProviderHttpTest, TransportFailuresBecomeKinds) {
  server_.get("/silent", server_.silent());
  server_.get("/short", FakeHttpsServer::short_body("{\"a\":", 100));
  server_.get("/stalled", server_.stall("data: x\n\n"));

  auto slow = get("/silent");
  slow.timeout = 300ms;
  EXPECT_EQ(ai_http_send(slow).error().type, Type::timeout);
  EXPECT_EQ(ai_http_open(slow).error().type, Type::timeout);

  EXPECT_EQ(ai_http_send(get("/short")).error().type, Type::decode);

  // A stream that runs past its limit fails at its next read.
  auto stalled = get("/stalled");
  stalled.timeout = 500ms;
  // The open itself succeeds because the head arrives within the limit; the limit goes on counting
  // while the body is read.
  auto opened = ai_http_open(stalled);
  ASSERT_TRUE(opened);
  AiKindResult<std::optional<std::string>> chunk;
  // Chunks that arrive before the limit are skipped. The loop ends on a failure or on a normal end
  // of stream, and the assertion after it accepts only the failure.
  do {
    chunk = opened->body->next_chunk();
  } while (chunk && *chunk);
  ASSERT_FALSE(chunk);
  EXPECT_EQ(chunk.error().type, Type::timeout);

  // Nothing listens on port 1 of the loopback address.
  core::http::testing::set_test_routing({"api.refused.test:443:127.0.0.1:1"},
                                        server_.ca_file().string());
  // Built by hand because get() would give it the address of the fake server.
  ProviderRequest refused;
  refused.method = core::http::Method::get;
  refused.url = "https://api.refused.test/v1/models";
  EXPECT_EQ(ai_http_send(refused).error().type, Type::network);
  EXPECT_EQ(ai_http_open(refused).error().type, Type::network);
}

TEST_F(ProviderHttpTest, ABodyThatCannotBeWrittenAsJsonIsAnInternalFailure) {
  // A lone 0xFF byte is not valid UTF-8, so nlohmann::json throws when the body is written as
  // text. The failure has to come back as a result, before anything is sent.
  auto request = core::http::json_request(server_.url("/v1/echo"), json{{"text", "\xFF"}});
  const auto sent = ai_http_send(request);
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error().type, Type::internal);
  EXPECT_TRUE(server_.requests().empty());
}

TEST(HeaderPair, LowerCasesNamesAndRefusesValuesOutsideVisibleAscii) {
  EXPECT_EQ(core::http::header_pair("X-RateLimit-Remaining", "42"),
            (core::http::Header{"x-ratelimit-remaining", "42"}));
  // Tab, space and ~ (0x7E) are accepted; 0x7F just above it is refused, and so are the bytes of a
  // Thai character.
  EXPECT_EQ(core::http::header_pair("A", "tab\there ~"), (core::http::Header{"a", "tab\there ~"}));
  EXPECT_EQ(core::http::header_pair("A", "\x7F"), std::nullopt);
  EXPECT_EQ(core::http::header_pair("A", "\xE0\xB8\x81"), std::nullopt);
}

// The secret backend is shared by the whole process, so it is installed before and taken out after
// every test here.
class ProviderKeyTest : public ::testing::Test {
 protected:
  void SetUp() override { secrets::install_secret_backend(store_); }
  void TearDown() override { secrets::install_secret_backend(nullptr); }
  void put(std::string_view name, std::string_view value) {
    store_->put(secrets::current_service(), name, value);
  }
  // The fixture keeps its own pointer so that a test can add keys and inject failures after the
  // store is installed.
  std::shared_ptr<secrets::MemorySecretBackend> store_ =
      std::make_shared<secrets::MemorySecretBackend>();
};

TEST_F(ProviderKeyTest, ReadsTheTrimmedKeyOfEachProvider) {
  EXPECT_EQ(secret_name_for(KeyProvider::elevenlabs), "key.elevenlabs");
  EXPECT_EQ(secret_name_for(KeyProvider::anthropic), "key.anthropic");

  EXPECT_EQ(read_provider_key(KeyProvider::openai).error().type, Type::no_key);
  // Trimming leaves nothing, which counts as no key, the same as an entry that was never stored.
  put("key.openai", " \t \n");
  EXPECT_EQ(read_provider_key(KeyProvider::openai).error().type, Type::no_key);
  put("key.openai", "  sk-proj-1  \n");
  EXPECT_EQ(read_provider_key(KeyProvider::openai), "sk-proj-1");

  // No gemini key was stored, so a read failure that got swallowed would show up as no_key. It has
  // to be internal and carry the store's own message.
  store_->fail(secrets::current_service(), secrets::MemorySecretBackend::Operation::get,
               "The name is not activatable");
  const auto failed = read_provider_key(KeyProvider::gemini);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(),
            AiErrorKind::internal("อ่าน Keychain ไม่ได้ (The name is not activatable)"));
}

}  // namespace
}  // namespace zorvik::aicore
