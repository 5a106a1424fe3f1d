// The real `zorvik --mcp` as an MCP client starts it: lines in, answers out. With the app closed
// it answers the handshake and the tool list itself; with a server running (this process's, on
// the same data folder) it passes each line on and writes the server's answer as it came.
#include "core/subprocess.hpp"
#include "mcp/mcp_texts.hpp"
#include "mcp_test_support.hpp"

#include <fstream>

namespace zorvik::mcp {
namespace {

using nlohmann::json;

// Each test gets its own temp_ folder, and the child process is pointed into it, so the bridge and
// the state made in the test meet in the same data folder.
class McpBridge : public ::testing::Test {
 protected:
  // Has to name the folder the child works out from the XDG_DATA_HOME that run_bridge sets. A
  // config written elsewhere would not be found, and the pass-through test would get the local
  // answer.
  std::filesystem::path data_dir() const {
    return temp_.path() / "xdg-data" / "com.velquorin.zorvik";
  }

  // The bridge's output lines for `input`.
  std::vector<std::string> run_bridge(std::string input) {
    core::SubprocessOptions options;
    options.program = ZORVIK_EXECUTABLE_PATH;
    options.args = {"--mcp"};
    // The whole input is handed over up front, so a test cannot react to one answer before it
    // sends the next line.
    options.stdin_mode = core::StdinMode::data;
    options.stdin_data = std::move(input);
    options.stdout_options = core::OutputOptions::captured();
    options.stderr_options = core::OutputOptions::captured();
    options.environment.set = {{"HOME", temp_.path().string()},
                               {"XDG_DATA_HOME", (temp_.path() / "xdg-data").string()},
                               {"XDG_CACHE_HOME", (temp_.path() / "xdg-cache").string()}};
    // Without these two variables the child has no display server to connect to, so a run does not
    // depend on the desktop session of the machine.
    options.environment.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    options.timeout = std::chrono::seconds(120);  // a hang guard only
    auto result = core::run(std::move(options));
    EXPECT_TRUE(result.has_value());
    // EXPECT only records a failure, and ASSERT cannot be used in a function that returns a value,
    // so this return is what keeps the lines below from reading a result that is not there.
    if (!result) {
      return {};
    }
    // These two checks apply to each run in this fixture: even after a malformed line or a refused
    // call the bridge has to exit with 0 and leave stderr empty.
    EXPECT_EQ(result->exit_code, 0);
    EXPECT_EQ(result->stderr_text, "");
    std::vector<std::string> lines;
    std::size_t start = 0;
    const std::string& out = result->stdout_text;
    // Cuts the output at each newline: "a\nb\n" gives "a" from 0, "b" from 2, and stops when start
    // reaches 4, the size. Text after the last newline fails the test and is left out.
    while (start < out.size()) {
      const auto end = out.find('\n', start);
      EXPECT_NE(end, std::string::npos) << "every answer ends its line";
      if (end == std::string::npos) {
        break;
      }
      lines.push_back(out.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }

  zorvik::testing::ScopedTempFolder temp_;
};

constexpr std::string_view kInitialize =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
    R"("capabilities":{},"clientInfo":{"name":"t","version":"1"}}})";

TEST_F(McpBridge, WithTheAppClosedItAnswersTheHandshakeAndTheToolsItself) {
  // Eight lines go in and six answers come out: the notification and the line of blanks get none.
  // The first line ends in CRLF and the last has no newline at all, yet both must be answered.
  const std::string input =
      std::string(kInitialize) + "\r\n" +
      R"({"jsonrpc":"2.0","method":"notifications/initialized"})" + "\n" + "   \n" +
      R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})" + "\n" +
      R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"render","arguments":{"project_id":"p"}}})" +
      "\n" + R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"nope"}})" + "\n" +
      R"({"jsonrpc":"2.0","id":5,)" + "\n" + R"({"jsonrpc":"2.0","id":6,"method":"ping"})";
  const auto lines = run_bridge(input);
  ASSERT_EQ(lines.size(), 6u);
  const auto init = json::parse(lines[0]);
  EXPECT_EQ(init["id"], 1);
  EXPECT_EQ(init["result"]["protocolVersion"], "2025-06-18");
  EXPECT_EQ(init["result"]["serverInfo"]["name"], "Zorvik");
  EXPECT_EQ(init["result"]["serverInfo"]["icons"].size(), 1u);
  EXPECT_FALSE(init["result"]["instructions"].get<std::string>().empty());
  EXPECT_EQ(json::parse(lines[1])["result"]["tools"].size(), 17u);
  // Both sides are parsed before they are compared, so key order and spacing in the bridge's line
  // do not matter here.
  EXPECT_EQ(json::parse(lines[2]), json::parse(R"({"jsonrpc":"2.0","id":3,"result":{"content":[
      {"type":"text","text":"ติดต่อแอป Zorvik ไม่ได้ — เปิดแอป Zorvik และเปิด ตั้งค่า › MCP › \"เชื่อมต่อ Claude\" แล้วลองอีกครั้ง"}],
      "isError":true,"resultType":"complete"}})"));
  EXPECT_EQ(json::parse(lines[3])["error"],
            json::parse(R"({"code":-32602,"message":"unknown tool: nope"})"));
  // This line breaks off after its id, so it is not valid JSON as a whole; the answer carries a
  // null id, not 5.
  const auto broken = json::parse(lines[4]);
  EXPECT_EQ(broken["id"], nullptr);
  EXPECT_EQ(broken["error"]["code"], -32700);
  EXPECT_TRUE(broken["error"]["message"].get<std::string>().starts_with("parse error: "));
  // Compared as text, unlike the answers above, which pins the exact form of the line: keys in
  // sorted order and no spaces.
  EXPECT_EQ(lines[5], R"({"id":6,"jsonrpc":"2.0","result":{}})");
  // It never touched the data folder.
  EXPECT_FALSE(std::filesystem::exists(temp_.path() / "xdg-data"));
}

TEST_F(McpBridge, ALineThatIsNotUtf8EndsTheBridge) {
  // The byte 0xFF cannot occur in UTF-8. The ping before it is answered and the ping after it is
  // not, while run_bridge still expects exit code 0 and an empty stderr.
  const auto lines = run_bridge(std::string(R"({"id":1,"method":"ping"})") + "\n\xff\xfe\n" +
                                R"({"id":2,"method":"ping"})" + "\n");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], R"({"id":1,"jsonrpc":"2.0","result":{}})");
}

TEST_F(McpBridge, WithTheServerOnItPassesEachLineThrough) {
  McpConfig config;
  config.port = 0;
  // The config goes to disk before the state is created on that folder, and the server is switched
  // on before the bridge starts; otherwise the lines would be answered locally.
  ASSERT_TRUE(write_mcp_config(data_dir(), config));
  auto state = McpState::create(data_dir());
  auto sink = std::make_shared<testing::RecordingSink>();
  // Answers each call from inside the sink and puts the called tool's name in the reply, so the
  // text checked below shows that the request reached the server and its answer came back.
  sink->on_call = [state](const json& call) {
    mcp_reply(*state, call["id"], true, json{{"job_id", "render-7"}, {"name", call["name"]}});
  };
  ASSERT_TRUE(mcp_set_enabled(*state, true, sink));

  const auto lines = run_bridge(
      std::string(R"({"jsonrpc":"2.0","method":"notifications/initialized"})") + "\n" +
      R"({"jsonrpc":"2.0","id":"c1","method":"tools/call","params":{"name":"render","arguments":{"project_id":"p"}}})" +
      "\n" +
      // A version the server refuses with 400: the bridge answers the same refusal itself.
      R"({"jsonrpc":"2.0","id":2,"method":"tools/list","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"1999-01-01"}}})" +
      "\n");
  // Three lines went in; the notification is passed on without producing an output line.
  ASSERT_EQ(lines.size(), 2u);
  const auto events = sink->wait_for(1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].second["args"], json::parse(R"({"project_id":"p"})"));
  // The server's body, byte for byte.
  EXPECT_EQ(
      lines[0],
      R"({"id":"c1","jsonrpc":"2.0","result":{"content":[{"text":"{\n  \"job_id\": \"render-7\",\n  \"name\": \"render\"\n}","type":"text"}],"isError":false,"resultType":"complete","structuredContent":{"job_id":"render-7","name":"render"}}})");
  EXPECT_EQ(json::parse(lines[1])["error"]["code"], -32022);
}

TEST_F(McpBridge, AWrongTokenOrAStalePortGetsTheLocalAnswer) {
  McpConfig config;
  config.port = 0;
  ASSERT_TRUE(write_mcp_config(data_dir(), config));
  auto state = McpState::create(data_dir());
  auto sink = std::make_shared<testing::RecordingSink>();
  ASSERT_TRUE(mcp_set_enabled(*state, true, sink));
  const std::string call =
      R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"get_credits"}})";
  // The explicit json::array makes the content a list with one object in it, built from the type
  // and text pairs.
  const json unreachable = {
      {"content", json::array({{{"type", "text"}, {"text", std::string(texts::kAppUnreachable)}}})},
      {"isError", true},
      {"resultType", "complete"}};

  // Starts from the running state's settings and changes the token alone, so the token is the one
  // reason for the bridge to fall back. It is written after the server is enabled, so that the
  // child finds this version.
  McpConfig wrong = state->config_copy();
  wrong.token = std::string(64, 'a');
  ASSERT_TRUE(write_mcp_config(data_dir(), wrong));
  auto lines = run_bridge(call + "\n");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(json::parse(lines[0])["result"], unreachable);

  // The second case sends the same call once the server is off and expects the same fallback
  // answer.
  ASSERT_TRUE(mcp_set_enabled(*state, false, sink));
  lines = run_bridge(call + "\n");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(json::parse(lines[0])["result"], unreachable);
  // Checked once at the end, so it covers both runs: neither call may have reached the sink.
  EXPECT_TRUE(sink->wait_for(0).empty());
}

}  // namespace
}  // namespace zorvik::mcp
