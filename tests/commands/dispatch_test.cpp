/*
 * Runs dispatch_command against small registries and checks the outcome, reply text, thread and
 * channel traffic that come back. make_call joins a command name, a JSON or raw payload and a
 * Recorder; the handler reads its arguments through the CallContext and returns a Reply, which
 * reaches the Recorder through its reply handle. Tests of ordinary behaviour share one constant
 * registry, while tests that need faulty or unusual handlers build their own. Long commands answer
 * from another thread, so their tests block in wait() before reading the answer or the log.
 * Rejections are compared as complete JSON text, so a change of wording fails here too.
 */
#include "commands/dispatch.hpp"

#include "commands/fake_transport.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <thread>

namespace zorvik::commands {
namespace {

using nlohmann::json;
using testing::Answer;
using testing::dispatch_and_wait;
using testing::make_call;
using testing::Recorder;

// Handlers on declared names, built for these tests only.
CommandRegistry test_registry() {
  // The handlers ask for arguments in declared order and return the first error. Asking out of
  // order is itself rejected, as the files_copy_out case further down shows.
  CommandRegistry registry;
  registry.add_quick("secret_has", [](CallContext& call) -> Reply {
    const auto name = call.required<std::string>("name");
    if (!name) {
      return name.error();
    }
    return Reply::ok(*name == "present");
  });
  registry.add_long("media_probe", [](CallContext& call) -> Reply {
    const auto path = call.required<std::string>("path");
    if (!path) {
      return path.error();
    }
    return Reply::ok(json{{"path", *path}});
  });
  registry.add_long("media_transcribe", [](CallContext& call) -> Reply {
    const auto project = call.required<std::string>("projectDir");
    if (!project) {
      return project.error();
    }
    const auto hash = call.required<std::string>("hash");
    if (!hash) {
      return hash.error();
    }
    // optional() gives two layers. The outer one fails on a value of the wrong type; the inner one
    // is empty when the key is missing or null. So `!language` means a decoding error, not an
    // absent argument.
    const auto language = call.optional<std::string>("language");
    if (!language) {
      return language.error();
    }
    const auto force = call.optional<bool>("force");
    if (!force) {
      return force.error();
    }
    // Absence is made visible in the reply: no language gives "(none)" and no force gives null,
    // which stays distinct from an explicit false. `**force` unwraps both layers.
    return Reply::ok(json{{"language", language->value_or("(none)")},
                          {"force", force->has_value() ? json(**force) : json(nullptr)}});
  });
  registry.add_quick("store_write_project", [](CallContext& call) -> Reply {
    const auto id = call.required<std::string>("id");
    if (!id) {
      return id.error();
    }
    // The C++ type sets the accepted range: 4294967295 passes, while -1 and 1.5 are refused before
    // the handler's result is built.
    const auto version = call.required<std::uint32_t>("schemaVersion");
    if (!version) {
      return version.error();
    }
    const auto data = call.required<json>("data");
    if (!data) {
      return data.error();
    }
    return Reply::ok(json{{"id", *id}, {"schemaVersion", *version}, {"data", *data}});
  });
  // Decodes nothing: the dispatch still refuses a raw body for its JSON argument.
  registry.add_quick("files_dev_log", [](CallContext&) -> Reply { return Reply::null(); });
  // Sends `request.count` messages tagged with the stream id, then answers with the id.
  registry.add_long("llm_stream", [](CallContext& call) -> Reply {
    const auto request = call.required<json>("request");
    if (!request) {
      return request.error();
    }
    const auto stream_id = call.required<std::string>("streamId");
    if (!stream_id) {
      return stream_id.error();
    }
    // LogChannel writes its end marker in its destructor, so `end` appears once the last owner
    // lets go. A copy kept beyond the call would move the marker behind the reply.
    const auto channel = call.required<std::shared_ptr<core::Channel>>("onEvent");
    if (!channel) {
      return channel.error();
    }
    // A request without `count` sends nothing. With count 50 and stream id "a" the texts run from
    // a0 to a49.
    for (int i = 0; i < request->value("count", 0); ++i) {
      (*channel)->send(json{{"type", "delta"}, {"text", *stream_id + std::to_string(i)}}.dump());
    }
    return Reply::ok(*stream_id);
  });
  return registry;
}

// Built on the first call and kept until the program exits. It is returned const, so one test
// cannot add handlers that another would see.
const CommandRegistry& declared_names_registry() {
  static const CommandRegistry instance = test_registry();
  return instance;
}

// Names match byte for byte: a change of case, an added space or newline, a cut-off name and an
// empty name all miss. A miss returns false and leaves the reply handle unused.
TEST(Dispatch, OnlyTheExactNameIsFound) {
  for (const std::string name : {"Secret_has", "SECRET_HAS", "secret_has ", " secret_has",
                                 "secret_ha", "secret_has\n", ""}) {
    Recorder recorder;
    EXPECT_FALSE(dispatch_command(declared_names_registry(),
                                  make_call(name, json{{"name", "present"}}, recorder)))
        << name;
    EXPECT_FALSE(recorder.answered_now()) << name;
  }
  // The name is quoted back unchanged, so its trailing space gives two spaces before "not found".
  // The JSON form is the same sentence as a quoted JSON string.
  EXPECT_EQ(command_not_found_text("secret_has "), "Command secret_has  not found");
  EXPECT_EQ(command_not_found_json("Secret_has"), R"("Command Secret_has not found")");
  // A declared command without a handler is not found either.
  Recorder recorder;
  EXPECT_FALSE(dispatch_command(declared_names_registry(),
                                make_call("media_cancel", json{{"jobId", "j"}}, recorder)));
}

TEST(Dispatch, QuickIsAnsweredOnTheCallingThreadBeforeDispatchReturns) {
  Recorder recorder;
  ASSERT_TRUE(dispatch_command(declared_names_registry(),
                               make_call("secret_has", json{{"name", "present"}}, recorder)));
  // Checked before wait(), which blocks and would hide an answer that arrived only after dispatch
  // had returned.
  ASSERT_TRUE(recorder.answered_now());
  // The reference points into the recorder's shared future, so it must not be used after the
  // recorder is gone. dispatch_and_wait returns a copy instead.
  const Answer& answer = recorder.wait();
  EXPECT_EQ(answer.outcome, ReplyOutcome::resolved);
  EXPECT_EQ(answer.json, "true");
  EXPECT_EQ(answer.thread, std::this_thread::get_id());
}

TEST(Dispatch, LongIsAnsweredFromAnotherThread) {
  const Answer answer =
      dispatch_and_wait(declared_names_registry(), "media_probe", json{{"path", "/a.mp4"}});
  EXPECT_EQ(answer.outcome, ReplyOutcome::resolved);
  EXPECT_EQ(answer.json, R"({"path":"/a.mp4"})");
  // The calling thread is still running here, so its id cannot have been reused for the thread
  // that answered.
  EXPECT_NE(answer.thread, std::this_thread::get_id());
}

TEST(Dispatch, ArgumentFailuresRejectWithTheirText) {
  // Each text names the argument and the command, then gives the reason. A null for a required
  // text counts as a wrong type, not as a missing key. For an integer, -1 and 1.5 are numbers and
  // so get "invalid value", while true gets "invalid type".
  const struct {
    std::string command;
    Payload payload;
    std::string text;
  } cases[] = {
      {"secret_has", json::object(),
       "invalid args `name` for command `secret_has`: command secret_has missing required key "
       "name"},
      {"secret_has", RawBody{"\x01\x02"},
       "invalid args `name` for command `secret_has`: command secret_has expected a value for "
       "key name but the IPC call used a bytes payload"},
      {"files_dev_log", RawBody{"x"},
       "invalid args `msg` for command `files_dev_log`: command files_dev_log expected a value "
       "for key msg but the IPC call used a bytes payload"},
      {"secret_has", json{{"name", nullptr}},
       "invalid args `name` for command `secret_has`: invalid type: null, expected a string"},
      {"media_probe", json{{"path", 42}},
       "invalid args `path` for command `media_probe`: invalid type: integer `42`, expected a "
       "string"},
      // The first failure in parameter order is the one reported.
      {"media_transcribe", json{{"hash", 1}},
       "invalid args `projectDir` for command `media_transcribe`: command media_transcribe "
       "missing required key projectDir"},
      {"media_transcribe", json{{"projectDir", "/p"}, {"hash", "h"}, {"force", "yes"}},
       "invalid args `force` for command `media_transcribe`: invalid type: string \"yes\", "
       "expected a boolean"},
      {"store_write_project", json{{"id", "p"}, {"schemaVersion", -1}, {"data", 1}},
       "invalid args `schemaVersion` for command `store_write_project`: invalid value -1: "
       "expected an integer from 0 to 4294967295"},
      {"store_write_project", json{{"id", "p"}, {"schemaVersion", 1.5}, {"data", 1}},
       "invalid args `schemaVersion` for command `store_write_project`: invalid value 1.5: "
       "expected an integer from 0 to 4294967295"},
      {"store_write_project", json{{"id", "p"}, {"schemaVersion", true}, {"data", 1}},
       "invalid args `schemaVersion` for command `store_write_project`: invalid type: boolean "
       "`true`, expected an integer"},
      {"store_write_project", json{{"id", "p"}, {"schemaVersion", 1}},
       "invalid args `data` for command `store_write_project`: command store_write_project "
       "missing required key data"},
      {"llm_stream", json{{"request", json::object()}, {"streamId", "s"}, {"onEvent", "7"}},
       "invalid args `onEvent` for command `llm_stream`: invalid channel value \"7\": expected "
       "a text of the form __CHANNEL__:<number>"},
      {"llm_stream",
       json{{"request", json::object()}, {"streamId", "s"}, {"onEvent", "__CHANNEL__:"}},
       "invalid args `onEvent` for command `llm_stream`: invalid channel value "
       "\"__CHANNEL__:\": expected a text of the form __CHANNEL__:<number>"},
  };
  for (const auto& c : cases) {
    const Answer answer = dispatch_and_wait(declared_names_registry(), c.command, c.payload);
    EXPECT_EQ(answer.outcome, ReplyOutcome::rejected) << c.text;
    // Dumping the text as JSON adds the outer quotes and escapes the inner ones, such as those
    // around "yes".
    EXPECT_EQ(answer.json, json(c.text).dump());
  }
}

TEST(Dispatch, ExtraMembersAreIgnoredAndNullOptionalsAreAbsent) {
  EXPECT_EQ(dispatch_and_wait(declared_names_registry(), "secret_has",
                              json{{"name", "present"}, {"other", {1, 2}}})
                .json,
            "true");
  // `language` is null and `force` is left out; both reach the handler as absent. A null is
  // refused only where the argument is required.
  EXPECT_EQ(dispatch_and_wait(declared_names_registry(), "media_transcribe",
                              json{{"projectDir", "/p"}, {"hash", "h"}, {"language", nullptr}})
                .json,
            R"j({"force":null,"language":"(none)"})j");
  EXPECT_EQ(dispatch_and_wait(
                declared_names_registry(), "media_transcribe",
                json{{"projectDir", "/p"}, {"hash", "h"}, {"language", "th"}, {"force", true}})
                .json,
            R"({"force":true,"language":"th"})");
  // The largest 32-bit value is still accepted. The keys of `data` go in as b, a and come back as
  // a, b because nlohmann::json sorts object keys.
  EXPECT_EQ(dispatch_and_wait(
                declared_names_registry(), "store_write_project",
                json{{"id", "p"}, {"schemaVersion", 4294967295u}, {"data", {{"b", 1}, {"a", 2}}}})
                .json,
            R"({"data":{"a":2,"b":1},"id":"p","schemaVersion":4294967295})");
}

TEST(Dispatch, ChannelMessagesArriveInOrderThenTheEndMarkerThenTheReply) {
  // Both calls write to one log, and their lines may interleave in any way. The test therefore
  // checks the order within each call, not the order of the whole log.
  auto log = std::make_shared<testing::EventLog>();
  Recorder first(log, "first");
  Recorder second(log, "second");
  ASSERT_TRUE(dispatch_command(
      declared_names_registry(),
      make_call("llm_stream",
                json{{"request", {{"count", 50}}}, {"streamId", "a"}, {"onEvent", "__CHANNEL__:1"}},
                first)));
  ASSERT_TRUE(dispatch_command(
      declared_names_registry(),
      make_call("llm_stream",
                json{{"request", {{"count", 50}}}, {"streamId", "b"}, {"onEvent", "__CHANNEL__:2"}},
                second)));
  // Both replies are awaited before the log is read. The recorder logs its reply line before it
  // fulfils the promise, so that line is present once wait() returns.
  EXPECT_EQ(first.wait().json, R"("a")");
  EXPECT_EQ(second.wait().json, R"("b")");

  // Each channel's own lines, in log order: 50 messages of its own stream, then its end, then
  // its call's reply.
  for (const auto& [id, stream, label] :
       {std::tuple{"1", "a", "first"}, std::tuple{"2", "b", "second"}}) {
    std::vector<std::string> seen;
    for (const auto& line : log->lines()) {
      // The space after the id keeps channel 1 from matching a line of channel 10. The reply line
      // is matched by label because it carries no channel id.
      if (line.starts_with(std::string(id) + " ") || line == std::string("end ") + id ||
          line == std::string("reply ") + label) {
        seen.push_back(line);
      }
    }
    // 50 messages, one end marker and one reply make 52. The assertion stops the test before the
    // fixed indexes below could run past the end.
    ASSERT_EQ(seen.size(), 52u) << id;
    for (int i = 0; i < 50; ++i) {
      // Uses the same sorting JSON type as the handler, so the text agrees key for key: the first
      // line of channel 1 is `1 {"text":"a0","type":"delta"}`.
      const json message = {{"type", "delta"}, {"text", stream + std::to_string(i)}};
      EXPECT_EQ(seen[i], std::string(id) + " " + message.dump());
    }
    EXPECT_EQ(seen[50], std::string("end ") + id);
    EXPECT_EQ(seen[51], std::string("reply ") + label);
  }
}

TEST(Dispatch, NoMessagesStillEndTheChannel) {
  Recorder recorder;
  ASSERT_TRUE(dispatch_command(
      declared_names_registry(),
      make_call("llm_stream",
                json{{"request", json::object()}, {"streamId", "s"}, {"onEvent", "__CHANNEL__:9"}},
                recorder)));
  recorder.wait();
  // The end marker comes from destroying the channel, so it appears even though send() was never
  // called. "call" is the recorder's default label.
  EXPECT_EQ(recorder.log()->lines(), (std::vector<std::string>{"end 9", "reply call"}));
}

// Handlers that break the rules; each must end in one `internal` rejection, never a crash.
// A text for each required argument, so that the call reaches the body.
json required_arguments(std::string_view command) {
  // Pass declared command names only, since the spec that is looked up is used directly. Optional
  // arguments are left out.
  json args = json::object();
  for (const auto& arg : find_command_spec(command)->args) {
    if (!arg.optional) {
      args[arg.name] = "x";
    }
  }
  return args;
}

TEST(Dispatch, FailuresInsideABodyRejectAsInternalInTheDeclaredShape) {
  CommandRegistry broken;
  // One thrower serves four commands, which shows that the shape of the rejection follows from the
  // command's declaration and not from the handler.
  const auto thrower = [](CallContext&) -> Reply { throw std::runtime_error("boom"); };
  broken.add_long("media_relink", thrower);    // AppError
  broken.add_quick("secret_delete", thrower);  // text
  broken.add_long("llm_complete", thrower);    // AiError
  broken.add_long("social_connect", thrower);  // social error
  // An int is not a std::exception and has no what() text, so the reply falls back to "unknown
  // exception".
  broken.add_quick("store_read_channels", [](CallContext&) -> Reply { throw 42; });
  // The JSON library's exceptions are worded by core, never passed on in the library's text.
  broken.add_long("media_probe",
                  [](CallContext&) -> Reply { return Reply::ok(json(1).get<std::string>()); });
  // The caller sent a valid call and the handler asks for an undeclared key, so this is reported
  // as internal and not as "invalid args".
  broken.add_long("media_allow_project", [](CallContext& call) -> Reply {
    return call.required<std::string>("projectDirectory").error();
  });
  broken.add_long("files_copy_out", [](CallContext& call) -> Reply {
    (void)call.required<std::string>("dest");
    return call.required<std::string>("src").error();
  });
  // This handler and the next return ok on top of a refused request, yet a rejection is expected:
  // ignoring the result must not hide the misuse.
  broken.add_long("media_check_sources", [](CallContext& call) -> Reply {
    return Reply::ok(call.optional<std::string>("projectDir").has_value());
  });
  broken.add_long("storage_plan", [](CallContext& call) -> Reply {
    return Reply::ok(call.required<int>("folder").has_value());
  });
  // The handler returns an error properly, but in a shape other than the one its command declares.
  broken.add_long("store_delete_project",
                  [](CallContext&) -> Reply { return core::app_error_new("io", "x"); });
  const std::string message = "ทำรายการไม่สำเร็จ ลองใหม่อีกครั้ง";
  using ordered = nlohmann::ordered_json;
  // ordered_json keeps the keys as written: code, message, detail. The sorting type would put
  // detail before message and the comparison would fail. AppError carries the failure in `detail`;
  // the other shapes append it to the message in brackets.
  const auto app_error = [&](std::string detail) {
    return ordered{{"code", "internal"}, {"message", message}, {"detail", std::move(detail)}}
        .dump();
  };
  const auto text = [&](std::string failure) {
    return json(message + " (" + failure + ")").dump();
  };
  const struct {
    std::string command;
    std::string rejection;
  } cases[] = {
      {"media_relink", app_error("boom")},
      {"secret_delete", text("boom")},
      {"llm_complete", ordered{{"code", "internal"}, {"message", message + " (boom)"}}.dump()},
      {"social_connect",
       ordered{{"code", "internal"}, {"message", message + " (boom)"}, {"retry", false}}.dump()},
      {"store_read_channels", text("unknown exception")},
      {"media_probe", app_error("a value has the wrong type")},
      {"media_allow_project",
       app_error("command media_allow_project does not declare the argument projectDirectory")},
      {"files_copy_out", text("argument src of command files_copy_out is asked for after dest")},
      {"media_check_sources",
       app_error("argument projectDir of command media_check_sources is declared required")},
      {"storage_plan", text("argument folder of command storage_plan is declared path, not int")},
      {"store_delete_project", text("rejected with the AppError shape, declared text")},
  };
  for (const auto& c : cases) {
    Recorder recorder;
    // Dispatch returns true although the body fails, because the result tells whether a handler
    // was found, not how it ended.
    ASSERT_TRUE(
        dispatch_command(broken, make_call(c.command, required_arguments(c.command), recorder)));
    const Answer& answer = recorder.wait();
    EXPECT_EQ(answer.outcome, ReplyOutcome::rejected) << c.command;
    EXPECT_EQ(answer.json, c.rejection) << c.command;
  }
}

TEST(Dispatch, AResultThatIsNotJsonRejectsWithTheWriterText) {
  CommandRegistry registry;
  // The byte FF never occurs in valid UTF-8, so this text cannot be written as JSON. The rejection
  // is that one sentence, without the general message used for failures inside a body.
  registry.add_quick("store_read_project",
                     [](CallContext&) -> Reply { return Reply::ok(std::string("a\xff")); });
  Recorder recorder;
  ASSERT_TRUE(
      dispatch_command(registry, make_call("store_read_project", json{{"id", "p"}}, recorder)));
  const Answer& answer = recorder.wait();
  EXPECT_EQ(answer.outcome, ReplyOutcome::rejected);
  EXPECT_EQ(answer.json, R"("a text is not valid UTF-8")");
}

TEST(Dispatch, ReplyRecordsKeepTheirDeclaredOrder) {
  CommandRegistry registry;
  registry.add_quick("store_info", [](CallContext&) -> Reply {
    // zeta is inserted first on purpose: any conversion to the sorting JSON type on the way out
    // would put alpha first.
    nlohmann::ordered_json record;
    record["zeta"] = 1;
    record["alpha"] = 2;
    return Reply::ok(record);
  });
  Recorder recorder;
  ASSERT_TRUE(dispatch_command(registry, make_call("store_info", json::object(), recorder)));
  EXPECT_EQ(recorder.wait().json, R"({"zeta":1,"alpha":2})");
}

TEST(ReplyHandleDeath, ASecondAnswerStopsTheProcess) {
  // The threadsafe style starts the test program afresh for the child process instead of only
  // forking it, which matters once other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        ReplyHandle handle([](ReplyOutcome, std::string) {});
        handle.resolve("1");
        handle.resolve("2");
      },
      "answered twice");
}

}  // namespace
}  // namespace zorvik::commands
