// The command handlers, by name. Each subsystem registers its handlers once at start-up from its
// `<subsystem>_commands.cpp` in this folder; a name the command list does not declare, the wrong
// kind, arguments that differ from the table row or a second registration is refused, so the
// table can never drift from the list. A declared command without a handler stays unregistered
// and answers "Command {} not found".
//
// A handler is registered with its arguments struct (args.hpp) and receives them decoded:
//   registry.add_long<RelinkArgs>("media_relink", relink);
//   Reply relink(RelinkArgs args, CallContext& call);   // or (args) alone
// A command without arguments (and the raw-body command) registers with `NoArgs`, and its
// handler may take the `CallContext&` alone. The untyped `add_quick(name, Handler)` reads the
// arguments by hand and checks nothing against the row: it is for tests of the decoder.
#pragma once

#include "commands/args.hpp"
#include "commands/call_context.hpp"
#include "commands/command_list.hpp"
#include "commands/reply.hpp"

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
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

  // Registers `body` with its arguments struct `Args`, checked against the table row.
  template <typename Args, typename Body>
  void add_quick(std::string_view name, Body body) {
    add_or_stop(name, CommandKind::quick, declared_args<Args>(), typed<Args>(std::move(body)));
  }
  template <typename Args, typename Body>
  void add_long(std::string_view name, Body body) {
    add_or_stop(name, CommandKind::long_running, declared_args<Args>(),
                typed<Args>(std::move(body)));
  }

  // The same checks without stopping: the refusal text on a fault. Without `args` the
  // arguments are not compared with the row.
  std::expected<void, std::string> try_add(std::string_view name, CommandKind kind,
                                           Handler handler);
  std::expected<void, std::string> try_add(std::string_view name, CommandKind kind,
                                           std::span<const DeclaredArg> args, Handler handler);

  // Exact, case-sensitive look-up; null when nothing is registered under `name`.
  const RegisteredCommand* find(std::string_view name) const;

  std::vector<RegisteredCommand> entries() const;
  std::size_t size() const { return commands_.size(); }

 private:
  // The handler that decodes `Args` and runs `body` with them.
  template <typename Args, typename Body>
  static Handler typed(Body body) {
    return [body = std::move(body)](CallContext& call) -> Reply {
      if constexpr (std::is_same_v<Args, NoArgs> &&
                    std::is_invocable_r_v<Reply, Body&, CallContext&>) {
        return body(call);
      } else if constexpr (std::is_same_v<Args, NoArgs> && std::is_invocable_r_v<Reply, Body&>) {
        return body();
      } else {
        auto args = decode_args<Args>(call);
        if (!args) {
          return args.error();
        }
        if constexpr (std::is_invocable_r_v<Reply, Body&, Args&&, CallContext&>) {
          return body(std::move(*args), call);
        } else {
          static_assert(std::is_invocable_r_v<Reply, Body&, Args&&>,
                        "a handler takes (Args, CallContext&) or (Args)");
          return body(std::move(*args));
        }
      }
    };
  }

  void add_or_stop(std::string_view name, CommandKind kind, std::vector<DeclaredArg> args,
                   Handler handler);

  std::map<std::string, RegisteredCommand, std::less<>> commands_;
};

}  // namespace zorvik::commands
