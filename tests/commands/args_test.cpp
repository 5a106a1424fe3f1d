/*
 * Sends JSON payloads through a registry and checks what reaches the handler, then checks how
 * results become replies. An argument struct's fields() ties each wire name to a member, and
 * add_long uses that list to fill the struct before calling the handler. A field that fails to
 * decode turns into a rejection naming the argument and the command. Reply::from is tested without
 * dispatch: the type of the value or error it receives decides the JSON and the error shape.
 */
#include "commands/args.hpp"
#include "commands/dispatch.hpp"
#include "commands/fake_transport.hpp"
#include "commands/registry.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <tuple>

namespace zorvik::commands {
namespace {

using nlohmann::json;
using testing::Answer;
using testing::dispatch_and_wait;

// Only projectDir is required: the std::optional members may be left out or sent as null, and then
// stay empty.
struct ThumbArgs {
  std::string project_dir;
  std::optional<std::string> video;
  std::optional<double> at;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &ThumbArgs::project_dir),
                      arg::path("video", &ThumbArgs::video), arg::number("at", &ThumbArgs::at));
  }
};

// The error text is appended to the decoder's own prefix unchanged. contains is false for a value
// that is not an object, so such a value also ends in "no n" and the lookup below runs only on an
// object.
std::expected<int, std::string> read_request(const json& value) {
  if (!value.contains("n")) {
    return std::unexpected(std::string("no n"));
  }
  return value["n"].get<int>();
}

// The member is an int although the wire carries an object: read_request turns {"n":7} into 7
// during decoding.
struct CompleteArgs {
  int request = 0;
  static constexpr auto fields() {
    return std::tuple(arg::object("request", &CompleteArgs::request, read_request));
  }
};

// Built once on first use and then shared, so handlers added here must keep no state between
// tests. The two handlers also cover both forms add_long accepts, with and without the call
// context.
const CommandRegistry& args_registry() {
  static const CommandRegistry instance = [] {
    CommandRegistry out;
    out.add_long<ThumbArgs>("media_project_thumb", [](ThumbArgs args) {
      // The fallbacks make an empty optional visible in the reply: "-" for no video and -1.5 for
      // no time.
      return Reply::ok(json{{"projectDir", args.project_dir},
                            {"video", args.video.value_or("-")},
                            {"at", args.at.value_or(-1.5)}});
    });
    out.add_long<CompleteArgs>("llm_complete", [](const CompleteArgs& args, CallContext&) {
      return Reply::ok(args.request);
    });
    return out;
  }();
  return instance;
}

TEST(CommandArgs, TheStructIsFilledOrTheFirstFailureRejectsInTheDecodersWords) {
  // The expected text has its keys in alphabetical order because nlohmann's default object type
  // sorts them, whatever order the handler wrote.
  EXPECT_EQ(dispatch_and_wait(args_registry(), "media_project_thumb",
                              json{{"projectDir", "/p"}, {"at", 2.5}})
                .json,
            R"({"at":2.5,"projectDir":"/p","video":"-"})");
  EXPECT_EQ(dispatch_and_wait(args_registry(), "media_project_thumb",
                              json{{"projectDir", "/p"}, {"video", nullptr}})
                .json,
            R"({"at":-1.5,"projectDir":"/p","video":"-"})");

  const Answer wrong = dispatch_and_wait(args_registry(), "media_project_thumb",
                                         json{{"projectDir", "/p"}, {"at", "x"}});
  EXPECT_EQ(wrong.outcome, ReplyOutcome::rejected);
  // A rejection is itself a JSON string, so the expected wording goes through dump() to gain the
  // same quotes and escapes.
  EXPECT_EQ(wrong.json, json("invalid args `at` for command `media_project_thumb`: invalid type: "
                             "string \"x\", expected a number")
                            .dump());

  EXPECT_EQ(dispatch_and_wait(args_registry(), "llm_complete", json{{"request", {{"n", 7}}}}).json,
            "7");
  const Answer refused =
      dispatch_and_wait(args_registry(), "llm_complete", json{{"request", json::object()}});
  EXPECT_EQ(refused.outcome, ReplyOutcome::rejected);
  EXPECT_EQ(refused.json, json("invalid args `request` for command `llm_complete`: no n").dump());
}

// A feature's request with defaults of its own, and the arguments struct that extends it: an
// argument left out or sent as null keeps the request's default, one given replaces it.
struct PreviewRequest {
  std::string path;
  double start = 0;
  double duration = 2.5;
  int effect = 4;
};

// The members belong to the base, so &PreviewArgs::path has the type std::string
// PreviewRequest::*. The arg helpers therefore have to take pointers to inherited members. Only
// duration and effect are wrapped in defaulted; start stays required even though its member has an
// initial value.
struct PreviewArgs : PreviewRequest {
  static constexpr auto fields() {
    return std::tuple(arg::path("path", &PreviewArgs::path),
                      arg::number("start", &PreviewArgs::start),
                      arg::defaulted(arg::number("duration", &PreviewArgs::duration)),
                      arg::defaulted(arg::any("effect", &PreviewArgs::effect, read_request)));
  }
};

TEST(CommandArgs, ADefaultedArgumentIsOptionalAndLeftOutKeepsTheRequestsDefault) {
  const auto declared = declared_args<PreviewArgs>();
  ASSERT_EQ(declared.size(), 4u);
  EXPECT_FALSE(declared[1].optional);
  EXPECT_TRUE(declared[2].optional);
  EXPECT_TRUE(declared[3].optional);
  // The wrapper keeps the type of the argument inside it: duration is still declared as a double,
  // not as an optional one.
  EXPECT_EQ(declared[2].value_type, &core::record::type_of<double>);

  CommandRegistry registry;
  registry.add_long<PreviewArgs>("media_voice_fx_preview", [](const PreviewArgs& args) {
    // Binding to the base shows that a handler can pass its arguments on as the feature's request
    // without copying fields.
    const PreviewRequest& request = args;
    return Reply::ok(json{{"path", request.path},
                          {"start", request.start},
                          {"duration", request.duration},
                          {"effect", request.effect}});
  });
  // The cases run through left out, null and given. In the last, effect {"n":9} goes through
  // read_request and replaces 4 with 9, and duration 0.5 replaces 2.5. The integer start 1 comes
  // back as 1.0 because it was stored in a double.
  const struct {
    json args;
    std::string reply;
  } cases[] = {
      {{{"path", "/a.wav"}, {"start", 1}},
       R"({"duration":2.5,"effect":4,"path":"/a.wav","start":1.0})"},
      {{{"path", "/a.wav"}, {"start", 1}, {"duration", nullptr}, {"effect", nullptr}},
       R"({"duration":2.5,"effect":4,"path":"/a.wav","start":1.0})"},
      {{{"path", "/a.wav"}, {"start", 1}, {"duration", 0.5}, {"effect", {{"n", 9}}}},
       R"({"duration":0.5,"effect":9,"path":"/a.wav","start":1.0})"},
  };
  for (const auto& [args, reply] : cases) {
    EXPECT_EQ(dispatch_and_wait(registry, "media_voice_fx_preview", args).json, reply) << args;
  }
  // A value given is decoded as a plain optional argument's is, with the same refusals.
  const Answer wrong = dispatch_and_wait(registry, "media_voice_fx_preview",
                                         json{{"path", "/a.wav"}, {"start", 1}, {"duration", "x"}});
  EXPECT_EQ(wrong.outcome, ReplyOutcome::rejected);
  EXPECT_EQ(wrong.json,
            json("invalid args `duration` for command `media_voice_fx_preview`: invalid type: "
                 "string \"x\", expected a number")
                .dump());
  const Answer refused =
      dispatch_and_wait(registry, "media_voice_fx_preview",
                        json{{"path", "/a.wav"}, {"start", 1}, {"effect", json::object()}});
  EXPECT_EQ(refused.json,
            json("invalid args `effect` for command `media_voice_fx_preview`: no n").dump());
}

struct Record {
  int n = 0;
};
// This form returns the JSON, unlike nlohmann's usual to_json, which fills a reference passed as
// its first parameter.
json to_json(const Record& record) {
  return json{{"n", record.n}};
}

// Declared only in this test, so Reply::from has to recognise it by its makeup and not by a known
// type name. The same goes for SocialFailure, whose retry flag is carried into the reply.
struct ModelError {
  const char* code = "x";
  std::string message;
};

struct SocialFailure {
  std::string code;
  std::string message;
  bool retry = false;
};

TEST(ReplyFrom, TheValueAndTheErrorChooseTheReply) {
  // Success without a value and success with an empty optional both reply null.
  EXPECT_EQ(Reply::from(std::expected<void, std::string>()).dump(), "null");
  EXPECT_EQ(Reply::from(std::expected<std::optional<Record>, std::string>()).dump(), "null");
  EXPECT_EQ(Reply::from(std::expected<Record, std::string>(Record{3})).dump(), R"({"n":3})");
  EXPECT_EQ(Reply::from(std::expected<int, std::string>(4), [](int n) { return n * 2; }).dump(),
            "8");
  // The projection takes a plain int, so it is skipped when the optional is empty; with a value,
  // as above, 4 becomes 8.
  EXPECT_EQ(Reply::from(std::expected<std::optional<int>, std::string>(std::nullopt),
                        [](int n) { return n * 2; })
                .dump(),
            "null");

  const auto text = Reply::from(std::expected<int, std::string>(std::unexpected("ไม่ได้")));
  EXPECT_EQ(text.rejection_shape(), ErrorShape::text);
  EXPECT_EQ(text.dump(), json("ไม่ได้").dump());

  const auto app = Reply::from(core::Result<int>(std::unexpected(core::app_error_new("io", "m"))));
  EXPECT_EQ(app.rejection_shape(), ErrorShape::app_error);

  const auto model =
      Reply::from(std::expected<int, ModelError>(std::unexpected(ModelError{"no_key", "m"})));
  EXPECT_EQ(model.rejection_shape(), ErrorShape::ai_error);
  EXPECT_EQ(model.dump(), R"({"code":"no_key","message":"m"})");

  const auto social = Reply::from(
      std::expected<int, SocialFailure>(std::unexpected(SocialFailure{"rate", "m", true})));
  EXPECT_EQ(social.rejection_shape(), ErrorShape::social_error);
  EXPECT_EQ(social.dump(), R"({"code":"rate","message":"m","retry":true})");
}

}  // namespace
}  // namespace zorvik::commands
