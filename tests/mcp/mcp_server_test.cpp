// The server in this process on real loopback sockets: the settings file and the switch, the
// fallback port, the HTTP endpoint's table of refusals (raw bytes, as no client library would
// send them), and tool calls answered through the recording sink with `mcp_reply`.
#include "mcp/http_transport.hpp"
#include "mcp/mcp_texts.hpp"
#include "mcp_test_support.hpp"

#include <poll.h>
#include <sys/stat.h>

#include <condition_variable>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <regex>
#include <thread>

namespace zorvik::mcp {
namespace {

using nlohmann::json;
using testing::http_exchange;
using testing::post;
using testing::ServerTest;
using testing::split_reply;

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr std::string_view kPing = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";

TEST(McpSettings, DefaultsWithoutAFileAndTheSwitchRenewsTheTokenEachTimeItGoesOn) {
  zorvik::testing::ScopedTempFolder temp;
  const auto folder = temp.path() / "data";
  auto state = McpState::create(folder);
  EXPECT_EQ(core::record::write(mcp_status(*state)).dump(),
            R"({"enabled":false,"running":false,"port":47821,"error":null})");

  // Switched on and off on a free port, never the user's.
  {
    McpConfig config;
    config.port = 0;
    ASSERT_TRUE(write_mcp_config(folder, config));
  }
  state = McpState::create(folder);
  const auto on = mcp_set_enabled(*state, true, core::null_event_sink());
  ASSERT_TRUE(on) << on.error();
  EXPECT_TRUE(on->enabled);
  EXPECT_TRUE(on->running);
  EXPECT_NE(on->port, 0);
  const auto file = folder / kConfigFileName;
  const json saved = json::parse(read_file(file));
  EXPECT_EQ(saved["enabled"], true);
  EXPECT_EQ(saved["port"], on->port);
  const std::string first_token = saved["token"];
  EXPECT_TRUE(std::regex_match(first_token, std::regex("[0-9a-f]{64}")));
  // Two-space indented, keys in field order, readable by the user alone.
  EXPECT_EQ(read_file(file), "{\n  \"enabled\": true,\n  \"port\": " + std::to_string(on->port) +
                                 ",\n  \"token\": \"" + first_token + "\"\n}");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // On while on keeps the token; off keeps it in the file; on again replaces it.
  ASSERT_TRUE(mcp_set_enabled(*state, true, core::null_event_sink()));
  EXPECT_EQ(state->config_copy().token, first_token);
  const auto off = mcp_set_enabled(*state, false, core::null_event_sink());
  ASSERT_TRUE(off);
  EXPECT_FALSE(off->running);
  EXPECT_EQ(json::parse(read_file(file))["token"], first_token);
  EXPECT_EQ(json::parse(read_file(file))["enabled"], false);
  ASSERT_TRUE(mcp_set_enabled(*state, true, core::null_event_sink()));
  EXPECT_NE(json::parse(read_file(file))["token"], first_token);

  // A fresh state (the next start) reads what was saved.
  state.reset();
  EXPECT_EQ(McpState::create(folder)->config_copy().enabled, true);
}

TEST(McpSettings, AFileThatDoesNotReadGivesTheDefaults) {
  zorvik::testing::ScopedTempFolder temp;
  const std::pair<const char*, McpConfig> cases[] = {
      {R"({"enabled":true,"port":70000,"token":"t"})", McpConfig{}},
      {R"({"enabled":"yes"})", McpConfig{}},
      {"not json", McpConfig{}},
      {R"([true])", McpConfig{}},
      {R"({"enabled":true,"other":1})", McpConfig{true, kDefaultPort, ""}},
      {R"({"port":0,"token":"abc"})", McpConfig{false, 0, "abc"}},
  };
  for (const auto& [text, expected] : cases) {
    std::filesystem::create_directories(temp.path());
    { std::ofstream(temp.path() / kConfigFileName, std::ios::trunc) << text; }
    const auto config = read_mcp_config(temp.path());
    EXPECT_EQ(config.enabled, expected.enabled) << text;
    EXPECT_EQ(config.port, expected.port) << text;
    EXPECT_EQ(config.token, expected.token) << text;
  }
}

TEST(McpSettings, WithoutADataFolderNothingIsWrittenAndTheSwitchIsRefused) {
  auto state = McpState::create(std::unexpected(std::string("ไม่พบโฟลเดอร์ข้อมูล")));
  const auto refused = mcp_set_enabled(*state, true, core::null_event_sink());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "บันทึกการตั้งค่าไม่สำเร็จ: ไม่พบโฟลเดอร์ข้อมูล");
  EXPECT_EQ(core::record::write(mcp_status(*state)).dump(),
            R"({"enabled":false,"running":false,"port":47821,"error":null})");
}

TEST(McpSettings, ATakenPortFallsBackToAFreeOneAndIsSaved) {
  zorvik::testing::ScopedTempFolder temp;
  // Another program's listener on a port of its own.
  const int taken = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(taken, 1), 0);
  socklen_t size = sizeof address;
  ::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &size);
  const std::uint16_t taken_port = ntohs(address.sin_port);

  McpConfig config;
  config.port = taken_port;
  ASSERT_TRUE(write_mcp_config(temp.path(), config));
  auto state = McpState::create(temp.path());
  const auto on = mcp_set_enabled(*state, true, core::null_event_sink());
  ASSERT_TRUE(on);
  EXPECT_TRUE(on->running);
  EXPECT_NE(on->port, taken_port);
  EXPECT_EQ(read_mcp_config(temp.path()).port, on->port);
  EXPECT_EQ(
      split_reply(http_exchange(on->port, testing::post(kPing, state->config_copy().token))).status,
      200);
  ::close(taken);
}

// The endpoint with its real deadlines, which no answer here comes near, so a busy machine does
// not fail a request by its clock.
class McpEndpoint : public ServerTest {
 protected:
  void SetUp() override { start(); }
};

TEST_F(McpEndpoint, RefusesEachBadRequestWithItsOwnAnswer) {
  const std::string auth = "Authorization: Bearer " + token_ + "\r\n";
  const auto request = [&](std::string line, std::string headers, std::string body = "") {
    return line + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           body;
  };
  struct Case {
    std::string bytes;
    int status;
    std::string body;
  };
  const std::string host = "Host: 127.0.0.1:1\r\n";
  const Case cases[] = {
      {request("POST /MCP HTTP/1.1", host + auth, std::string(kPing)), 404, "not found"},
      {request("POST /other HTTP/1.1", host, ""), 404, "not found"},
      {request("post /mcp HTTP/1.1", host + auth), 405, ""},
      {request("GET /mcp HTTP/1.1", host + auth), 405, ""},
      {request("POST /mcp HTTP/1.1", auth, std::string(kPing)), 403, "forbidden host"},
      {request("POST /mcp HTTP/1.1", "Host: 127.0.0.2\r\n" + auth), 403, "forbidden host"},
      {request("POST /mcp HTTP/1.1", "Host: example.com\r\n" + auth), 403, "forbidden host"},
      {request("POST /mcp HTTP/1.1", host + "Origin: null\r\n" + auth), 403, "forbidden origin"},
      {request("POST /mcp HTTP/1.1", host + "Origin: https://evil.example\r\n" + auth), 403,
       "forbidden origin"},
      {request("POST /mcp HTTP/1.1", host), 401, "missing or wrong token"},
      {request("POST /mcp HTTP/1.1", host + "Authorization: bearer " + token_ + "\r\n"), 401,
       "missing or wrong token"},
      {request("POST /mcp HTTP/1.1", host + "Authorization: Bearer " + token_ + "0\r\n"), 401,
       "missing or wrong token"},
      {request("POST /mcp HTTP/1.1", host + auth + "Transfer-Encoding: chunked\r\n"), 411,
       "send Content-Length"},
      {"POST /mcp HTTP/1.1\r\n" + host + auth + "Content-Length: -1\r\n\r\n", 400,
       "bad Content-Length"},
      {"POST /mcp HTTP/1.1\r\n" + host + auth + "Content-Length: \r\n\r\n", 400,
       "bad Content-Length"},
      {"POST /mcp HTTP/1.1\r\n" + host + auth + "Content-Length: 99999999999999999999999\r\n\r\n",
       400, "bad Content-Length"},
      {"POST /mcp HTTP/1.1\r\n" + host + auth + "Content-Length: 4194305\r\n\r\n", 413,
       "body too large"},
      // Refused on its head alone: without the token, the body it announces is never waited for.
      {"POST /mcp HTTP/1.1\r\n" + host + "Content-Length: 4194304\r\n\r\n", 401,
       "missing or wrong token"},
      {"POST\r\n" + host + "\r\n", 400, "bad request"},
      {"POST /mcp\xff HTTP/1.1\r\n" + host + "\r\n", 400, "bad request"},
      {"POST /mcp HTTP/1.1\r\n" + host + std::string(17000, 'x'), 413, "headers too large"},
      {request("POST /mcp HTTP/1.1", host + auth, "{"), 400,
       R"({"error":{"code":-32700,"message":"parse error"},"id":null,"jsonrpc":"2.0"})"},
  };
  for (const auto& c : cases) {
    const auto reply = split_reply(http_exchange(port_, c.bytes));
    EXPECT_EQ(reply.status, c.status) << c.bytes.substr(0, 120);
    EXPECT_EQ(reply.body, c.body) << c.bytes.substr(0, 120);
  }
  // The refusals' headers, byte for byte.
  EXPECT_EQ(split_reply(http_exchange(port_, request("GET /mcp HTTP/1.1", host))).head,
            "HTTP/1.1 405 Method Not Allowed\r\nAllow: POST\r\nContent-Length: 0\r\n"
            "Connection: close");
  EXPECT_EQ(split_reply(http_exchange(port_, request("POST /mcp HTTP/1.1", host))).head,
            "HTTP/1.1 401 Unauthorized\r\nContent-Type: text/plain; charset=utf-8\r\n"
            "WWW-Authenticate: Bearer realm=\"zorvik\"\r\nContent-Length: 22\r\n"
            "Connection: close");
}

TEST_F(McpEndpoint, AcceptsLoopbackHostsAndOriginsTheTrimmedTokenAndAQuery) {
  for (const char* extra :
       {"Host: localhost:8080\r\n", "Host: LOCALHOST\r\n", "Host: [::1]:47821\r\n",
        "Host: 127.0.0.1\r\nOrigin: http://localhost:5173\r\n",
        "Host: 127.0.0.1\r\nOrigin: vscode-file://127.0.0.1/index.html\r\n"}) {
    const std::string bytes = "POST /mcp?session=1 HTTP/1.1\r\n" + std::string(extra) +
                              "Authorization: Bearer   " + token_ +
                              "  \r\nContent-Length: " + std::to_string(kPing.size()) + "\r\n\r\n" +
                              std::string(kPing);
    const auto reply = split_reply(http_exchange(port_, bytes));
    EXPECT_EQ(reply.status, 200) << extra;
    EXPECT_EQ(reply.body, R"({"id":1,"jsonrpc":"2.0","result":{}})") << extra;
    EXPECT_EQ(reply.head, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                              std::to_string(reply.body.size()) + "\r\nConnection: close")
        << extra;
  }
}

TEST_F(McpEndpoint, AnswersANotificationWith202AndAVersionItRefusesWith400) {
  const auto accepted = http_exchange(port_, post(R"({"jsonrpc":"2.0","method":"x"})", token_));
  EXPECT_EQ(accepted, "HTTP/1.1 202 Accepted\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  const auto refused = split_reply(
      http_exchange(port_, post(R"({"id":2,"method":"tools/list","params":{"_meta":)"
                                R"({"io.modelcontextprotocol/protocolVersion":"1999-01-01"}}})",
                                token_)));
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(json::parse(refused.body)["error"]["code"], -32022);
}

TEST_F(McpEndpoint, TakesABodyOfExactlyTheLimitAndIgnoresBytesBeyondTheLength) {
  std::string body = R"({"jsonrpc":"2.0","id":1,"method":"ping","pad":")";
  body += std::string(kMaxBodyBytes - body.size() - 2, 'x') + "\"}";
  ASSERT_EQ(body.size(), kMaxBodyBytes);
  EXPECT_EQ(split_reply(http_exchange(port_, post(body, token_))).status, 200);
  const auto extra = split_reply(http_exchange(port_, post(kPing, token_) + "garbage"));
  EXPECT_EQ(extra.status, 200);
}

TEST_F(ServerTest, AnswersARequestThatNeverCompletes) {
  start(McpTimings{.request_deadline = std::chrono::milliseconds(500)});
  // Head sent, the body begun and never finished: the deadline (shortened here) answers.
  const std::string head = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                           token_ + "\r\nContent-Length: 10\r\n\r\n{";
  const auto timed_out = split_reply(http_exchange(port_, head));
  EXPECT_EQ(timed_out.status, 400);
  EXPECT_EQ(timed_out.body, "timeout");
  // The peer ends its side before the head is complete.
  const auto cut = split_reply(http_exchange(port_, "POST /mcp HTTP/1.1\r\nHo", true));
  EXPECT_EQ(cut.status, 400);
  EXPECT_EQ(cut.body, "incomplete request");
}

// Everything the server sends until it closes, or what came before `guard` ran out (a hang
// guard, far beyond any answer on loopback).
std::string read_guarded(int fd, std::chrono::seconds guard) {
  const timeval limit{.tv_sec = guard.count(), .tv_usec = 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  return testing::read_to_end(fd);
}

class McpSlowClients : public ServerTest {
 protected:
  // Heads are waited for as long as whole requests, so only making room can let a newcomer in.
  void SetUp() override {
    start(McpTimings{.request_deadline = std::chrono::seconds(120),
                     .head_deadline = std::chrono::seconds(120),
                     .body_deadline = std::chrono::seconds(120)});
  }
};

// Whether the server has closed `fd` (its end of the connection), looked at without waiting.
bool closed_by_server(int fd) {
  pollfd entry{fd, POLLIN | POLLRDHUP, 0};
  return ::poll(&entry, 1, 0) > 0;
}

TEST_F(McpSlowClients, SilentConnectionsGiveWayToARealRequestButNotToACallUnderWay) {
  const std::string call = R"({"jsonrpc":"2.0","id":7,"method":"tools/call",)"
                           R"("params":{"name":"get_credits"}})";
  const int working = testing::connect_to(port_);
  ASSERT_GE(working, 0);
  testing::send_all(working, post(call, token_));
  const auto call_id = sink_->wait_for(1).front().second["id"];

  std::vector<int> silent;
  for (std::size_t i = 0; i < kMaxConnections + 8; ++i) {
    const int fd = testing::connect_to(port_);
    ASSERT_GE(fd, 0);
    silent.push_back(fd);
  }
  const int fd = testing::connect_to(port_);
  ASSERT_GE(fd, 0);
  testing::send_all(fd, post(kPing, token_));
  const auto reply = split_reply(read_guarded(fd, std::chrono::seconds(60)));
  ::close(fd);
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, R"({"id":1,"jsonrpc":"2.0","result":{}})");

  // The tool call that had begun kept its place and still gets its answer.
  mcp_reply(*state_, call_id, true, "ok");
  const auto answered = split_reply(read_guarded(working, std::chrono::seconds(60)));
  ::close(working);
  EXPECT_EQ(answered.status, 200);
  EXPECT_EQ(json::parse(answered.body)["result"]["content"][0]["text"], "ok");
  for (const int silent_fd : silent) {
    ::close(silent_fd);
  }
}

// Heads that carry the token and then no body hold places as silent connections do: they give
// way to a newcomer too.
TEST_F(McpSlowClients, HeadsWithTheTokenAndNoBodyGiveWayToARealRequest) {
  const std::string head = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                           token_ + "\r\nContent-Length: 40\r\n\r\n";
  std::vector<int> waiting;
  for (std::size_t i = 0; i < kMaxConnections + 8; ++i) {
    const int fd = testing::connect_to(port_);
    ASSERT_GE(fd, 0);
    testing::send_all(fd, head);
    waiting.push_back(fd);
  }
  const int fd = testing::connect_to(port_);
  ASSERT_GE(fd, 0);
  testing::send_all(fd, post(kPing, token_));
  const auto reply = split_reply(read_guarded(fd, std::chrono::seconds(60)));
  ::close(fd);
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, R"({"id":1,"jsonrpc":"2.0","result":{}})");
  for (const int waiting_fd : waiting) {
    ::close(waiting_fd);
  }
}

// Bodies that trickle in hold places as silent connections do: a newcomer still gets in, and one
// place per newcomer is taken from them.
TEST_F(McpSlowClients, BodiesThatTrickleGiveWayToARealRequest) {
  const std::string head = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                           token_ + "\r\nContent-Length: 40\r\n\r\n{";
  constexpr std::size_t kBeyondCap = 8;
  std::vector<int> trickling;
  for (std::size_t i = 0; i < kMaxConnections + kBeyondCap; ++i) {
    const int fd = testing::connect_to(port_);
    ASSERT_GE(fd, 0);
    testing::send_all(fd, head);
    trickling.push_back(fd);
  }
  const int fd = testing::connect_to(port_);
  ASSERT_GE(fd, 0);
  testing::send_all(fd, post(kPing, token_));
  const auto reply = split_reply(read_guarded(fd, std::chrono::seconds(60)));
  ::close(fd);
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, R"({"id":1,"jsonrpc":"2.0","result":{}})");
  // One place was made for each connection beyond the cap and for the ping, each by closing a
  // trickling one before the newcomer was taken; the rest still wait.
  const auto closed = std::ranges::count_if(trickling, closed_by_server);
  EXPECT_EQ(static_cast<std::size_t>(closed), kBeyondCap + 1);
  for (const int trickling_fd : trickling) {
    ::close(trickling_fd);
  }
}

// A body that has begun and then trickles is answered at the body's deadline, not the whole
// request's.
TEST_F(ServerTest, ABodyThatTricklesIsAnsweredAtTheBodyDeadline) {
  start(McpTimings{.request_deadline = std::chrono::seconds(120),
                   .head_deadline = std::chrono::seconds(120),
                   .body_deadline = std::chrono::milliseconds(300)});
  const int fd = testing::connect_to(port_);
  ASSERT_GE(fd, 0);
  testing::send_all(fd, "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token_ +
                            "\r\nContent-Length: 10\r\n\r\n{\"a\"");
  const auto reply = split_reply(read_guarded(fd, std::chrono::seconds(60)));
  ::close(fd);
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.body, "timeout");
}

// A head with the token whose body never begins is answered at the head's deadline, not the
// whole request's.
TEST_F(ServerTest, AHeadWhoseBodyNeverBeginsIsAnsweredAtTheHeadDeadline) {
  start(McpTimings{.request_deadline = std::chrono::seconds(120),
                   .head_deadline = std::chrono::milliseconds(300)});
  const int fd = testing::connect_to(port_);
  ASSERT_GE(fd, 0);
  testing::send_all(fd, "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token_ +
                            "\r\nContent-Length: 10\r\n\r\n");
  const auto reply = split_reply(read_guarded(fd, std::chrono::seconds(60)));
  ::close(fd);
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.body, "timeout");
}

TEST_F(ServerTest, AConnectionWithoutAHeadIsAnsweredAtTheHeadDeadline) {
  start(McpTimings{.request_deadline = std::chrono::seconds(120),
                   .head_deadline = std::chrono::milliseconds(300)});
  const int fd = testing::connect_to(port_);
  ASSERT_GE(fd, 0);
  testing::send_all(fd, "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  const auto reply = split_reply(read_guarded(fd, std::chrono::seconds(60)));
  ::close(fd);
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.body, "timeout");
}

std::string call_body(int id, std::string_view tool, const json& arguments = json::object()) {
  return json{{"jsonrpc", "2.0"},
              {"id", id},
              {"method", "tools/call"},
              {"params", {{"name", tool}, {"arguments", arguments}}}}
      .dump();
}

// The result of one tool call sent on its own thread.
std::future<json> call_async(std::uint16_t port, const std::string& token, std::string body) {
  return std::async(std::launch::async, [port, token, body = std::move(body)] {
    const auto reply = split_reply(http_exchange(port, post(body, token)));
    return reply.status == 200 ? json::parse(reply.body) : json(reply.status);
  });
}

TEST_F(McpEndpoint, TwoCallsAnsweredInReverseOrderEachGetTheirOwn) {
  auto first = call_async(port_, token_, call_body(1, "list_projects", {{"channel_id", "c1"}}));
  auto events = sink_->wait_for(1);
  auto second = call_async(port_, token_, call_body(2, "get_credits"));
  events = sink_->wait_for(2);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].first, "mcp://call");
  EXPECT_EQ(events[0].second, json::parse(R"({"id":1,"name":"list_projects",
      "args":{"channel_id":"c1"}})"));
  EXPECT_EQ(events[1].second, json::parse(R"({"id":2,"name":"get_credits","args":{}})"));

  mcp_reply(*state_, 2, true, "ok");
  mcp_reply(*state_, 1, true, json{{"job_id", "render-1"}});
  // Answered once: a second reply and a reply to an id never issued change nothing.
  mcp_reply(*state_, 1, true, "again");
  mcp_reply(*state_, 99, true, "stray");

  EXPECT_EQ(second.get()["result"], json::parse(R"({"content":[{"type":"text","text":"ok"}],
      "isError":false,"resultType":"complete"})"));
  EXPECT_EQ(first.get()["result"], json::parse(R"({"content":[{"type":"text",
      "text":"{\n  \"job_id\": \"render-1\"\n}"}],"isError":false,
      "structuredContent":{"job_id":"render-1"},"resultType":"complete"})"));
}

TEST_F(McpEndpoint, ThePagesAnswerBecomesTheToolResult) {
  struct Case {
    bool ok;
    json value;
    json result;
  };
  const Case cases[] = {
      {true, nullptr,
       json::parse(R"({"content":[{"type":"text","text":"null"}],"isError":false})")},
      {true, json::array({1}),
       json::parse(R"({"content":[{"type":"text","text":"[\n  1\n]"}],"isError":false})")},
      {true, json::parse(R"({"content":[{"type":"text","text":"own"}],"isError":true})"),
       json::parse(R"({"content":[{"type":"text","text":"own"}],"isError":true})")},
      {false, "ไม่พบโปรเจกต์",
       json::parse(R"({"content":[{"type":"text","text":"ไม่พบโปรเจกต์"}],"isError":true})")},
      {false, json{{"code", "x"}},
       json::parse(R"({"content":[{"type":"text","text":"{\"code\":\"x\"}"}],"isError":true})")},
  };
  int id = 0;
  for (const auto& c : cases) {
    ++id;
    auto call = call_async(port_, token_, call_body(id, "get_project", {{"project_id", "p"}}));
    const auto events = sink_->wait_for(static_cast<std::size_t>(id));
    mcp_reply(*state_, events.back().second["id"], c.ok, c.value);
    auto result = call.get()["result"];
    result.erase("resultType");
    EXPECT_EQ(result, c.result) << c.value;
  }
}

TEST_F(McpEndpoint, SwitchingOffEndsAWaitingCall) {
  auto call = call_async(port_, token_, call_body(1, "render", {{"project_id", "p"}}));
  sink_->wait_for(1);
  ASSERT_TRUE(mcp_set_enabled(*state_, false, nullptr));
  EXPECT_EQ(call.get()["result"]["content"][0]["text"],
            "การเชื่อมต่อ Claude ปิดอยู่ — เปิดได้ที่ Zorvik › ตั้งค่า › MCP");
  // The listener is closed.
  EXPECT_EQ(testing::connect_to(port_), -1);
}

TEST_F(McpEndpoint, RestartingEndsWaitingCallsAndServesAgain) {
  auto call = call_async(port_, token_, call_body(1, "render", {{"project_id", "p"}}));
  sink_->wait_for(1);
  const auto again = mcp_set_enabled(*state_, true, nullptr);
  ASSERT_TRUE(again);
  EXPECT_EQ(call.get()["result"]["content"][0]["text"], std::string(texts::kSwitchedOff));
  // The same port again, though a connection of the old listener may still be closing.
  EXPECT_EQ(again->port, port_);
  EXPECT_EQ(split_reply(http_exchange(again->port, post(kPing, token_))).status, 200);
}

// One request on a connection of its own, its reply read under a hang guard.
testing::HttpReply guarded_exchange(std::uint16_t port, const std::string& request) {
  const int fd = testing::connect_to(port);
  if (fd < 0) {
    return {};
  }
  testing::send_all(fd, request);
  auto reply = split_reply(read_guarded(fd, std::chrono::seconds(60)));
  ::close(fd);
  return reply;
}

// Tool calls the page never answers take at most their share of the places: a call past it is
// answered at once, and ping, tools/list and initialize are answered while the others wait.
TEST_F(McpEndpoint, CallsThePageNeverAnswersLeaveRoomForTheRequestsThatNeedNoPage) {
  std::vector<std::future<json>> waiting;
  for (std::size_t i = 0; i < kMaxWaitingToolCalls; ++i) {
    waiting.push_back(call_async(port_, token_, call_body(static_cast<int>(i), "get_credits")));
  }
  sink_->wait_for(kMaxWaitingToolCalls);
  for (int i = 0; i < 8; ++i) {
    const auto refused = guarded_exchange(port_, post(call_body(100 + i, "get_credits"), token_));
    ASSERT_EQ(refused.status, 200) << i;
    EXPECT_EQ(json::parse(refused.body)["result"],
              (json{{"content", {{{"type", "text"}, {"text", texts::kTooManyCalls}}}},
                    {"isError", true},
                    {"resultType", "complete"}}));
  }
  for (const std::string method : {"ping", "tools/list", "initialize"}) {
    const auto reply = guarded_exchange(
        port_, post(json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}}.dump(), token_));
    EXPECT_EQ(reply.status, 200) << method;
    EXPECT_TRUE(reply.status == 200 && json::parse(reply.body).contains("result")) << method;
  }
  {
    // Answered while every waiting call is still held open, and none past the share reached
    // the page.
    std::lock_guard lock(state_->pending_mutex);
    EXPECT_EQ(state_->pending.size(), kMaxWaitingToolCalls);
  }
  EXPECT_EQ(sink_->wait_for(0).size(), kMaxWaitingToolCalls);
  ASSERT_TRUE(mcp_set_enabled(*state_, false, nullptr));
  for (auto& call : waiting) {
    EXPECT_EQ(call.get()["result"]["content"][0]["text"], std::string(texts::kSwitchedOff));
  }
}

class McpShortWait : public ServerTest {
 protected:
  void SetUp() override { start(McpTimings{.tool_wait = std::chrono::milliseconds(200)}); }
};

TEST_F(McpShortWait, ACallNobodyAnswersEndsAndALateAnswerIsDropped) {
  auto call = call_async(port_, token_, call_body(1, "get_credits"));
  EXPECT_EQ(call.get()["result"], json::parse(R"({"content":[{"type":"text",
      "text":"Zorvik ไม่ตอบ (หน้าต่างแอปอาจถูกรีโหลด) ลองอีกครั้ง"}],"isError":true,
      "resultType":"complete"})"));
  mcp_reply(*state_, 1, true, "late");
  std::lock_guard lock(state_->pending_mutex);
  EXPECT_TRUE(state_->pending.empty());
}

TEST(McpToolCalls, RefuseWhileSwitchedOffOrBeforeTheAppIsReady) {
  zorvik::testing::ScopedTempFolder temp;
  auto state = McpState::create(temp.path());
  EXPECT_EQ(call_tool_through_front_end(*state, false, "get_credits", json::object()).error(),
            std::string(texts::kSwitchedOff));
  EXPECT_EQ(call_tool_through_front_end(*state, true, "get_credits", json::object()).error(),
            "Zorvik ยังเปิดไม่เสร็จ ลองอีกครั้ง");
}

}  // namespace
}  // namespace zorvik::mcp
