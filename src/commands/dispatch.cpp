#include "commands/dispatch.hpp"

#include "core/heap_release.hpp"
#include "core/json.hpp"
#include "core/runtime.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

namespace zorvik::commands {
namespace {

void log_failure(const CommandSpec& spec, std::string_view failure) {
  std::fprintf(stderr, "zorvik: command %s: %.*s\n", spec.name.c_str(),
               static_cast<int>(failure.size()), failure.data());
}

// Runs `produce` (a handler, or the part of one that runs off the main thread) so that nothing
// escapes it, and holds its rejection to the command's declared shape.
template <typename Produce>
auto guarded(const CommandSpec& spec, Produce&& produce) -> decltype(produce()) {
  try {
    auto produced = std::forward<Produce>(produce)();
    const Reply* reply = nullptr;
    if constexpr (std::is_same_v<decltype(produced), Reply>) {
      reply = &produced;
    } else {
      reply = std::get_if<Reply>(&produced);
    }
    const auto shape = reply != nullptr ? reply->rejection_shape() : std::nullopt;
    if (shape && !reply->is_argument_error() && *shape != spec.errors) {
      const auto failure = fmt::format("rejected with the {} shape, declared {}", to_string(*shape),
                                       to_string(spec.errors));
      log_failure(spec, failure);
      return internal_error(spec.errors, failure);
    }
    return produced;
  } catch (const std::exception& error) {
    const std::string text = core::failure_text(error);
    log_failure(spec, text);
    return internal_error(spec.errors, text);
  } catch (...) {
    log_failure(spec, "unknown exception");
    return internal_error(spec.errors, "unknown exception");
  }
}

// Runs the handler with the call's context: the reply, or for a command whose work runs off the
// main thread that work. The context (and the channels it opened) is gone when this returns, so
// a channel's end marker goes out before the reply.
template <typename Run>
auto with_context(const CommandSpec& spec, CommandCall& call, Run&& run)
    -> decltype(run(std::declval<CallContext&>())) {
  return guarded(spec, [&]() -> decltype(run(std::declval<CallContext&>())) {
    CallContext context(spec, call);
    if (auto mismatch = context.payload_mismatch()) {
      return Reply(*mismatch);
    }
    if (auto refused = context.declared_failure()) {
      return Reply(*refused);
    }
    return run(context);
  });
}

// Serialises the reply and answers the call; a value that cannot be written as JSON rejects the
// call with the writer's failure text.
void answer(const CommandSpec& spec, ReplyHandle& handle, Reply reply) {
  const bool rejection = reply.is_rejection();
  if (reply.is_bytes()) {
    handle.resolve_bytes(std::move(reply).take_json());
    return;
  }
  std::string json;
  try {
    json = std::move(reply).take_json();
  } catch (const std::exception& error) {
    const std::string text = core::failure_text(error);
    log_failure(spec, text);
    handle.reject(
        nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    return;
  }
  if (rejection) {
    handle.reject(std::move(json));
  } else {
    handle.resolve(std::move(json));
  }
}

void run_command(const RegisteredCommand& command, CommandCall& call) {
  const CommandSpec& spec = *command.spec;
  answer(spec, call.reply, with_context(spec, call, [&](CallContext& context) {
           return (*command.handler)(context);
         }));
}

// Decodes the call here, then queues its work; the work answers from the blocking pool.
void run_off_thread(const RegisteredCommand& command, CommandCall& call) {
  const CommandSpec& spec = *command.spec;
  auto prepared = with_context(
      spec, call, [&](CallContext& context) { return (*command.off_thread)(context); });
  if (auto* reply = std::get_if<Reply>(&prepared)) {
    answer(spec, call.reply, std::move(*reply));
    return;
  }
  auto& work = std::get<OffThreadWork>(prepared);
  OrderedWork::instance().submit(
      std::move(work.key), [spec = &spec, run = std::move(work.run), handle = std::move(call.reply),
                            bytes = call.body_bytes]() mutable {
        answer(*spec, handle, guarded(*spec, run));
        run = {};  // the decoded arguments
        core::release_after_request(bytes);
      });
}

// Once a call is answered: its arguments go, and after a large body the memory its parse took is
// given back (every thread that parses or runs one would otherwise keep its peak).
void finish(CommandCall& call) {
  call.payload = nlohmann::json::object();
  call.repeated_keys.clear();
  core::release_after_request(std::exchange(call.body_bytes, 0));
}

}  // namespace

bool dispatch_command(const CommandRegistry& registry, CommandCall call) {
  const RegisteredCommand* command = registry.find(call.name);
  if (command == nullptr) {
    return false;
  }
  if (command->off_thread) {
    run_off_thread(*command, call);
    finish(call);
    return true;
  }
  if (command->spec->kind == CommandKind::quick) {
    run_command(*command, call);
    finish(call);
    return true;
  }
  // The task owns the call; nobody waits for it but the call's own reply handle.
  auto task = std::make_shared<CommandCall>(std::move(call));
  core::Runtime::instance().spawn_blocking([command = *command, task] {
    run_command(command, *task);
    finish(*task);
  });
  return true;
}

}  // namespace zorvik::commands
