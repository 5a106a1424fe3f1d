// Every argument of the AI and card commands given a value of the wrong kind: the call is refused
// before its handler runs, in the one decoder's wording, whatever the argument's type.
#include "commands/command_list.hpp"
#include "commands/register_all.hpp"
#include "commands/registry.hpp"
#include "fake_transport.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <string>
#include <string_view>

namespace zorvik::commands {
namespace {

using nlohmann::json;
using testing::dispatch_and_wait;

// A value the decoder takes for an argument of this type (the records' own readers included).
json fitting(ArgType type) {
  switch (type) {
    case ArgType::text:
    case ArgType::path:
      return "x";
    case ArgType::boolean:
      return true;
    case ArgType::integer:
      return 1;
    case ArgType::number:
      return 1.5;
    case ArgType::object:
      return json{{"messages", json::array()}};
    case ArgType::array:
    case ArgType::path_list:
      return json::array();
    case ArgType::channel:
      return "__CHANNEL__:1";
    case ArgType::any:
      break;
  }
  return nullptr;
}

// A value of another kind than the type takes.
json mistyped(ArgType type) {
  switch (type) {
    case ArgType::boolean:
      return "yes";
    case ArgType::integer:
    case ArgType::number:
      return "7";
    default:
      return 5;
  }
}

bool is_ai_or_card_command(std::string_view name) {
  constexpr std::array<std::string_view, 6> kPrefixes = {
      "llm_", "ai_", "cards_", "cover_", "animation_mascot_", "animation_cutout_"};
  for (const auto prefix : kPrefixes) {
    if (name.starts_with(prefix)) {
      return true;
    }
  }
  return false;
}

TEST(AiAndCardArguments, EachMistypedArgumentIsRefusedInTheDecodersWords) {
  CommandRegistry registry;
  register_all_commands(registry);
  int checked = 0;
  for (const CommandSpec& spec : command_list()) {
    if (!is_ai_or_card_command(spec.name) || spec.raw_body) {
      continue;
    }
    for (std::size_t k = 0; k < spec.args.size(); ++k) {
      const ArgSpec& arg = spec.args[k];
      if (arg.type == ArgType::channel || arg.type == ArgType::any) {
        continue;  // a channel has its own form; a free value takes anything
      }
      json payload = json::object();
      for (const ArgSpec& other : spec.args) {
        payload[other.name] = fitting(other.type);
      }
      payload[arg.name] = mistyped(arg.type);
      const auto answer = dispatch_and_wait(registry, spec.name, payload);
      const std::string context = spec.name + " " + arg.name + ": " + answer.json;
      EXPECT_EQ(answer.outcome, ReplyOutcome::rejected) << context;
      const json text = json::parse(answer.json);
      ASSERT_TRUE(text.is_string()) << context;
      const std::string expected_start =
          "invalid args `" + arg.name + "` for command `" + spec.name + "`: invalid type: ";
      EXPECT_TRUE(text.get<std::string>().starts_with(expected_start)) << context;
      EXPECT_EQ(text.get<std::string>().find("json.exception"), std::string::npos) << context;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace zorvik::commands
