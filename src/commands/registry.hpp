// The command handlers, by name. Each subsystem registers its handlers once at start-up from its
// own `commands.cpp`; a name the command list does not declare, the wrong kind or a second
// registration is refused, so the table can never drift from the list. A declared command
// without a handler stays unregistered and answers "Command {} not found".
#pragma once

#include "commands/call_context.hpp"
#include "commands/command_list.hpp"
#include "commands/reply.hpp"

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::commands {

// A quick handler runs on the main thread and must finish at once; a long handler runs on a
// blocking-pool thread and may block (child processes, HTTP, file work).
using Handler = std::function<Reply(CallContext& call)>;

struct RegisteredCommand {
  const CommandSpec* spec = nullptr;
  std::shared_ptr<const Handler> handler;
};

class CommandRegistry {
 public:
  // Registers `handler` for a declared quick command. A registration fault is a programming
  // error: it is written to standard error and the process stops.
  void add_quick(std::string_view name, Handler handler);
  void add_long(std::string_view name, Handler handler);

  // The same check without stopping: the refusal text on a fault.
  std::expected<void, std::string> try_add(std::string_view name, CommandKind kind,
                                           Handler handler);

  // Exact, case-sensitive look-up; null when nothing is registered under `name`.
  const RegisteredCommand* find(std::string_view name) const;

  std::vector<RegisteredCommand> entries() const;
  std::size_t size() const { return commands_.size(); }

 private:
  std::map<std::string, RegisteredCommand, std::less<>> commands_;
};

}  // namespace zorvik::commands
