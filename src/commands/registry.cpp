#include "commands/registry.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>

namespace zorvik::commands {
namespace {

void add_or_stop(CommandRegistry& registry, std::string_view name, CommandKind kind,
                 Handler handler) {
  if (auto added = registry.try_add(name, kind, std::move(handler)); !added) {
    std::fprintf(stderr, "zorvik: %s\n", added.error().c_str());
    std::abort();
  }
}

}  // namespace

void CommandRegistry::add_quick(std::string_view name, Handler handler) {
  add_or_stop(*this, name, CommandKind::quick, std::move(handler));
}

void CommandRegistry::add_long(std::string_view name, Handler handler) {
  add_or_stop(*this, name, CommandKind::long_running, std::move(handler));
}

std::expected<void, std::string> CommandRegistry::try_add(std::string_view name, CommandKind kind,
                                                          Handler handler) {
  const CommandSpec* spec = find_command_spec(name);
  if (spec == nullptr) {
    return std::unexpected(fmt::format("command {} is not in the command list", name));
  }
  if (spec->kind != kind) {
    return std::unexpected(fmt::format("command {} is declared {} but registered {}", name,
                                       to_string(spec->kind), to_string(kind)));
  }
  if (!handler) {
    return std::unexpected(fmt::format("command {} is registered without a handler", name));
  }
  const auto [it, inserted] = commands_.try_emplace(
      spec->name, RegisteredCommand{spec, std::make_shared<const Handler>(std::move(handler))});
  if (!inserted) {
    return std::unexpected(fmt::format("command {} is registered twice", name));
  }
  return {};
}

const RegisteredCommand* CommandRegistry::find(std::string_view name) const {
  const auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

std::vector<RegisteredCommand> CommandRegistry::entries() const {
  std::vector<RegisteredCommand> out;
  out.reserve(commands_.size());
  for (const auto& [name, command] : commands_) {
    out.push_back(command);
  }
  return out;
}

}  // namespace zorvik::commands
