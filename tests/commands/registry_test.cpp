#include "commands/registry.hpp"

#include "commands/register_all.hpp"

#include <gtest/gtest.h>

namespace zorvik::commands {
namespace {

Reply nothing(CallContext&) {
  return Reply::null();
}

TEST(CommandRegistry, RefusesWhatTheListDoesNotDeclare) {
  CommandRegistry registry;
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

  ASSERT_TRUE(registry.try_add("media_cancel", CommandKind::quick, nothing));
  const auto again = registry.try_add("media_cancel", CommandKind::quick, nothing);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "command media_cancel is registered twice");
  EXPECT_EQ(registry.try_add("media_probe", CommandKind::long_running, Handler()).error(),
            "command media_probe is registered without a handler");
}

TEST(CommandRegistryDeath, AFaultyRegistrationStopsStartUp) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  CommandRegistry registry;
  EXPECT_DEATH(registry.add_long("media_cancel", nothing),
               "command media_cancel is declared quick but registered long");
}

TEST(CommandRegistry, EveryRegisteredHandlerMatchesTheList) {
  CommandRegistry registry;
  register_all_commands(registry);
  ASSERT_GT(registry.size(), 0u);
  for (const auto& entry : registry.entries()) {
    const CommandSpec* declared = find_command_spec(entry.spec->name);
    ASSERT_EQ(declared, entry.spec);
    EXPECT_TRUE(entry.handler != nullptr && *entry.handler) << declared->name;
    EXPECT_EQ(registry.find(declared->name), registry.find(std::string(declared->name)));
  }
  const auto* cancel = registry.find("media_cancel");
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->spec->kind, CommandKind::quick);
}

}  // namespace
}  // namespace zorvik::commands
