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
#include "commands/ordered_work.hpp"
#include "commands/reply.hpp"

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace zorvik::commands {

// A quick handler runs on the main thread and must finish at once; a long handler runs on a
// blocking-pool thread and may block (child processes, HTTP, file work).
using Handler = std::function<Reply(CallContext& call)>;

// The part of a quick command that leaves the main thread: its work, and what that work touches
// so that it keeps its order among the other commands' work (see ordered_work.hpp).
struct OffThreadWork {
  std::optional<WorkKey> key;
  std::move_only_function<Reply()> run;
};

// Checks and decodes a call on the main thread: the work to run off it, or the answer at once
// (an argument that does not decode).
using OffThreadHandler = std::function<std::variant<Reply, OffThreadWork>(CallContext& call)>;

struct RegisteredCommand {
  const CommandSpec* spec = nullptr;
  std::shared_ptr<const Handler> handler;  // null for a command whose work runs off the thread
  std::shared_ptr<const OffThreadHandler> off_thread;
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

  // A quick command whose file work grows with the user's data: its arguments are decoded on
  // the main thread, then `body(args)` runs on the blocking pool after the earlier work that
  // `key(args)` says it must follow, and answers through the call's reply handle. Its name,
  // kind and reply stay those of a quick command; only the main thread is spared the wait.
  //   registry.add_quick_off_thread<IdArgs>("store_read_project", read, project_read_key);
  template <typename Args, typename Body, typename Key>
  void add_quick_off_thread(std::string_view name, Body body, Key key) {
    add_off_thread_or_stop(name, CommandKind::quick, declared_args<Args>(),
                           off_thread<Args>(std::move(body), std::move(key)));
  }

  // A long command whose work takes its place in the same order: a deletion must not overtake
  // a write of the same document queued before it, nor a later write overtake the deletion.
  template <typename Args, typename Body, typename Key>
  void add_long_ordered(std::string_view name, Body body, Key key) {
    add_off_thread_or_stop(name, CommandKind::long_running, declared_args<Args>(),
                           off_thread<Args>(std::move(body), std::move(key)));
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

  template <typename Args, typename Body, typename Key>
  static OffThreadHandler off_thread(Body body, Key key) {
    auto shared_body = std::make_shared<Body>(std::move(body));
    return [shared_body,
            key = std::move(key)](CallContext& call) -> std::variant<Reply, OffThreadWork> {
      auto args = decode_args<Args>(call);
      if (!args) {
        return Reply(args.error());
      }
      std::optional<WorkKey> work_key = key(std::as_const(*args));
      return OffThreadWork{
          .key = std::move(work_key),
          .run = [shared_body, args = std::move(*args)]() mutable -> Reply {
            if constexpr (std::is_invocable_r_v<Reply, Body&, Args&&>) {
              return (*shared_body)(std::move(args));
            } else {
              static_assert(std::is_same_v<Args, NoArgs> && std::is_invocable_r_v<Reply, Body&>,
                            "an off-thread body takes (Args), or nothing with NoArgs");
              return (*shared_body)();
            }
          }};
    };
  }

  void add_or_stop(std::string_view name, CommandKind kind, std::vector<DeclaredArg> args,
                   Handler handler);
  void add_off_thread_or_stop(std::string_view name, CommandKind kind,
                              std::vector<DeclaredArg> args, OffThreadHandler handler);
  std::expected<void, std::string> try_insert(std::string_view name, CommandKind kind,
                                              RegisteredCommand command);

  std::map<std::string, RegisteredCommand, std::less<>> commands_;
};

}  // namespace zorvik::commands
