/*
 * Fills and reads the table of command handlers. Typed registrations first have their arguments
 * compared with the declared row by `args_mismatch`; then these and the untyped ones pass through
 * `try_insert`, the one place that writes to the map. The `try_add` methods return a refusal as
 * text, while the `add_` methods hand it to `stop`. The map has no lock, so registration must be
 * over before other threads look up commands.
 */
#include "commands/registry.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace zorvik::commands {
namespace {

void stop(const std::string& fault) {
  std::fprintf(stderr, "zorvik: %s\n", fault.c_str());
  // Ends the process without running destructors, so nothing goes on with a partly filled table.
  std::abort();
}

// The first difference between the handler's arguments struct and the table row.
std::optional<std::string> args_mismatch(const CommandSpec& spec,
                                         std::span<const DeclaredArg> args) {
  // A raw-body command with an empty struct passes on to the loop, which still reports arguments
  // declared in its row.
  if (spec.raw_body && !args.empty()) {
    return fmt::format("command {} takes a raw body, not arguments", spec.name);
  }
  // Runs to the longer of the two lists so that a surplus on either side is found. With two fields
  // and three row arguments, `i` = 2 reports the third as lacking. The position counts: the same
  // names in another order are a mismatch.
  for (std::size_t i = 0; i < std::max(args.size(), spec.args.size()); ++i) {
    if (i >= args.size()) {
      return fmt::format("command {}: the arguments struct lacks {}", spec.name, spec.args[i].name);
    }
    const DeclaredArg& field = args[i];
    if (i >= spec.args.size()) {
      return fmt::format("command {}: the table does not declare the argument {}", spec.name,
                         field.name);
    }
    const ArgSpec& row = spec.args[i];
    if (field.name != row.name) {
      return fmt::format("command {}: argument {} is named {} in the struct, {} in the table",
                         spec.name, i + 1, field.name, row.name);
    }
    // In the message a "?" after the type marks an optional argument.
    if (field.type != row.type || field.optional != row.optional) {
      return fmt::format("command {}: argument {} is declared {}{} but the struct has {}{}",
                         spec.name, row.name, to_string(row.type), row.optional ? "?" : "",
                         to_string(field.type), field.optional ? "?" : "");
    }
  }
  return std::nullopt;
}

}  // namespace

void CommandRegistry::add_quick(std::string_view name, Handler handler) {
  if (auto added = try_add(name, CommandKind::quick, std::move(handler)); !added) {
    stop(added.error());
  }
}

void CommandRegistry::add_long(std::string_view name, Handler handler) {
  if (auto added = try_add(name, CommandKind::long_running, std::move(handler)); !added) {
    stop(added.error());
  }
}

void CommandRegistry::add_or_stop(std::string_view name, CommandKind kind,
                                  std::vector<DeclaredArg> args, core::record::TypeOf reply,
                                  Handler handler) {
  if (auto added = try_add(name, kind, args, std::move(handler), reply); !added) {
    stop(added.error());
  }
}

void CommandRegistry::add_off_thread_or_stop(std::string_view name, CommandKind kind,
                                             std::vector<DeclaredArg> args,
                                             core::record::TypeOf reply, OffThreadHandler handler) {
  // Starts out as success. An unknown name skips the comparison and stays a success here, so that
  // `try_insert` refuses it with its own message.
  std::expected<void, std::string> added;
  if (const CommandSpec* spec = find_command_spec(name)) {
    if (auto mismatch = args_mismatch(*spec, args)) {
      added = std::unexpected(std::move(*mismatch));
    }
  }
  if (added) {
    // The arguments are moved only after the comparison above has read them. An empty function
    // becomes a null pointer, because a shared pointer to an empty function would pass the handler
    // check in `try_insert` and fail only when called.
    added = try_insert(
        name, kind,
        {.spec = nullptr,
         .handler = nullptr,
         .off_thread =
             handler ? std::make_shared<const OffThreadHandler>(std::move(handler)) : nullptr,
         .args = std::move(args),
         .reply = reply});
  }
  if (!added) {
    stop(added.error());
  }
}

std::expected<void, std::string> CommandRegistry::try_add(std::string_view name, CommandKind kind,
                                                          std::span<const DeclaredArg> args,
                                                          Handler handler,
                                                          core::record::TypeOf reply) {
  if (const CommandSpec* spec = find_command_spec(name)) {
    if (auto mismatch = args_mismatch(*spec, args)) {
      return std::unexpected(std::move(*mismatch));
    }
  }
  // The span only borrows the caller's fields, so the command keeps its own copy.
  return try_insert(
      name, kind,
      {.spec = nullptr,
       .handler = handler ? std::make_shared<const Handler>(std::move(handler)) : nullptr,
       .off_thread = nullptr,
       .args = std::vector<DeclaredArg>(args.begin(), args.end()),
       .reply = reply});
}

// Records no fields and no reply type, so a difference from the row goes unnoticed here.
std::expected<void, std::string> CommandRegistry::try_add(std::string_view name, CommandKind kind,
                                                          Handler handler) {
  return try_insert(
      name, kind,
      {.spec = nullptr,
       .handler = handler ? std::make_shared<const Handler>(std::move(handler)) : nullptr,
       .off_thread = nullptr,
       .args = {},
       .reply = nullptr});
}

std::expected<void, std::string> CommandRegistry::try_insert(std::string_view name,
                                                             CommandKind kind,
                                                             RegisteredCommand command) {
  const CommandSpec* spec = find_command_spec(name);
  if (spec == nullptr) {
    return std::unexpected(fmt::format("command {} is not in the command list", name));
  }
  // The kind must agree with the list: a command declared quick but added through `add_long` is
  // refused.
  if (spec->kind != kind) {
    return std::unexpected(fmt::format("command {} is declared {} but registered {}", name,
                                       to_string(spec->kind), to_string(kind)));
  }
  // One of the two is enough: `try_add` fills `handler`, `add_off_thread_or_stop` fills
  // `off_thread`.
  if (!command.handler && !command.off_thread) {
    return std::unexpected(fmt::format("command {} is registered without a handler", name));
  }
  command.spec = spec;
  // On a duplicate name the first registration stays in place and the new one is dropped.
  const auto [it, inserted] = commands_.try_emplace(spec->name, std::move(command));
  if (!inserted) {
    return std::unexpected(fmt::format("command {} is registered twice", name));
  }
  return {};
}

// Compares the view directly, without building a string. The pointer stays valid while later
// commands are added, since map nodes do not move.
const RegisteredCommand* CommandRegistry::find(std::string_view name) const {
  const auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

// Answers copies sorted by name; they share their handlers with the table through the shared
// pointers.
std::vector<RegisteredCommand> CommandRegistry::entries() const {
  std::vector<RegisteredCommand> out;
  out.reserve(commands_.size());
  for (const auto& [name, command] : commands_) {
    out.push_back(command);
  }
  return out;
}

}  // namespace zorvik::commands
