/*
 * Checks the table of declared commands that lookups and argument checks rely on. Some tests look
 * up single commands and compare their declarations with expected rows; others walk the whole
 * table to prove a rule for all of it. A changed declaration, such as an argument renamed,
 * reordered or made optional, has to be matched here when its command is among the rows.
 */
#include "commands/command_list.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace zorvik::commands {
namespace {

// Puts an argument's name, optional mark and type in one string, so a failed comparison reads
// plainly: an optional boolean force becomes "force?:bool".
std::vector<std::string> arg_names(const CommandSpec& spec) {
  std::vector<std::string> names;
  for (const auto& arg : spec.args) {
    names.push_back(arg.name + (arg.optional ? "?" : "") + ":" + std::string(to_string(arg.type)));
  }
  return names;
}

TEST(CommandList, LookUpIsExact) {
  // Near misses of media_cancel: other letter case, a trailing space, one character short and one
  // too many.
  for (const std::string_view name :
       {"Media_cancel", "media_cancel ", "media_cance", "media_cancel_", "", "MEDIA_CANCEL"}) {
    EXPECT_EQ(find_command_spec(name), nullptr) << name;
  }
  for (const auto& spec : command_list()) {
    // Comparing addresses shows that the lookup returns the table's own entry and not a copy. It
    // also proves names unique: with two entries of one name, the lookup could return only one of
    // them and the other would fail.
    EXPECT_EQ(find_command_spec(spec.name), &spec) << spec.name;
  }
}

TEST(CommandList, TellingRows) {
  const struct {
    std::string_view name;
    CommandKind kind;
    ErrorShape errors;
    std::vector<std::string> args;
  } rows[] = {
      {"llm_stream",
       CommandKind::long_running,
       ErrorShape::ai_error,
       {"request:object", "streamId:path", "onEvent:channel"}},
      {"llm_agent",
       CommandKind::long_running,
       ErrorShape::ai_error,
       {"request:object", "streamId:path", "onEvent:channel"}},
      {"ai_local_install",
       CommandKind::long_running,
       ErrorShape::text,
       {"tool:text", "method:text", "installId:path", "onEvent:channel"}},
      {"cards_encode_begin",
       CommandKind::long_running,
       ErrorShape::text,
       {"projectDir:path", "relPath:path", "width:int", "height:int", "fps:int", "frames:int",
        "alpha:bool", "force?:bool"}},
      {"media_cancel", CommandKind::quick, ErrorShape::app_error, {"jobId:path"}},
      {"mcp_reply", CommandKind::quick, ErrorShape::text, {"id:int", "ok:bool", "value?:any"}},
      {"store_write_project",
       CommandKind::quick,
       ErrorShape::text,
       {"id:path", "schemaVersion:int", "data:any"}},
      {"sample_download",
       CommandKind::long_running,
       ErrorShape::app_error,
       {"projectDir:path", "url:path", "file:path", "sha256:text", "bytes:int", "jobId:path"}},
      {"social_post_check",
       CommandKind::long_running,
       ErrorShape::social_error,
       {"connectionId:path", "platform:text", "remoteId:path", "handle?:text"}},
      {"app_version", CommandKind::quick, ErrorShape::text, {}},
  };
  for (const auto& row : rows) {
    const CommandSpec* spec = find_command_spec(row.name);
    // Stops the test here, since the lines below dereference the pointer.
    ASSERT_NE(spec, nullptr) << row.name;
    EXPECT_EQ(spec->kind, row.kind) << row.name;
    EXPECT_EQ(spec->errors, row.errors) << row.name;
    EXPECT_FALSE(spec->raw_body) << row.name;
    // The vectors are compared in order, so the order of declaration counts as well as the names.
    EXPECT_EQ(arg_names(*spec), row.args) << row.name;
  }
}

TEST(CommandList, PathsAndRecordsThatRefuseRepeatedKeys) {
  // Returns a copy of the declared argument; at() throws if the index is out of range.
  const auto arg = [](std::string_view command, std::string_view name) {
    const CommandSpec* spec = find_command_spec(command);
    return spec->args.at(spec->arg_index(name));
  };
  EXPECT_EQ(arg("files_remove_renders", "paths").type, ArgType::path_list);
  EXPECT_EQ(arg("media_write_srt", "outPath").type, ArgType::path);
  EXPECT_EQ(arg("media_transcribe", "prompt").type, ArgType::text);
  EXPECT_EQ(to_string(ArgType::path_list), "path[]");

  const auto request = arg("llm_agent", "request");
  EXPECT_TRUE(request.refuses_repeated_keys);
  // These are the places inside the request where repeated keys are let through, with [] standing
  // for every item of a list.
  EXPECT_EQ(request.free_values,
            (std::vector<std::string>{"messages[].raw", "messages[].toolCalls[].args",
                                      "tools[].inputSchema"}));
  EXPECT_TRUE(arg("media_snap_range", "options").refuses_repeated_keys);
  EXPECT_TRUE(arg("media_snap_range", "words").refuses_repeated_keys);
  EXPECT_FALSE(arg("store_write_channels", "data").refuses_repeated_keys);
  EXPECT_FALSE(arg("media_render", "edl").refuses_repeated_keys);
}

TEST(CommandList, OnlyTheCardPushTakesARawBodyAndOnlyThreeTakeAChannel) {
  std::vector<std::string> raw;
  std::vector<std::string> channels;
  for (const auto& spec : command_list()) {
    if (spec.raw_body) {
      raw.push_back(spec.name);
      // The body is the bytes themselves, which leaves nowhere for named arguments.
      EXPECT_TRUE(spec.args.empty());
    }
    for (const auto& arg : spec.args) {
      if (arg.type == ArgType::channel) {
        channels.push_back(spec.name);
      }
    }
  }
  EXPECT_EQ(raw, std::vector<std::string>{"cards_encode_push"});
  // Sorted so that the table's order does not matter. Names are collected per argument, so a
  // command with two channels would appear twice and fail the comparison.
  std::ranges::sort(channels);
  EXPECT_EQ(channels, (std::vector<std::string>{"ai_local_install", "llm_agent", "llm_stream"}));
}

}  // namespace
}  // namespace zorvik::commands
