// The declared command list: every command name the front end can call, its kind (quick on the
// main thread, or long on the blocking pool), the shape of its rejections and its arguments in
// parameter order. Handlers are checked against this list when they register.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::commands {

enum class CommandKind { quick = 1, long_running };

// The one rejection shape a command uses besides the argument errors (which are always text).
enum class ErrorShape { app_error = 1, text, ai_error, social_error };

// A loose type: enough to catch a handler decoding a text argument as a number or a channel as
// anything else. Records and enumerations decode from `object`, `array`, `text` or `any`.
// `path` is a text that names something (a file or folder, a relative path, a file name, an id,
// an address) and `path_list` a list of them: the dispatch refuses U+0000 in them before the
// handler runs, since the system calls would cut the name there.
enum class ArgType {
  any = 1,
  text,
  boolean,
  integer,
  number,
  object,
  array,
  channel,
  path,
  path_list
};

struct ArgSpec {
  std::string name;
  ArgType type = ArgType::any;
  bool optional = false;  // absent or null decodes as "not given"
  // The argument holds records (or a list of them) that refuse a key given twice; the dispatch
  // refuses such an argument before the handler runs. Elsewhere, and inside the members named in
  // `free_values` ("messages[].raw"), which hold plain JSON values, the later value is kept.
  bool refuses_repeated_keys = false;
  std::vector<std::string> free_values;
};

// The most a call's request body may hold unless its command says otherwise: every command whose
// arguments are names, switches and small records stays far below it.
inline constexpr std::size_t kDefaultBodyBytes = 1024 * 1024;

struct CommandSpec {
  std::string name;
  CommandKind kind = CommandKind::quick;
  ErrorShape errors = ErrorShape::text;
  bool raw_body = false;  // takes the request body and headers instead of JSON arguments
  std::vector<ArgSpec> args;
  // A longer body is refused on its length, before a byte of it is parsed: parsing holds many
  // times the body's size, and a body past what the page ever sends is no real call.
  std::size_t max_body_bytes = kDefaultBodyBytes;

  // Position of `key` among the arguments, or npos when the command does not declare it.
  std::size_t arg_index(std::string_view key) const;
};

// All declared commands; built once, never destroyed (long command tasks may outlive main).
std::span<const CommandSpec> command_list();

// Exact, case-sensitive look-up; null for a name the list does not hold.
const CommandSpec* find_command_spec(std::string_view name);

std::string_view to_string(CommandKind kind);
std::string_view to_string(ErrorShape shape);
std::string_view to_string(ArgType type);

}  // namespace zorvik::commands
