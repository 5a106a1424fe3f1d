/*
 * Connects the shell's IPC calls to the command registry: each call is repacked as a CommandCall
 * and dispatched, and a refused payload or unknown name is answered here. The handler shares
 * ownership of the table, so the registry lives as long as the handler.
 */
#include "main/command_bridge.hpp"

#include "commands/dispatch.hpp"

namespace zorvik::main {

shell::CommandHandler command_table_handler(
    std::shared_ptr<const commands::CommandRegistry> table) {
  return [table = std::move(table)](shell::IpcCall ipc) {
    commands::CommandCall call;
    call.name = ipc.name;
    if (auto set = commands::set_payload(call, std::move(ipc.body), ipc.raw_body); !set) {
      ipc.reply(false, std::move(set.error()));
      return;
    }
    for (auto& [name, value] : ipc.headers) {
      call.headers.emplace(std::move(name), std::move(value));
    }
    // The reply functions are copied, not moved, because ipc.reply is needed again below when the
    // command is not found.
    call.reply = commands::ReplyHandle([reply = ipc.reply, reply_bytes = ipc.reply_bytes](
                                           commands::ReplyOutcome outcome, std::string answer) {
      if (outcome == commands::ReplyOutcome::resolved_bytes) {
        reply_bytes(std::move(answer));
      } else {
        reply(outcome == commands::ReplyOutcome::resolved, std::move(answer));
      }
    });
    call.events = ipc.events;
    call.open_channel = ipc.open_channel;
    if (!commands::dispatch_command(*table, std::move(call))) {
      ipc.reply(false, commands::command_not_found_json(ipc.name));
    }
  };
}

}  // namespace zorvik::main
