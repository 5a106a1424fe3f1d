/*
 * Checks that a command can be registered only as the command list declares it: known name, right
 * kind, a handler, no second time, and an arguments struct equal to its table row. try_add returns
 * a refusal as text, which most tests here compare word for word, while add_long ends the process
 * with the same text and is therefore run in death tests. Typed handlers are also looked up again
 * and called directly, to see which reply type was registered and what JSON comes out. A refused
 * registration must leave the registry as it was, which lets several attempts share one registry.
 */
#include "commands/registry.hpp"

#include "commands/register_all.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

namespace zorvik::commands {
namespace {

// A handler for registrations that only need to have one; no test here calls it.
Reply nothing(CallContext&) {
  return Reply::null();
}

TEST(CommandRegistry, RefusesWhatTheListDoesNotDeclare) {
  CommandRegistry registry;
  // "Media_cancel" differs from a declared name in one capital, so names are matched by case. The
  // last two rows get the kind wrong once in each direction.
  const struct {
    std::string_view name;
    CommandKind kind;
    std::string refusal;
  } cases[] = {
      {"nope_command", CommandKind::quick, "command nope_command is not in the command list"},
      {"Media_cancel", CommandKind::quick, "command Media_cancel is not in the command list"},
      {"media_cancel", CommandKind::long_running,
       "command media_cancel is declared quick but registered long"},
      {"media_probe", CommandKind::quick,
       "command media_probe is declared long but registered quick"},
  };
  for (const auto& c : cases) {
    const auto added = registry.try_add(c.name, c.kind, nothing);
    ASSERT_FALSE(added) << c.name;
    EXPECT_EQ(added.error(), c.refusal);
  }
  EXPECT_EQ(registry.size(), 0u);

  // Succeeds on the registry that refused this name above, so a refused attempt does not count as
  // the first registration.
  ASSERT_TRUE(registry.try_add("media_cancel", CommandKind::quick, nothing));
  const auto again = registry.try_add("media_cancel", CommandKind::quick, nothing);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "command media_cancel is registered twice");
  // The name and kind are right here, which leaves the empty Handler as the only thing to refuse.
  EXPECT_EQ(registry.try_add("media_probe", CommandKind::long_running, Handler()).error(),
            "command media_probe is registered without a handler");
}

TEST(CommandRegistryDeath, AFaultyRegistrationStopsStartUp) {
  // The "threadsafe" style starts the test binary afresh for the dying statement instead of only
  // forking, which matters once other threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  CommandRegistry registry;
  EXPECT_DEATH(registry.add_long("media_cancel", nothing),
               "command media_cancel is declared quick but registered long");
}

// Every subsystem's registration, as start-up runs it: a handler whose arguments struct differs
// from its table row stops the process here.
TEST(CommandRegistry, EveryCommandRegistersAgainstItsRow) {
  CommandRegistry registry;
  register_all_commands(registry);
  // Getting this far is the main check, since a mismatch would have ended the process; the lookup
  // confirms that the registrations went into this registry.
  EXPECT_NE(registry.find("media_relink"), nullptr);
}

// A reply record with one field. Both tables are static because kTable refers to kFields and
// fields() hands out a reference.
struct Answer {
  std::string text;
  static const core::record::Table& fields() {
    static constexpr core::record::Field kFields[] = {core::record::written<&Answer::text>("text")};
    static constexpr core::record::Table kTable{"Answer", kFields};
    return kTable;
  }
};

TEST(CommandRegistry, ATypedHandlerRegistersItsReplyAndIsWrittenByItsTable) {
  CommandRegistry registry;
  registry.add_long<NoArgs, Answer>("media_engine_info", [] { return Answer{"ก"}; });
  // Only the arguments type is named, so the reply type is deduced from the handler's return type:
  // the optional makes it nullable, and the std::string is what a rejection carries.
  registry.add_long<NoArgs>("media_proxy_usage",
                            []() -> std::expected<std::optional<Answer>, std::string> {
                              return std::unexpected("ไม่ได้");
                            });
  registry.add_long<NoArgs>("media_proxy_clear", [] { return Reply::null(); });

  const auto* typed = registry.find("media_engine_info");
  ASSERT_NE(typed, nullptr);
  // `reply` is a function that describes the type and is null when the type is unknown, so it is
  // checked before it is called.
  ASSERT_NE(typed->reply, nullptr);
  EXPECT_EQ(typed->reply().kind, core::record::Kind::record);
  EXPECT_EQ(typed->reply().table().name, "Answer");
  const CommandCall call;
  CallContext context(*typed->spec, call);
  // Calls the stored handler without a dispatcher; the text is the Answer as written through its
  // table.
  EXPECT_EQ((*typed->handler)(context).dump(), R"({"text":"ก"})");

  // A handler's own answer registers its type; a rejection keeps the command's shape.
  const auto* deduced = registry.find("media_proxy_usage");
  ASSERT_NE(deduced->reply, nullptr);
  EXPECT_TRUE(deduced->reply().nullable);
  CallContext failing(*deduced->spec, call);
  // The rejection is a bare JSON string, not an object with a code and a message.
  EXPECT_EQ((*deduced->handler)(failing).dump(), R"("ไม่ได้")");

  // A handler that writes its reply by hand leaves the page's type unknown.
  EXPECT_EQ(registry.find("media_proxy_clear")->reply, nullptr);

  // One that answers nothing answers null.
  registry.add_quick<NoArgs, void>("analytics_clear", [] {});
  const auto* nothing_back = registry.find("analytics_clear");
  EXPECT_EQ(nothing_back->reply().kind, core::record::Kind::null);
  CallContext cleared(*nothing_back->spec, call);
  EXPECT_EQ((*nothing_back->handler)(cleared).dump(), "null");
}

// The struct that agrees with the media_relink row in names, order and types. Each variant below
// departs from it in one point, so each refusal has a single cause.
struct RelinkArgs {
  std::string project_dir;
  std::string hash;
  std::string new_path;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &RelinkArgs::project_dir),
                      arg::path("hash", &RelinkArgs::hash),
                      arg::path("newPath", &RelinkArgs::new_path));
  }
};

// Differs only in the case of one letter: "newpath" for "newPath".
struct MisspeltArgs {
  std::string project_dir;
  std::string hash;
  std::string new_path;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &MisspeltArgs::project_dir),
                      arg::path("hash", &MisspeltArgs::hash),
                      arg::path("newpath", &MisspeltArgs::new_path));
  }
};

// The member is still a std::string; only arg::text in place of arg::path marks the difference.
struct TextForPathArgs {
  std::string project_dir;
  std::string hash;
  std::string new_path;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &TextForPathArgs::project_dir),
                      arg::text("hash", &TextForPathArgs::hash),
                      arg::path("newPath", &TextForPathArgs::new_path));
  }
};

struct ShortArgs {
  std::string project_dir;
  std::string hash;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &ShortArgs::project_dir),
                      arg::path("hash", &ShortArgs::hash));
  }
};

// The optional member alone turns the declared type from "path" into "path?", although arg::path
// is used as before.
struct OptionalForRequiredArgs {
  std::string project_dir;
  std::string hash;
  std::optional<std::string> new_path;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &OptionalForRequiredArgs::project_dir),
                      arg::path("hash", &OptionalForRequiredArgs::hash),
                      arg::path("newPath", &OptionalForRequiredArgs::new_path));
  }
};

// Takes the names and types from Args::fields() through declared_args and offers them for
// media_relink, so a test picks the struct and nothing else changes.
template <typename Args>
std::expected<void, std::string> add_relink(CommandRegistry& registry) {
  const auto args = declared_args<Args>();
  return registry.try_add("media_relink", CommandKind::long_running, args, nothing);
}

TEST(CommandRegistry, AnArgumentsStructThatDiffersFromItsRowIsRefused) {
  CommandRegistry registry;
  EXPECT_EQ(add_relink<MisspeltArgs>(registry).error(),
            "command media_relink: argument 3 is named newpath in the struct, newPath in the "
            "table");
  EXPECT_EQ(add_relink<TextForPathArgs>(registry).error(),
            "command media_relink: argument hash is declared path but the struct has text");
  EXPECT_EQ(add_relink<ShortArgs>(registry).error(),
            "command media_relink: the arguments struct lacks newPath");
  EXPECT_EQ(add_relink<OptionalForRequiredArgs>(registry).error(),
            "command media_relink: argument newPath is declared path but the struct has path?");
  // Positions in the message count from 1. The struct that fits media_relink fails here on its
  // first argument, since the row of media_cancel begins with jobId.
  const auto extra =
      registry.try_add("media_cancel", CommandKind::quick, declared_args<RelinkArgs>(), nothing);
  EXPECT_EQ(extra.error(),
            "command media_cancel: argument 1 is named projectDir in the struct, "
            "jobId in the table");
  const auto none = registry.try_add("media_engine_info", CommandKind::long_running,
                                     declared_args<ShortArgs>(), nothing);
  EXPECT_EQ(none.error(),
            "command media_engine_info: the table does not declare the argument "
            "projectDir");
  EXPECT_EQ(registry.size(), 0u);
  // The same registry accepts the correct struct at the end, so the refusals above came from the
  // structs and did not use up the name.
  EXPECT_TRUE(add_relink<RelinkArgs>(registry));
}

TEST(CommandRegistryDeath, AnArgumentsStructThatDiffersStopsStartUp) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  CommandRegistry registry;
  // add_long takes the arguments from the struct itself here. The expected text is searched for
  // within the error output, so it may leave out the command's name.
  EXPECT_DEATH(registry.add_long<MisspeltArgs>("media_relink",
                                               [](const MisspeltArgs&) { return Reply::null(); }),
               "argument 3 is named newpath in the struct, newPath in the table");
}

}  // namespace
}  // namespace zorvik::commands
