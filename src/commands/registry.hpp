// The command handlers, by name. Each subsystem registers its handlers once at start-up from its
// `<subsystem>_commands.cpp` in this folder; a name the command list does not declare, the wrong
// kind, arguments that differ from the table row or a second registration is refused, so the
// table can never drift from the list. A declared command without a handler stays unregistered
// and answers "Command {} not found".
//
// A handler is registered with its arguments struct (args.hpp) and its reply type, and receives
// the arguments decoded:
//   registry.add_long<RelinkArgs, SourceEntry>("media_relink", relink);
//   core::Result<SourceEntry> relink(const RelinkArgs& args);   // or (args, CallContext&)
// The reply type is what the page's typings show (tools/command_typings): a record of core's
// record table (core/record.hpp), a list or optional of one, a plain value, or void for null.
// The handler answers it as a `std::expected<Reply, E>` (the error in the command's rejection
// shape, see `Reply::from`), as the value itself, or as a `Reply` written by hand; a typed answer
// must be the registered type. Without a reply type, a typed answer registers its own, and a
// `Reply` leaves the page's type `unknown`.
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
  // The arguments struct's fields (empty for an untyped handler) and the reply's type (null when
  // the handler does not say), for the page's typings.
  std::vector<DeclaredArg> args;
  core::record::TypeOf reply = nullptr;
};

namespace detail {

// The registered reply type when a registration names none: the handler's own.
struct ReplyOfBody {};

template <typename T>
struct Expected : std::false_type {};
template <typename T, typename E>
struct Expected<std::expected<T, E>> : std::true_type {};

// The value of an answer: inside its std::expected.
template <typename T>
struct AnswerValue {
  using type = T;
};
template <typename T, typename E>
struct AnswerValue<std::expected<T, E>> {
  using type = T;
};

// What `body` answers when the registry calls it as `typed` and `off_thread` do.
template <typename Args, typename Body>
auto body_answer() {
  if constexpr (std::is_same_v<Args, NoArgs> && std::is_invocable_v<Body&, CallContext&>) {
    return std::type_identity<std::invoke_result_t<Body&, CallContext&>>{};
  } else if constexpr (std::is_same_v<Args, NoArgs> && std::is_invocable_v<Body&>) {
    return std::type_identity<std::invoke_result_t<Body&>>{};
  } else if constexpr (std::is_invocable_v<Body&, Args&&, CallContext&>) {
    return std::type_identity<std::invoke_result_t<Body&, Args&&, CallContext&>>{};
  } else {
    static_assert(std::is_invocable_v<Body&, Args&&>,
                  "a handler takes (Args, CallContext&) or (Args)");
    return std::type_identity<std::invoke_result_t<Body&, Args&&>>{};
  }
}
template <typename Args, typename Body>
using BodyAnswer = std::remove_cvref_t<typename decltype(body_answer<Args, Body>())::type>;

// The reply type a registration declares, checked against what the handler answers.
template <typename ReplyT, typename Answer>
constexpr core::record::TypeOf reply_type() {
  if constexpr (std::is_same_v<Answer, Reply>) {
    if constexpr (std::is_same_v<ReplyT, ReplyOfBody>) {
      return nullptr;
    } else {
      return &core::record::type_of<ReplyT>;
    }
  } else {
    using Value = typename AnswerValue<Answer>::type;
    static_assert(std::is_same_v<ReplyT, ReplyOfBody> || std::is_same_v<ReplyT, Value>,
                  "the handler answers another type than the registered reply");
    return &core::record::type_of<Value>;
  }
}

template <typename Answer>
Reply to_reply(Answer&& answer) {
  using A = std::remove_cvref_t<Answer>;
  static_assert(!std::is_same_v<A, core::AppError> && !std::is_same_v<A, ArgError>,
                "a handler rejects through std::unexpected(error) or a Reply, never a bare error");
  if constexpr (std::is_same_v<A, Reply>) {
    return std::forward<Answer>(answer);
  } else if constexpr (Expected<A>::value) {
    return Reply::from(std::forward<Answer>(answer));
  } else {
    return Reply::of(std::forward<Answer>(answer));
  }
}

// Calls the body and answers its reply; a body that answers nothing answers null.
template <typename Call>
Reply answer_of(Call&& call) {
  if constexpr (std::is_void_v<std::invoke_result_t<Call&>>) {
    call();
    return Reply::null();
  } else {
    return to_reply(call());
  }
}

}  // namespace detail

class CommandRegistry {
 public:
  // Registers `handler` for a declared quick command. A registration fault is a programming
  // error: it is written to standard error and the process stops.
  void add_quick(std::string_view name, Handler handler);
  void add_long(std::string_view name, Handler handler);

  // Registers `body` with its arguments struct `Args`, checked against the table row, and its
  // reply type.
  template <typename Args, typename ReplyT = detail::ReplyOfBody, typename Body>
  void add_quick(std::string_view name, Body body) {
    add_or_stop(name, CommandKind::quick, declared_args<Args>(),
                detail::reply_type<ReplyT, detail::BodyAnswer<Args, Body>>(),
                typed<Args>(std::move(body)));
  }
  template <typename Args, typename ReplyT = detail::ReplyOfBody, typename Body>
  void add_long(std::string_view name, Body body) {
    add_or_stop(name, CommandKind::long_running, declared_args<Args>(),
                detail::reply_type<ReplyT, detail::BodyAnswer<Args, Body>>(),
                typed<Args>(std::move(body)));
  }

  // A quick command whose file work grows with the user's data: its arguments are decoded on
  // the main thread, then `body(args)` runs on the blocking pool after the earlier work that
  // `key(args)` says it must follow, and answers through the call's reply handle. Its name,
  // kind and reply stay those of a quick command; only the main thread is spared the wait.
  //   registry.add_quick_off_thread<IdArgs>("store_read_project", read, project_read_key);
  template <typename Args, typename ReplyT = detail::ReplyOfBody, typename Body, typename Key>
  void add_quick_off_thread(std::string_view name, Body body, Key key) {
    add_off_thread_or_stop(name, CommandKind::quick, declared_args<Args>(),
                           detail::reply_type<ReplyT, detail::BodyAnswer<Args, Body>>(),
                           off_thread<Args>(std::move(body), std::move(key)));
  }

  // A long command whose work takes its place in the same order: a deletion must not overtake
  // a write of the same document queued before it, nor a later write overtake the deletion.
  template <typename Args, typename ReplyT = detail::ReplyOfBody, typename Body, typename Key>
  void add_long_ordered(std::string_view name, Body body, Key key) {
    add_off_thread_or_stop(name, CommandKind::long_running, declared_args<Args>(),
                           detail::reply_type<ReplyT, detail::BodyAnswer<Args, Body>>(),
                           off_thread<Args>(std::move(body), std::move(key)));
  }

  // The same checks without stopping: the refusal text on a fault. Without `args` the
  // arguments are not compared with the row.
  std::expected<void, std::string> try_add(std::string_view name, CommandKind kind,
                                           Handler handler);
  std::expected<void, std::string> try_add(std::string_view name, CommandKind kind,
                                           std::span<const DeclaredArg> args, Handler handler,
                                           core::record::TypeOf reply = nullptr);

  // Exact, case-sensitive look-up; null when nothing is registered under `name`.
  const RegisteredCommand* find(std::string_view name) const;

  std::vector<RegisteredCommand> entries() const;
  std::size_t size() const { return commands_.size(); }

 private:
  // The handler that decodes `Args` and runs `body` with them.
  template <typename Args, typename Body>
  static Handler typed(Body body) {
    return [body = std::move(body)](CallContext& call) -> Reply {
      if constexpr (std::is_same_v<Args, NoArgs> && std::is_invocable_v<Body&, CallContext&>) {
        return detail::answer_of([&] { return body(call); });
      } else if constexpr (std::is_same_v<Args, NoArgs> && std::is_invocable_v<Body&>) {
        return detail::answer_of([&] { return body(); });
      } else {
        auto args = decode_args<Args>(call);
        if (!args) {
          return args.error();
        }
        if constexpr (std::is_invocable_v<Body&, Args&&, CallContext&>) {
          return detail::answer_of([&] { return body(std::move(*args), call); });
        } else {
          return detail::answer_of([&] { return body(std::move(*args)); });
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
            if constexpr (std::is_invocable_v<Body&, Args&&>) {
              return detail::answer_of([&] { return (*shared_body)(std::move(args)); });
            } else {
              static_assert(std::is_same_v<Args, NoArgs> && std::is_invocable_v<Body&>,
                            "an off-thread body takes (Args), or nothing with NoArgs");
              return detail::answer_of([&] { return (*shared_body)(); });
            }
          }};
    };
  }

  void add_or_stop(std::string_view name, CommandKind kind, std::vector<DeclaredArg> args,
                   core::record::TypeOf reply, Handler handler);
  void add_off_thread_or_stop(std::string_view name, CommandKind kind,
                              std::vector<DeclaredArg> args, core::record::TypeOf reply,
                              OffThreadHandler handler);
  std::expected<void, std::string> try_insert(std::string_view name, CommandKind kind,
                                              RegisteredCommand command);

  std::map<std::string, RegisteredCommand, std::less<>> commands_;
};

}  // namespace zorvik::commands
