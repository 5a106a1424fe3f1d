// The protocol layer shared by the endpoint and the bridge: validation, version check and
// negotiation, the answers it gives itself, the checks of `tools/call`, and the manifest.
#include "mcp/jsonrpc.hpp"
#include "core/base64.hpp"
#include "mcp/server_identity.hpp"
#include "mcp/tool_manifest.hpp"

#include <gtest/gtest.h>

#include <set>

namespace zorvik::mcp {
namespace {

using nlohmann::json;

// The handler of these tests: records the call and answers a fixed result.
struct Calls {
  std::vector<std::pair<std::string, json>> seen;
  // The handler keeps a pointer to this object, so the Calls must stay alive and in place for as
  // long as the handler may run.
  ToolCallHandler handler() {
    return [this](const std::string& name, const json& arguments) {
      seen.emplace_back(name, arguments);
      // The result carries no resultType; where a test finds one in the answer, the dispatcher
      // added it.
      return std::expected<json, std::string>(json{{"content", json::array()}, {"isError", false}});
    };
  }
};

// Each message gets a recorder of its own, thrown away with the version_refused flag. Tests that
// need either of them call mcp_dispatch directly. An empty optional means that nothing is to be
// sent back.
std::optional<json> answer(const json& message) {
  Calls calls;
  auto out = mcp_dispatch(message, calls.handler());
  return out ? std::optional<json>(out->message) : std::nullopt;
}

TEST(McpDispatch, RefusesWhatIsNotOneRequestAndIgnoresNotifications) {
  // The array holds a valid ping, yet it is refused as a whole, with a null id, instead of being
  // answered for its one element.
  const auto batch = answer(json::parse(R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])"));
  ASSERT_TRUE(batch);
  // The J delimiter is needed because the message itself contains a closing bracket followed by a
  // quote, which would end a plain raw string early.
  EXPECT_EQ(*batch, json::parse(R"J({"jsonrpc":"2.0","id":null,"error":{"code":-32600,
      "message":"expected one JSON-RPC object (batches are not supported)"}})J"));
  // With neither an id nor a method the message is no notification and no reply, so it earns an
  // error. The silent cases below each have one of the two.
  const auto neither = answer(json::parse(R"({"jsonrpc":"2.0","params":{}})"));
  ASSERT_TRUE(neither);
  EXPECT_EQ(*neither, json::parse(R"({"jsonrpc":"2.0","id":null,
      "error":{"code":-32600,"message":"missing method"}})"));
  // A notification, a client's reply, and a method that is not a string beside an id.
  EXPECT_FALSE(answer(json::parse(R"({"jsonrpc":"2.0","method":"notifications/initialized"})")));
  EXPECT_FALSE(answer(json::parse(R"({"jsonrpc":"2.0","id":7,"result":{}})")));
  EXPECT_FALSE(answer(json::parse(R"({"id":7,"method":5})")));
}

// An id of null counts as an id: the first ping is answered with null, whereas a message that has
// a method but no id gets no answer at all.
TEST(McpDispatch, AnswersPingEmptyAndEveryOtherResultAsComplete) {
  // A strict client refuses any member in ping's result, so it stays empty.
  EXPECT_EQ(answer(json::parse(R"({"jsonrpc":"2.0","id":null,"method":"ping"})")),
            json::parse(R"({"jsonrpc":"2.0","id":null,"result":{}})"));
  // A string id comes back as a string. The request leaves out its jsonrpc member and is still
  // served, while the answer always states it.
  EXPECT_EQ(answer(json::parse(R"({"id":"a","method":"prompts/list"})")),
            json::parse(R"({"jsonrpc":"2.0","id":"a","result":{"prompts":[],
                "resultType":"complete"}})"));
  EXPECT_EQ(answer(json::parse(R"({"id":2,"method":"resources/list"})")),
            json::parse(R"({"jsonrpc":"2.0","id":2,"result":{"resources":[],
                "resultType":"complete"}})"));
  // Listing resources gives an empty list but reading one is an unknown method, so the two must
  // not be handled by a common prefix.
  EXPECT_EQ(answer(json::parse(R"({"id":3,"method":"resources/read"})")),
            json::parse(R"({"jsonrpc":"2.0","id":3,"error":{"code":-32601,
                "message":"method not found: resources/read"}})"));
  // Written compactly, keys in byte order.
  EXPECT_EQ(answer_text(*answer(json::parse(R"({"id":1,"method":"ping"})"))),
            R"({"id":1,"jsonrpc":"2.0","result":{}})");
}

TEST(McpDispatch, NegotiatesTheProtocolVersion) {
  struct Case {
    // Held as JSON so that a case can ask with a number; null stands for a request without params.
    json asked;
    std::string answered;
  };
  // Three versions are echoed. The others all get 2025-11-25, and that includes 2026-07-28,
  // although server/discover lists it as supported: initialize does not agree to it.
  const Case cases[] = {
      {"2025-06-18", "2025-06-18"}, {"2025-03-26", "2025-03-26"}, {"2025-11-25", "2025-11-25"},
      {"2026-07-28", "2025-11-25"}, {"2024-11-05", "2025-11-25"}, {5, "2025-11-25"},
      {nullptr, "2025-11-25"},
  };
  for (const auto& c : cases) {
    json message = {{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}};
    // For the null case the params are left out entirely, which differs from sending
    // protocolVersion as null.
    if (!c.asked.is_null()) {
      message["params"] = {{"protocolVersion", c.asked}};
    }
    const auto out = answer(message);
    ASSERT_TRUE(out);
    EXPECT_EQ((*out)["result"]["protocolVersion"], c.answered) << c.asked;
  }
  const auto init = answer(json::parse(R"({"id":1,"method":"initialize"})"));
  // Refers into `init`, which therefore has to stay in scope for the checks that follow.
  const auto& result = (*init)["result"];
  EXPECT_EQ(result["capabilities"], json::parse(R"({"tools":{"listChanged":false}})"));
  EXPECT_EQ(result["serverInfo"]["name"], "Zorvik");
  EXPECT_EQ(result["serverInfo"]["version"], ZORVIK_VERSION);
  // The beginning and the end of the instructions are pinned; the text between them can change
  // without touching this test.
  EXPECT_TRUE(result["instructions"].get<std::string>().starts_with(
      "Zorvik is the user's AI video editor (Thai creators)."));
  EXPECT_TRUE(result["instructions"].get<std::string>().ends_with(
      "Reply to the user in their language (usually Thai)."));
  EXPECT_EQ(result["resultType"], "complete");

  const auto discover = answer(json::parse(R"({"id":1,"method":"server/discover"})"));
  // JSON arrays compare element by element, so this holds the order, newest first, as well as the
  // set.
  EXPECT_EQ((*discover)["result"]["supportedVersions"],
            json::parse(R"(["2026-07-28","2025-11-25","2025-06-18","2025-03-26"])"));
  EXPECT_EQ((*discover)["result"]["_meta"]["io.modelcontextprotocol/serverInfo"], server_info());
}

TEST(McpDispatch, RefusesAProtocolVersionItDoesNotSpeak) {
  Calls calls;
  const auto refused = mcp_dispatch(json::parse(R"({"id":9,"method":"tools/list",
          "params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"2024-11-05"}}})"),
                                    calls.handler());
  ASSERT_TRUE(refused);
  // The flag lets a caller tell this refusal from other errors without reading the message. Over
  // HTTP the same refusal has status 400, where an ordinary JSON-RPC answer has 200.
  EXPECT_TRUE(refused->version_refused);
  // The answer repeats the version asked for and lists those that would be accepted, so a client
  // can choose another and try again.
  EXPECT_EQ(refused->message, json::parse(R"({"jsonrpc":"2.0","id":9,"error":{"code":-32022,
      "message":"unsupported protocol version","data":{"supported":
      ["2026-07-28","2025-11-25","2025-06-18","2025-03-26"],"requested":"2024-11-05"}}})"));
  // The newest version, and a `_meta` that names none, pass.
  for (const char* params :
       {R"({"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28"}})",
        R"({"_meta":{"io.modelcontextprotocol/protocolVersion":5}})", R"({"_meta":"x"})"}) {
    // A version that is a number and a `_meta` that is a string are both read as naming no
    // version, not as a bad one.
    const auto passed =
        mcp_dispatch(json{{"id", 1}, {"method", "tools/list"}, {"params", json::parse(params)}},
                     calls.handler());
    ASSERT_TRUE(passed);
    EXPECT_FALSE(passed->version_refused) << params;
    // A full tool list shows that the request went on to its method and was not merely let past
    // the version check.
    EXPECT_EQ(passed->message["result"]["tools"].size(), 17u) << params;
  }
}

TEST(McpDispatch, ChecksAToolCallBeforeItRuns) {
  struct Case {
    const char* params;
    const char* message;
  };
  // "Render" differs from a real tool in its first letter's case, so names are matched exactly.
  // Null arguments are refused here, while arguments left out are accepted further down: absent
  // and null are not the same.
  const Case refused[] = {
      {R"("x")", "tools/call needs a name"},
      {R"({"arguments":{}})", "tools/call needs a name"},
      {R"({"name":3})", "tools/call needs a name"},
      {R"({"name":"Render"})", "unknown tool: Render"},
      {R"({"name":"render","arguments":null})", "arguments must be an object"},
      {R"({"name":"render","arguments":[]})", "arguments must be an object"},
  };
  for (const auto& c : refused) {
    // A new recorder per case, so a handler call in one case cannot be mistaken for one in
    // another.
    Calls calls;
    const auto out =
        mcp_dispatch(json{{"id", 4}, {"method", "tools/call"}, {"params", json::parse(c.params)}},
                     calls.handler());
    ASSERT_TRUE(out);
    // The whole error object is compared, so an extra member such as `data` would fail the case
    // too.
    EXPECT_EQ(out->message["error"], json({{"code", -32602}, {"message", c.message}})) << c.params;
    // The handler was never reached, which is the point of the check: a malformed call must not
    // start any work.
    EXPECT_TRUE(calls.seen.empty());
  }
  Calls calls;
  const auto ran =
      mcp_dispatch(json::parse(R"({"id":5,"method":"tools/call","params":{"name":"get_credits"}})"),
                   calls.handler());
  // Stops the test unless exactly one call was recorded, as the next lines read element 0.
  ASSERT_EQ(calls.seen.size(), 1u);
  EXPECT_EQ(calls.seen[0].first, "get_credits");
  // The request had no arguments, and the handler receives an empty object in their place, so it
  // need not deal with a missing value.
  EXPECT_EQ(calls.seen[0].second, json::object());
  EXPECT_EQ(ran->message["result"],
            json::parse(R"({"content":[],"isError":false,"resultType":"complete"})"));

  // A failure text is a tool result, never a JSON-RPC error.
  const auto failed = mcp_dispatch(
      json::parse(R"({"id":6,"method":"tools/call","params":{"name":"render","arguments":{}}})"),
      [](const std::string&, const json&) {
        // The std::unexpected wrapper is essential: a bare string would convert to JSON and count
        // as a successful result.
        return std::expected<json, std::string>(std::unexpected(std::string("ไม่ได้")));
      });
  EXPECT_EQ(failed->message, json::parse(R"({"jsonrpc":"2.0","id":6,"result":{"content":[
      {"type":"text","text":"ไม่ได้"}],"isError":true,"resultType":"complete"}})"));
}

TEST(McpParse, WordsItsRefusalForEachTransport) {
  // Over HTTP the message is the fixed text, compared in full; for the bridge it goes on after a
  // colon, and what follows is left open.
  const auto http = mcp_parse("{nope", ParseWording::http);
  ASSERT_FALSE(http);
  EXPECT_EQ(http.error(),
            json::parse(
                R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"parse error"}})"));
  const auto bridge = mcp_parse("{nope", ParseWording::bridge);
  ASSERT_FALSE(bridge);
  EXPECT_TRUE(bridge.error()["error"]["message"].get<std::string>().starts_with("parse error: "));
  // The quotes are in order but the byte FF cannot occur in UTF-8, so the text is refused as JSON.
  EXPECT_FALSE(mcp_parse("\"\xff\"", ParseWording::http));
  // A message without a method parses well. Judging what a message means is left to mcp_dispatch.
  EXPECT_EQ(mcp_parse(R"({"id":1})", ParseWording::http), json::parse(R"({"id":1})"));
}

TEST(McpManifest, ListsTheSeventeenToolsInOrderWithTheirHints) {
  // The order counts: the checks at the end of this test pick tools by position, so a tool
  // inserted in the middle shifts them.
  const std::vector<std::string> names = {
      "list_channels",    "list_projects",  "get_project",      "create_project_from_script",
      "list_scenes",      "set_scene_text", "synthesize_voice", "find_visuals",
      "set_scene_visual", "animate_scenes", "import_footage",   "set_finish",
      "render",           "save_video",     "get_job_status",   "cancel_job",
      "get_credits"};
  const auto& list = mcp_tools_list();
  // Must stop the test on a mismatch, since the loop indexes the list by the expected names.
  ASSERT_EQ(list.size(), names.size());
  std::set<std::string> seen;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto& tool = list[i];
    EXPECT_EQ(tool["name"], names[i]);
    EXPECT_TRUE(seen.insert(names[i]).second);
    // `writes` and `costs` belong to the manifest entry in the program, read through mcp_find_tool
    // below. Clients are given the annotations instead.
    EXPECT_FALSE(tool.contains("writes"));
    EXPECT_FALSE(tool.contains("costs"));
    EXPECT_EQ(tool["annotations"]["title"], tool["title"]);
    EXPECT_EQ(tool["annotations"]["destructiveHint"], false);
    // Every schema is a closed object whose required arguments it declares.
    const auto& schema = tool["inputSchema"];
    EXPECT_EQ(schema["type"], "object");
    // Arguments that a schema does not name are ruled out, so a new argument has to be declared
    // there before clients can send it.
    EXPECT_EQ(schema["additionalProperties"], false);
    for (const auto& required : schema["required"]) {
      EXPECT_TRUE(schema["properties"].contains(required.get<std::string>())) << names[i];
    }
  }
  // Reads the manifest entry, not the listed JSON, and turns `writes` round: a tool that writes is
  // not read-only.
  const auto hints = [&](std::string_view name) {
    const auto* tool = mcp_find_tool(name);
    EXPECT_NE(tool, nullptr);
    return json{{"readOnly", !tool->writes}, {"costs", tool->costs}};
  };
  // Position 12, counted from 0, is render: it changes things and reaches beyond the app, so
  // neither the read-only nor the idempotent hint is set.
  EXPECT_EQ(list[12]["annotations"], json::parse(R"({"title":"ตัดต่อ","readOnlyHint":false,
      "destructiveHint":false,"idempotentHint":false,"openWorldHint":true})"));
  // Position 14 is get_job_status, the opposite case: it just reads, so calling it again is
  // harmless.
  EXPECT_EQ(list[14]["annotations"], json::parse(R"({"title":"สถานะงาน","readOnlyHint":true,
      "destructiveHint":false,"idempotentHint":true,"openWorldHint":false})"));
  EXPECT_EQ(hints("set_scene_text"), json({{"readOnly", false}, {"costs", false}}));
  // A name in the wrong case finds nothing and gives null, matching the "unknown tool: Render"
  // answer above.
  EXPECT_EQ(mcp_find_tool("Render"), nullptr);
  // Position 3 is create_project_from_script. A script is all it demands; the ratio is optional
  // but limited to the four listed.
  EXPECT_EQ(list[3]["inputSchema"]["required"], json::parse(R"(["script"])"));
  EXPECT_EQ(list[3]["inputSchema"]["properties"]["ratio"]["enum"],
            json::parse(R"(["9:16","1:1","4:5","16:9"])"));
}

TEST(McpServerInfo, CarriesTheIconAsA64PixelRgbaPng) {
  const auto& info = server_info();
  EXPECT_EQ(info["title"], "Zorvik");
  EXPECT_TRUE(info["websiteUrl"].get<std::string>().starts_with("https://"));
  const auto& icon = info["icons"][0];
  EXPECT_EQ(icon["mimeType"], "image/png");
  EXPECT_EQ(icon["sizes"], json::parse(R"(["64x64"])"));
  const std::string src = icon["src"];
  const std::string prefix = "data:image/png;base64,";
  // Checked first because the next line cuts the prefix off by its length, whatever the text
  // begins with.
  ASSERT_TRUE(src.starts_with(prefix));
  const auto png = core::base64_decode(src.substr(prefix.size()));
  ASSERT_TRUE(png.has_value());
  // The highest byte read below is number 25, so more than 26 bytes leaves each of those reads
  // inside the data.
  ASSERT_GT(png->size(), 26u);
  // The signature contains no zero byte, so comparing with a C string covers all eight bytes.
  EXPECT_EQ(png->substr(0, 8), "\x89PNG\r\n\x1a\n");
  // IHDR: width and height 64, 8 bits, colour type 6 (RGBA).
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>((*png)[i]); };
  // PNG stores numbers with the highest byte first: 0, 0, 0, 64 gives 64. The first 16 bytes are
  // the signature, the chunk's length and its name, so the width starts at 16 and the height at
  // 20. `byte` returns unsigned values, which keeps a byte above 127 from turning negative in the
  // shift.
  EXPECT_EQ(byte(16) << 24 | byte(17) << 16 | byte(18) << 8 | byte(19), 64);
  EXPECT_EQ(byte(20) << 24 | byte(21) << 16 | byte(22) << 8 | byte(23), 64);
  EXPECT_EQ(byte(24), 8);
  EXPECT_EQ(byte(25), 6);
}

}  // namespace
}  // namespace zorvik::mcp
