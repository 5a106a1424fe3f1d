// Hostile arguments through the real test host: each is refused in the usual envelope before any
// handler acts on it, nothing is written, and the host stays up for the next call.
#include "commands/command_list.hpp"
#include "fakes/testhost_process.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zorvik::testhost {
namespace {

using nlohmann::json;

constexpr std::string_view kTooDeep =
    "the arguments are not JSON: the value nests deeper than 512 levels";

std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void write_file(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class HostileInput : public ::testing::Test {
 public:
  void SetUp() override {
    auto started = fakes::TestHostProcess::start(
        {.program = ZORVIK_TESTHOST_PATH, .temp_prefix = "hostile-host"});
    ASSERT_TRUE(started) << started.error();
    host_ = std::move(*started);
  }

  json invoke(const std::string& command, const json& args) { return host_->invoke(command, args); }
  json invoke_text(const std::string& command, const std::string& body) {
    return host_->invoke_text(command, body);
  }
  const fakes::TestHostProcess& host() const { return *host_; }

  // A project folder below the projects root, as the store makes it.
  std::filesystem::path make_project(const std::string& id) {
    const auto saved =
        invoke("store_write_project", {{"id", id}, {"schemaVersion", 1}, {"data", 1}});
    EXPECT_EQ(saved["ok"], true) << saved.dump();
    return host_->data_dir() / "projects" / id;
  }

 private:
  std::unique_ptr<fakes::TestHostProcess> host_;
};

TEST_F(HostileInput, DeepRequestsAreRefusedAndTheHostAnswersTheNextCall) {
  const std::string deep(100'000, '[');
  const std::string closed = deep + std::string(100'000, ']');
  const struct {
    std::string command;
    std::string body;
  } cases[] = {
      {"store_write_channels", R"({"schemaVersion":4,"data":)" + closed + "}"},
      {"llm_complete", R"({"request":{"messages":)" + std::string(1'000'000, '[') + "}}"},
      {"analytics_track", R"({"events":[{"name":"x","params":{"a":)" + closed + "}}]}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(invoke_text(c.command, c.body), (json{{"ok", false}, {"error", kTooDeep}}))
        << c.command;
  }
  const auto channels = invoke("store_read_channels", json::object());
  EXPECT_EQ(channels, (json{{"ok", true}, {"value", nullptr}})) << channels.dump();
}

// Told in the decoder's words with the place, never in the JSON library's.
TEST_F(HostileInput, ArgumentsThatAreNotJsonAnswerInTheEnvelope) {
  const std::pair<std::string, std::string> cases[] = {
      {"not json", "unexpected `o` at line 1, column 2"},
      {R"({"jobId":1e400})", "the number `1e400` at line 1, column 14 is too large"},
      {R"({"jobId":"x")", "the text ends before the JSON value is complete, at line 1, column 13"},
  };
  for (const auto& [body, refusal] : cases) {
    EXPECT_EQ(invoke_text("media_cancel", body),
              (json{{"ok", false}, {"error", "the arguments are not JSON: " + refusal}}))
        << body;
  }
}

// Bodies far past what the page sends a command are refused on their length, unread by the JSON
// reader (a body of brackets would otherwise be refused as too deep), through the real transport.
TEST_F(HostileInput, BodiesPastTheirCommandsLimitAreRefusedBeforeTheyAreParsed) {
  for (const std::string command :
       {"crash_breadcrumb", "crash_report", "analytics_track", "llm_stream", "media_cancel"}) {
    const std::size_t limit = commands::find_command_spec(command)->max_body_bytes;
    const std::string body(limit + 1, '[');
    EXPECT_EQ(invoke_text(command, body),
              (json{{"ok", false},
                    {"error", "the arguments are too large: " + std::to_string(limit + 1) +
                                  " bytes, command `" + command + "` takes at most " +
                                  std::to_string(limit)}}))
        << command;
  }
}

// A JSON body declared past every command's ceiling is refused before a byte of it is read: the
// transport never holds a body of any size to refuse it (the declared 200 MB never come).
TEST_F(HostileInput, AJsonBodyPastTheCeilingIsRefusedUnread) {
  const int socket_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(socket_fd, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(host().port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const std::string request =
      "POST /invoke/crash_report HTTP/1.1\r\nHost: 127.0.0.1\r\n"
      "Content-Type: application/json\r\nContent-Length: 200000000\r\n\r\n[[[[";
  ASSERT_EQ(::send(socket_fd, request.data(), request.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(request.size()));
  std::string answer;
  char buffer[4096];
  for (ssize_t got; (got = ::recv(socket_fd, buffer, sizeof buffer, 0)) > 0;) {
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(socket_fd);
  const auto body = answer.find("\r\n\r\n");
  ASSERT_NE(body, std::string::npos) << answer;
  EXPECT_EQ(
      json::parse(answer.substr(body + 4)),
      (json{{"ok", false}, {"error", "the arguments are too large: more than 67108864 bytes"}}));
}

// A body that is JSON but no object would read as "no arguments": the commands without required
// arguments would run, some of them changing state (the saved service addresses, the proxies).
TEST_F(HostileInput, EveryCommandRefusesArgumentsThatAreNotAnObject) {
  const auto refused = json{{"ok", false}, {"error", "the arguments are not a JSON object: null"}};
  for (const auto& spec : commands::command_list()) {
    EXPECT_EQ(invoke_text(spec.name, "null"), refused) << spec.name;
  }
  for (const auto& [body, type] :
       {std::pair{"[]", "array"}, {"1", "number"}, {"\"x\"", "string"}}) {
    EXPECT_EQ(invoke_text("rorov_set_endpoints", body)["error"],
              std::string("the arguments are not a JSON object: ") + type);
  }
  // No body is no arguments, as before.
  EXPECT_EQ(invoke_text("store_read_channels", ""), (json{{"ok", true}, {"value", nullptr}}));
}

TEST_F(HostileInput, AnImportOfTooManyPathsIsRefusedBeforeItStarts) {
  const auto project = make_project("p1");
  const json paths(std::vector<json>(10'001, (host().root() / "missing.mp4").string()));
  const auto answer = invoke("media_import", {{"projectDir", project.string()}, {"paths", paths}});
  EXPECT_EQ(answer["ok"], false);
  // Only the error: an answer for each of 10001 paths says nothing a reader can use.
  EXPECT_EQ(answer.value("error", json()),
            "invalid args `paths` for command `media_import`: argument `paths` holds more than "
            "10000 items");
}

TEST_F(HostileInput, NulInAPathWritesNothing) {
  const auto outside = host().root() / "outside";
  const auto victim = outside / "victim";
  write_file(victim, "the user's own file");
  const auto project = make_project("p1");
  write_file(project / "render" / "cut.mp4", "rendered");
  const std::string nul = std::string(1, '\0');

  const std::string refused = "the text holds a NUL character (U+0000)";
  const struct {
    std::string command;
    json args;
    std::string argument;
  } cases[] = {
      {"media_write_srt",
       {{"cues", {{{"start", 0}, {"end", 1}, {"text", "ทับไฟล์"}}}},
        {"outPath", victim.string() + nul + ".srt"}},
       "outPath"},
      {"files_copy_out",
       {{"projectDir", project.string()},
        {"src", "render/cut.mp4"},
        {"dest", victim.string() + nul + ".mp4"}},
       "dest"},
      {"files_write_png",
       {{"projectDir", project.string()},
        {"relPath", "victim" + nul + ".png"},
        {"base64", "iVBORw0KGgpwbmctYm9keQ=="}},
       "relPath"},
  };
  for (const auto& c : cases) {
    const auto answer = invoke(c.command, c.args);
    EXPECT_EQ(answer, (json{{"ok", false},
                            {"error", "invalid args `" + c.argument + "` for command `" +
                                          c.command + "`: " + refused}}))
        << answer.dump();
  }
  EXPECT_EQ(read_file(victim), "the user's own file");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside), {}), 1);
  EXPECT_FALSE(std::filesystem::exists(project / "victim"));
}

TEST_F(HostileInput, KeysGivenTwiceFollowTheRecordThatHoldsThem) {
  EXPECT_EQ(invoke_text("media_snap_range",
                        R"({"words":[],"start":0,"end":1,"options":{"leadMs":10,"leadMs":500}})"),
            (json{{"ok", false},
                  {"error",
                   "invalid args `options` for command `media_snap_range`: duplicate field "
                   "`leadMs`"}}));
  EXPECT_EQ(invoke_text("llm_agent",
                        R"({"request":{"messages":[{"text":"a"}],"messages":[{"text":"b"}]},)"
                        R"("streamId":"s1","onEvent":"__CHANNEL__:1"})"),
            (json{{"ok", false},
                  {"error",
                   "invalid args `request` for command `llm_agent`: duplicate field "
                   "`messages`"}}));

  // The channel list is a plain JSON value: the later value is kept.
  const auto written =
      invoke_text("store_write_channels", R"({"schemaVersion":4,"data":{"a":1,"a":[2]}})");
  ASSERT_EQ(written["ok"], true) << written.dump();
  const auto read = invoke("store_read_channels", json::object());
  EXPECT_EQ(read["value"]["data"], (json{{"a", {2}}})) << read.dump();
}

}  // namespace
}  // namespace zorvik::testhost
