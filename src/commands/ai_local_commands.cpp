/*
 * Adapts the local-agent functions to the command registry. The argument structs list the names a
 * caller sends, and the handlers unpack them, parse the tool and method where the function they
 * call wants typed values, and hand its result or error text back unchanged. Tests, probes and the
 * installation are registered as long commands, the console openers as quick ones.
 */
#include "commands/ai_local_commands.hpp"

#include "ai/local/consoles.hpp"
#include "ai/local/local_install.hpp"
#include "ai/local/local_status.hpp"
#include "ai/local/local_test.hpp"
#include "ai/local/local_texts.hpp"
#include "ai/local/setup_status.hpp"
#include "aicore/ai_settings.hpp"
#include "commands/local_tool_args.hpp"

#include <fmt/format.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>

namespace zorvik::ai {
namespace {

namespace arg = commands::arg;
using commands::NoArgs;

// Both values reach local_test as text, with role still optional, so the case of no role is
// settled there.
struct TestArgs {
  std::string tool;
  std::optional<std::string> role;
  static constexpr auto fields() {
    return std::tuple(arg::text("tool", &TestArgs::tool), arg::text("role", &TestArgs::role));
  }
};

struct ToolMethodArgs {
  std::string tool;
  std::string method;
  static constexpr auto fields() {
    return std::tuple(arg::text("tool", &ToolMethodArgs::tool),
                      arg::text("method", &ToolMethodArgs::method));
  }
};

// The installId sent here is also the argument of ai_local_install_cancel, so the caller picks the
// id and can use it to stop the installation.
struct InstallArgs {
  std::string tool;
  std::string method;
  std::string install_id;
  std::shared_ptr<core::Channel> on_event;
  static constexpr auto fields() {
    return std::tuple(arg::text("tool", &InstallArgs::tool),
                      arg::text("method", &InstallArgs::method),
                      arg::path("installId", &InstallArgs::install_id),
                      arg::channel("onEvent", &InstallArgs::on_event));
  }
};

// Failures are plain text, so an error from a parser or a task can be returned without conversion.
template <typename T>
using LocalResult = std::expected<T, std::string>;

LocalResult<local::LocalTestResult> ai_local_test(const TestArgs& args) {
  return local::local_test(args.tool, args.role);
}

local::LocalStatus ai_local_status() {
  return local::local_status_task();
}

LocalResult<local::LocalSetupStatus> ai_local_setup_status(const LocalToolArgs& args) {
  // Parsed before the probe starts, so an unknown tool costs no more than this check.
  const auto tool = aicore::parse_local_tool(args.tool);
  if (!tool) {
    return std::unexpected(tool.error());
  }
  return local::local_setup_status_task(*tool);
}

// The tool is checked before the method, so when both are wrong the caller hears only about the
// tool. Nothing is started until both have parsed.
LocalResult<local::InstallResult> ai_local_install(InstallArgs args) {
  const auto tool = aicore::parse_local_tool(args.tool);
  if (!tool) {
    return std::unexpected(tool.error());
  }
  const auto method = local::parse_install_method(args.method);
  if (!method) {
    return std::unexpected(fmt::format(local::texts::kUnknownMethod, args.method));
  }
  // The id and the channel are moved last, after every early return, and args must not be read for
  // them again.
  return local::local_install_task(std::move(args.install_id), *tool, *method,
                                   std::move(args.on_event));
}

LocalResult<void> ai_local_open_login(const LocalToolArgs& args) {
  // The tool goes on as text here, unlike in the status and installation handlers, so any check of
  // it belongs to open_login_console.
  return local::open_login_console(args.tool);
}

LocalResult<void> ai_local_open_install(const ToolMethodArgs& args) {
  return local::open_install_console(args.tool, args.method);
}

LocalResult<void> ai_local_open_terminal() {
  return local::open_terminal();
}

}  // namespace

void register_ai_local_commands(commands::CommandRegistry& registry) {
  // The template arguments repeat the argument struct and success type of each handler and must
  // change together with them.
  registry.add_long<TestArgs, local::LocalTestResult>("ai_local_test", ai_local_test);
  registry.add_long<NoArgs, local::LocalStatus>("ai_local_status", ai_local_status);
  registry.add_long<LocalToolArgs, local::LocalSetupStatus>("ai_local_setup_status",
                                                            ai_local_setup_status);
  registry.add_long<InstallArgs, local::InstallResult>("ai_local_install", ai_local_install);
  registry.add_quick<LocalToolArgs, void>("ai_local_open_login", ai_local_open_login);
  registry.add_quick<ToolMethodArgs, void>("ai_local_open_install", ai_local_open_install);
  registry.add_quick<NoArgs, void>("ai_local_open_terminal", ai_local_open_terminal);
}

}  // namespace zorvik::ai
