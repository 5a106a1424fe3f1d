#include "commands/dispatch.hpp"

#include "core/runtime.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <exception>
#include <memory>

namespace zorvik::commands {
namespace {

void log_failure(const CommandSpec& spec, std::string_view failure) {
  std::fprintf(stderr, "zorvik: command %s: %.*s\n", spec.name.c_str(),
               static_cast<int>(failure.size()), failure.data());
}

// Runs the handler with the call's context. The context (and the channels it opened) is gone
// when this returns, so a channel's end marker goes out before the reply.
Reply run_handler(const RegisteredCommand& command, const CommandCall& call) {
  const CommandSpec& spec = *command.spec;
  try {
    CallContext context(spec, call);
    if (auto mismatch = context.payload_mismatch()) {
      return *mismatch;
    }
    if (auto refused = context.declared_failure()) {
      return *refused;
    }
    Reply reply = (*command.handler)(context);
    const auto shape = reply.rejection_shape();
    if (shape && !reply.is_argument_error() && *shape != spec.errors) {
      const auto failure = fmt::format("rejected with the {} shape, declared {}", to_string(*shape),
                                       to_string(spec.errors));
      log_failure(spec, failure);
      return internal_error(spec.errors, failure);
    }
    return reply;
  } catch (const std::exception& error) {
    log_failure(spec, error.what());
    return internal_error(spec.errors, error.what());
  } catch (...) {
    log_failure(spec, "unknown exception");
    return internal_error(spec.errors, "unknown exception");
  }
}

// Serialises the reply and answers the call; a value that cannot be written as JSON rejects the
// call with the writer's failure text.
void answer(const CommandSpec& spec, ReplyHandle& handle, const Reply& reply) {
  std::string json;
  try {
    json = reply.dump();
  } catch (const std::exception& error) {
    log_failure(spec, error.what());
    handle.reject(nlohmann::json(error.what())
                      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    return;
  }
  if (reply.is_rejection()) {
    handle.reject(std::move(json));
  } else {
    handle.resolve(std::move(json));
  }
}

void run_command(const RegisteredCommand& command, CommandCall& call) {
  const Reply reply = run_handler(command, call);
  answer(*command.spec, call.reply, reply);
}

}  // namespace

bool dispatch_command(const CommandRegistry& registry, CommandCall call) {
  const RegisteredCommand* command = registry.find(call.name);
  if (command == nullptr) {
    return false;
  }
  if (command->spec->kind == CommandKind::quick) {
    run_command(*command, call);
    return true;
  }
  // The task owns the call; nobody waits for it but the call's own reply handle.
  auto task = std::make_shared<CommandCall>(std::move(call));
  core::Runtime::instance().spawn_blocking(
      [command = *command, task] { run_command(command, *task); });
  return true;
}

}  // namespace zorvik::commands
