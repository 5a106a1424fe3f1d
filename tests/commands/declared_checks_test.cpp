// The checks the dispatch makes from the declarations alone, before any handler runs: paths
// without NUL, and keys given twice refused in the records that refuse them and kept (the later
// value) everywhere else. The arguments arrive as text, as from a transport.
#include "commands/dispatch.hpp"

#include "commands/fake_transport.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace zorvik::commands {
namespace {

using nlohmann::json;
using testing::Answer;
using testing::make_call;
using testing::Recorder;

// Answers the arguments it decoded, so that a call refused before it runs shows as a rejection
// and a call let through shows the values that were kept.
Reply echo(CallContext& call) {
  json out = json::object();
  for (const auto& arg : call.spec().args) {
    if (arg.type == ArgType::channel) {
      if (auto channel = call.required<std::shared_ptr<core::Channel>>(arg.name); !channel) {
        return channel.error();
      }
    } else if (arg.optional) {
      auto value = call.optional<json>(arg.name);
      if (!value) {
        return value.error();
      }
      if (*value) {
        out[arg.name] = **value;
      }
    } else {
      auto value = call.required<json>(arg.name);
      if (!value) {
        return value.error();
      }
      out[arg.name] = *value;
    }
  }
  return Reply::ok(out);
}

const CommandRegistry& checked_registry() {
  static const CommandRegistry instance = [] {
    CommandRegistry registry;
    for (const auto* name : {"media_snap_range", "store_write_channels"}) {
      registry.add_quick(name, echo);
    }
    for (const auto* name : {"llm_agent", "llm_complete", "media_render", "media_write_srt",
                             "files_remove_renders", "files_copy_out", "media_transcribe"}) {
      registry.add_long(name, echo);
    }
    return registry;
  }();
  return instance;
}

// The call with its arguments read from `body`, dispatched and answered.
Answer call_with_body(const std::string& name, const std::string& body) {
  Recorder recorder;
  CommandCall call = make_call(name, json::object(), recorder);
  const auto set = set_payload(call, body, false);
  EXPECT_TRUE(set) << body;
  EXPECT_TRUE(dispatch_command(checked_registry(), std::move(call)));
  return recorder.wait();
}

std::string refusal(std::string_view argument, std::string_view command, std::string_view text) {
  return json("invalid args `" + std::string(argument) + "` for command `" + std::string(command) +
              "`: " + std::string(text))
      .dump();
}

struct Case {
  std::string command;
  std::string body;
  std::string answer;  // the resolved value, or the rejection
};

void expect(const Case& c) {
  const Answer answer = call_with_body(c.command, c.body);
  EXPECT_EQ(answer.json, c.answer) << c.command << " " << c.body;
}

TEST(DeclaredChecks, KeysGivenTwiceAreRefusedOnlyWhereTheRecordRefusesThem) {
  constexpr std::string_view kMessages = R"("messages":[{"role":"user","text":"hi"}])";
  const Case cases[] = {
      // Margins and words refuse a key given twice.
      {"media_snap_range", R"({"words":[],"start":0,"end":1,"options":{"leadMs":10,"leadMs":500}})",
       refusal("options", "media_snap_range", "duplicate field `leadMs`")},
      {"media_snap_range",
       R"({"words":[{"text":"a","start":0,"end":1,"type":"word"},)"
       R"({"text":"b","start":1,"start":2,"end":3,"type":"word"}],"start":0,"end":1})",
       refusal("words", "media_snap_range", "[1]: duplicate field `start`")},
      // The first failure in parameter order is the one reported.
      {"media_snap_range", R"({"start":0,"end":1,"options":{"leadMs":1,"leadMs":2}})",
       refusal("words", "media_snap_range", "command media_snap_range missing required key words")},
      // The agent's request and its records refuse it, at any depth...
      {"llm_agent",
       "{\"request\":{" + std::string(kMessages) + "," + std::string(kMessages) +
           R"(},"streamId":"s","onEvent":"__CHANNEL__:1"})",
       refusal("request", "llm_agent", "duplicate field `messages`")},
      {"llm_agent",
       R"({"request":{"messages":[{"text":"a"},{"role":"user","text":"b","text":"c"}]},)"
       R"("streamId":"s","onEvent":"__CHANNEL__:1"})",
       refusal("request", "llm_agent", "messages[1]: duplicate field `text`")},
      {"llm_agent",
       R"({"request":{"messages":[{"toolCalls":[{"id":"1","id":"2","name":"n","args":{}}]}]},)"
       R"("streamId":"s","onEvent":"__CHANNEL__:1"})",
       refusal("request", "llm_agent", "messages[0].toolCalls[0]: duplicate field `id`")},
      // ...and a repeated member whose earlier value held a repeat is the one named.
      {"llm_agent",
       R"({"request":{"messages":[{"text":"a","text":"b"}],"messages":[]},)"
       R"("streamId":"s","onEvent":"__CHANNEL__:1"})",
       refusal("request", "llm_agent", "duplicate field `messages`")},
      // ...but not inside the plain JSON values it carries.
      {"llm_agent",
       R"({"request":{"messages":[{"raw":{"a":1,"a":2},"toolCalls":[{"id":"1","name":"n",)"
       R"("args":{"q":{"x":1,"x":2}}}]}],"tools":[{"name":"t","description":"d",)"
       R"("inputSchema":{"type":"object","type":"array"}}]},"streamId":"s","onEvent":"__CHANNEL__:1"})",
       R"({"request":{"messages":[{"raw":{"a":2},"toolCalls":[{"args":{"q":{"x":2}},"id":"1",)"
       R"("name":"n"}]}],"tools":[{"description":"d","inputSchema":{"type":"array"},"name":"t"}]},)"
       R"("streamId":"s"})"},
      // An argument given twice: only the later value counts, with its own keys.
      {"llm_agent",
       R"({"request":{"system":"a","system":"b"},"request":{"system":"c"},"streamId":"s",)"
       R"("onEvent":"__CHANNEL__:1"})",
       R"({"request":{"system":"c"},"streamId":"s"})"},
      {"llm_complete", R"({"request":{"system":"a","system":"b","messages":[]}})",
       refusal("request", "llm_complete", "duplicate field `system`")},
      // A generic value and the edit decision list keep the later value.
      {"store_write_channels", R"({"schemaVersion":4,"schemaVersion":5,"data":{"a":1,"a":[2]}})",
       R"({"data":{"a":[2]},"schemaVersion":5})"},
      {"media_render",
       R"({"projectDir":"/p","edl":{"fps":25,"fps":30},"outPath":"/o.mp4","jobId":"j"})",
       R"({"edl":{"fps":30},"jobId":"j","outPath":"/o.mp4","projectDir":"/p"})"},
  };
  for (const auto& c : cases) {
    expect(c);
  }
}

// A list argument of a million items costs seconds and a gigabyte before any handler could refuse
// it; the declarations cap every list argument at 10000 items. (The answers are compared by their
// outcome and rejection text only: an echo of 10000 items says nothing a reader can use.)
TEST(DeclaredChecks, ListArgumentsHoldAtMostTenThousandItems) {
  const auto list_of = [](std::size_t count, const json& item) {
    return json(std::vector<json>(count, item));
  };
  const json cue = {{"start", 0}, {"end", 1}, {"text", "a"}};
  const struct {
    std::string command;
    json args;
    std::string refusal;  // empty: the call goes through
  } cases[] = {
      {"files_remove_renders",
       {{"projectDir", "/p"}, {"paths", list_of(10'001, "render/a.mp4")}},
       refusal("paths", "files_remove_renders", "argument `paths` holds more than 10000 items")},
      {"media_write_srt",
       {{"cues", list_of(10'001, cue)}, {"outPath", "/o.srt"}},
       refusal("cues", "media_write_srt", "argument `cues` holds more than 10000 items")},
      {"files_remove_renders", {{"projectDir", "/p"}, {"paths", list_of(10'000, "a")}}, ""},
      {"media_write_srt", {{"cues", list_of(10'000, cue)}, {"outPath", "/o.srt"}}, ""},
      // Lists inside other arguments are their records' business.
      {"store_write_channels", {{"schemaVersion", 1}, {"data", {{"a", list_of(10'001, 1)}}}}, ""},
  };
  for (const auto& c : cases) {
    const Answer answer = call_with_body(c.command, c.args.dump());
    if (c.refusal.empty()) {
      EXPECT_EQ(answer.outcome, ReplyOutcome::resolved) << c.command;
    } else {
      EXPECT_EQ(answer.outcome, ReplyOutcome::rejected) << c.command;
      EXPECT_EQ(answer.json.substr(0, 300), c.refusal) << c.command;
    }
  }
}

TEST(DeclaredChecks, NulIsRefusedInPathsAndKeptInFreeText) {
  const std::string nul_text = "the text holds a NUL character (U+0000)";
  const Case cases[] = {
      {"media_write_srt", R"({"cues":[],"outPath":"/tmp/victim\u0000.srt"})",
       refusal("outPath", "media_write_srt", nul_text)},
      {"files_copy_out", R"({"projectDir":"/p","src":"render/a.mp4","dest":"/tmp/v\u0000.mp4"})",
       refusal("dest", "files_copy_out", nul_text)},
      {"files_copy_out", R"({"projectDir":"/p\u0000","src":"a","dest":"/tmp/b"})",
       refusal("projectDir", "files_copy_out", nul_text)},
      {"files_remove_renders", R"({"projectDir":"/p","paths":["render/a.mp4","render/b\u0000"]})",
       refusal("paths", "files_remove_renders", "[1]: " + nul_text)},
      // A path that is not a text is refused in the reader's words, as the handler would.
      {"media_write_srt", R"({"cues":[],"outPath":5})",
       refusal("outPath", "media_write_srt", "invalid type: integer `5`, expected a string")},
      {"files_remove_renders", R"({"projectDir":"/p","paths":["a",1]})",
       refusal("paths", "files_remove_renders",
               "[1]: invalid type: integer `1`, expected a string")},
      {"media_transcribe", R"({"projectDir":"/p","hash":"h","jobId":"j\u0000"})",
       refusal("jobId", "media_transcribe", nul_text)},
      // Free text keeps whatever its own cleaning does with it.
      {"media_transcribe", R"({"projectDir":"/p","hash":"h","prompt":"a\u0000b"})",
       R"({"hash":"h","projectDir":"/p","prompt":"a\u0000b"})"},
      {"llm_complete", R"({"request":{"messages":[{"role":"user","content":"a\u0000"}]}})",
       R"({"request":{"messages":[{"content":"a\u0000","role":"user"}]}})"},
  };
  for (const auto& c : cases) {
    expect(c);
  }
}

TEST(DeclaredChecks, ArgumentsThatAreNotJsonAreRefusedInOneWording) {
  const std::pair<std::string, std::string> cases[] = {
      {"not json", "unexpected `o` at line 1, column 2"},
      {R"({"jobId":1e400})", "the number `1e400` at line 1, column 14 is too large"},
      {"[[[[", "the text ends before the JSON value is complete, at line 1, column 5"},
      {"{\"a\":\"\xff\"}", "unexpected `\\xFF` at line 1, column 7"},
      // However long the text the reader stopped in, the refusal names only the place.
      {"{\"jobId\":\"" + std::string(1'000'000, 'a'),
       "the text ends before the JSON value is complete, at line 1, column 1000011"},
  };
  for (const auto& [body, refusal] : cases) {
    CommandCall call;
    call.name = "media_cancel";
    const auto set = set_payload(call, body, false);
    ASSERT_FALSE(set) << body.substr(0, 40);
    EXPECT_EQ(set.error(), json("the arguments are not JSON: " + refusal).dump());
  }

  CommandCall raw;
  raw.name = "cards_encode_push";
  ASSERT_TRUE(set_payload(raw, "\x01{", true));
  EXPECT_EQ(std::get<RawBody>(raw.payload).bytes, "\x01{");
}

// Every command's body is measured before it is parsed: one byte past its limit is refused on the
// length (a body of brackets, which the reader would refuse as too deep, shows nothing parsed it),
// and a body at the limit reaches the reader.
TEST(DeclaredChecks, EveryCommandRefusesABodyPastItsLimitUnparsed) {
  for (const auto& spec : command_list()) {
    ASSERT_GT(spec.max_body_bytes, 0u) << spec.name;
    CommandCall over;
    over.name = spec.name;
    const auto refused =
        set_payload(over, std::string(spec.max_body_bytes + 1, '['), spec.raw_body);
    ASSERT_FALSE(refused) << spec.name;
    EXPECT_EQ(
        refused.error(),
        json(fmt::format("the arguments are too large: {} bytes, command `{}` takes at most {}",
                         spec.max_body_bytes + 1, spec.name, spec.max_body_bytes))
            .dump());
    CommandCall at_limit;
    at_limit.name = spec.name;
    const auto read = set_payload(at_limit, std::string(spec.max_body_bytes, '['), spec.raw_body);
    if (spec.raw_body) {
      EXPECT_TRUE(read) << spec.name;
    } else {
      ASSERT_FALSE(read) << spec.name;
      EXPECT_EQ(read.error(),
                json("the arguments are not JSON: the value nests deeper than 512 levels").dump())
          << spec.name;
    }
  }
  // A name outside the table is held to the default.
  CommandCall unknown;
  unknown.name = "no_such_command";
  EXPECT_FALSE(set_payload(unknown, std::string(kDefaultBodyBytes + 1, ' '), false));
  EXPECT_TRUE(set_payload(unknown, "{}" + std::string(kDefaultBodyBytes - 2, ' '), false));
}

// A body that is JSON but not an object would read as "no arguments" and run every command whose
// arguments are all optional, some of which change state.
TEST(DeclaredChecks, ArgumentsThatAreNotAnObjectAreRefusedByEveryCommand) {
  const std::pair<std::string, std::string> bodies[] = {
      {"null", "null"}, {"[]", "array"}, {"1", "number"}, {"\"x\"", "string"}, {"true", "boolean"}};
  for (const auto& spec : command_list()) {
    for (const auto& [body, type] : bodies) {
      CommandCall call;
      call.name = spec.name;
      const auto set = set_payload(call, body, false);
      ASSERT_FALSE(set) << spec.name << " " << body;
      EXPECT_EQ(set.error(), json("the arguments are not a JSON object: " + type).dump());
    }
  }
  // No body at all is still no arguments, and an object is read as before.
  for (const std::string body : {"", "{}"}) {
    Recorder recorder;
    CommandCall call = make_call("media_snap_range", json(nullptr), recorder);
    ASSERT_TRUE(set_payload(call, body, false)) << body;
    EXPECT_EQ(std::get<json>(call.payload), json::object());
  }
}

}  // namespace
}  // namespace zorvik::commands
