/*
 * Finds each agent's program on the search path, then runs short commands with it and reads
 * version and sign-in from what they print. probe_local_tool fills one LocalToolStatus step by
 * step and returns early when the program or a scratch folder is lacking, which leaves the
 * remaining members at their defaults. The parse functions and login_charge_note work on their
 * arguments alone and start no process, so they can be exercised with plain strings.
 * local_status_task runs one such probe per agent on separate threads and joins the two results.
 */
#include "ai/local/local_status.hpp"

#include "ai/local/cli_process.hpp"
#include "ai/local/local_texts.hpp"
#include "ai/local/scratch_dirs.hpp"
#include "core/ascii_text.hpp"
#include "core/json.hpp"
#include "core/utf8.hpp"
#include "platform/tool_path.hpp"

#include <nlohmann/json.hpp>

#include <future>
#include <map>
#include <vector>

namespace zorvik::ai::local {

namespace {

// Counts for one command, not for a whole probe: Claude Code's three commands may take 60 seconds
// together, Codex's two 40.
constexpr std::chrono::seconds kProbeTimeLimit{20};
constexpr std::size_t kMaxAuthMethodBytes = 32;

using AuthAnswer = std::optional<std::pair<bool, std::optional<std::string>>>;

// One probe command; none when it could not run.
std::optional<CliRunOutput> probe_run(const std::filesystem::path& executable,
                                      std::vector<std::string> args,
                                      const std::filesystem::path& work) {
  CliRunInput input;
  input.executable = executable;
  input.args = std::move(args);
  input.current_folder = work;
  input.time_limit = kProbeTimeLimit;
  // A failed run becomes none. No exit status is looked at here, so callers judge the agent by its
  // printed text.
  auto output = run_cli_process(std::move(input));
  if (!output) {
    return std::nullopt;
  }
  return std::move(*output);
}

void probe_codex_sign_in(LocalToolStatus& status, const std::filesystem::path& executable,
                         const std::filesystem::path& work) {
  const auto output = probe_run(executable, {"login", "status"}, work);
  // Without output the status keeps its defaults: signed out, no method, no note.
  if (!output) {
    return;
  }
  // Both streams are searched because the answer may be on either. The newline keeps the end of
  // one and the start of the other from joining into a phrase that neither holds.
  auto [logged_in, method] =
      parse_codex_login_status(output->stdout_text + "\n" + output->stderr_text);
  status.logged_in = logged_in;
  status.auth_method = std::move(method);
  status.note =
      logged_in ? login_charge_note(aicore::LocalTool::codex, status.auth_method) : std::nullopt;
}

AuthAnswer claude_auth(const std::filesystem::path& executable, std::vector<std::string> args,
                       const std::filesystem::path& work) {
  const auto output = probe_run(executable, std::move(args), work);
  if (!output) {
    return std::nullopt;
  }
  return parse_claude_auth_status(output->stdout_text);
}

// Combines two answers, a from the runner's view and b from the user's. Only a sign-in that the
// runner's view confirms counts, unless that first command gave no readable answer; then b decides
// alone.
void probe_claude_sign_in(LocalToolStatus& status, const std::filesystem::path& executable,
                          const std::filesystem::path& work) {
  // As the runner calls it (no setting files), then as the user would.
  const AuthAnswer a =
      claude_auth(executable, {"--setting-sources", "", "auth", "status", "--json"}, work);
  // The runner's own view is signed in, which settles the matter and saves the second command.
  if (a && a->first) {
    status.logged_in = true;
    status.auth_method = a->second;
    status.note = login_charge_note(aicore::LocalTool::claude, a->second);
    return;
  }
  const AuthAnswer b = claude_auth(executable, {"auth", "status", "--json"}, work);
  status.logged_in = false;
  // No usable first answer, for instance because the output was not the expected JSON, so b is
  // taken as it stands. If b is missing too, the status stays signed out without a method.
  if (!a) {
    if (b) {
      status.logged_in = b->first;
      status.auth_method = b->second;
      if (b->first) {
        status.note = login_charge_note(aicore::LocalTool::claude, b->second);
      }
    }
    return;
  }
  // Signed in for the user but not for the runner: logged_in stays false although a method is
  // shown, and the note explains the difference. Setting it to true here would promise runs that
  // the runner's view has just denied.
  if (b && b->first) {
    status.auth_method = b->second;
    status.note = std::string(texts::kSettingFileNote);
  } else {
    status.auth_method = a->second;
  }
}

}  // namespace

// The facts are static, so the reference and the views in it stay valid for the whole program. Any
// value other than codex gets Claude Code's facts.
const LocalToolFacts& local_tool_facts(aicore::LocalTool tool) {
  static const LocalToolFacts kClaude{"claude", "Claude Code", "claude auth login",
                                      "https://code.claude.com/docs/en/setup"};
  static const LocalToolFacts kCodex{"codex", "Codex", "codex login",
                                     "https://platform.openai.com/docs/cli"};
  return tool == aicore::LocalTool::codex ? kCodex : kClaude;
}

const core::record::Table& LocalToolStatus::fields() {
  namespace record = core::record;
  // Written names are spelled out apart from the members: renaming logged_in leaves "loggedIn" as
  // it is for readers of the record.
  static constexpr record::Field kFields[] = {
      record::written<&LocalToolStatus::installed>("installed"),
      record::written<&LocalToolStatus::version>("version"),
      record::written<&LocalToolStatus::logged_in>("loggedIn"),
      record::written<&LocalToolStatus::auth_method>("authMethod"),
      record::written<&LocalToolStatus::path>("path"),
      record::written<&LocalToolStatus::login_command>("loginCommand"),
      record::written<&LocalToolStatus::install_url>("installUrl"),
      record::written<&LocalToolStatus::note>("note"),
  };
  static constexpr record::Table kTable{"LocalToolStatus", kFields};
  return kTable;
}

const core::record::Table& LocalStatus::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&LocalStatus::claude>("claude"),
      record::written<&LocalStatus::codex>("codex"),
  };
  static constexpr record::Table kTable{"LocalStatus", kFields};
  return kTable;
}

LocalToolStatus probe_local_tool(aicore::LocalTool tool) {
  const auto& facts = local_tool_facts(tool);
  LocalToolStatus status;
  // Filled before the search, so that a missing agent still comes back with its login command and
  // setup page.
  status.login_command = std::string(facts.login_command);
  status.install_url = std::string(facts.install_url);
  const auto executable = platform::find_tool_on_path(facts.program);
  if (!executable) {
    return status;
  }
  status.installed = true;
  // A path may hold bytes that are not UTF-8, while the status carries text.
  status.path = core::utf8_lossy(executable->string());
  // Held until the function returns, since every command below runs inside its folder. If it
  // cannot be made, the agent is still reported as installed, with its path but no version or
  // sign-in.
  const auto scratch = prepare_local_ai_dirs();
  if (!scratch) {
    return status;
  }
  // An unreadable version does not stop the probe; the sign-in is checked all the same.
  if (const auto output = probe_run(*executable, {"--version"}, scratch->work())) {
    status.version = parse_cli_version(output->stdout_text);
  }
  if (tool == aicore::LocalTool::codex) {
    probe_codex_sign_in(status, *executable, scratch->work());
  } else {
    probe_claude_sign_in(status, *executable, scratch->work());
  }
  return status;
}

// Walks the tokens between white space. In "tool-cli v1.4.2" the first token starts with a letter
// and is passed over, and the second loses its "v" and gives "1.4.2". A bare "7" is passed over
// for want of a dot.
std::optional<std::string> parse_cli_version(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t begin = text.find_first_not_of(" \t\r\n\f\v", start);
    if (begin == std::string_view::npos) {
      break;
    }
    std::size_t end = text.find_first_of(" \t\r\n\f\v", begin);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view token = text.substr(begin, end - begin);
    while (token.starts_with('v')) {
      token.remove_prefix(1);
    }
    if (!token.empty() && token.front() >= '0' && token.front() <= '9' &&
        token.find('.') != std::string_view::npos) {
      return std::string(token);
    }
    start = end;
  }
  return std::nullopt;
}

std::optional<std::pair<bool, std::optional<std::string>>> parse_claude_auth_status(
    std::string_view text) {
  const auto value = core::parse_json(core::trim_ascii_space(text));
  if (!value || !value->is_object()) {
    return std::nullopt;
  }
  const auto logged_in = value->find("loggedIn");
  if (logged_in == value->end() || !logged_in->is_boolean()) {
    return std::nullopt;
  }
  std::optional<std::string> method;
  // An overlong or non-text method is dropped whole, not cut, and the sign-in answer is kept. The
  // size is checked through a reference, before any copy is made.
  if (const auto found = value->find("authMethod");
      found != value->end() && found->is_string() &&
      found->get_ref<const std::string&>().size() <= kMaxAuthMethodBytes) {
    method = found->get<std::string>();
  }
  return std::pair{logged_in->get<bool>(), std::move(method)};
}

std::pair<bool, std::optional<std::string>> parse_codex_login_status(std::string_view text) {
  const std::string lower = core::ascii_lower(text);
  // The negative phrase has to be tested as well, because "not logged in" itself contains "logged
  // in". Text with neither phrase also counts as signed out.
  if (lower.find("not logged in") != std::string::npos ||
      lower.find("logged in") == std::string::npos) {
    return {false, std::nullopt};
  }
  if (lower.find("chatgpt") != std::string::npos) {
    return {true, "chatgpt"};
  }
  if (lower.find("api key") != std::string::npos) {
    return {true, "api_key"};
  }
  if (lower.find("access token") != std::string::npos) {
    return {true, "access_token"};
  }
  // Signed in by a method that is not recognised: still true, only without a name, so no charge
  // note follows.
  return {true, std::nullopt};
}

// The same method name gives different notes per agent: "api_key" has one text for Claude Code and
// another for Codex. Methods not listed, such as "chatgpt", give none.
std::optional<std::string> login_charge_note(aicore::LocalTool tool,
                                             const std::optional<std::string>& method) {
  if (!method) {
    return std::nullopt;
  }
  if (tool == aicore::LocalTool::claude) {
    if (*method == "api_key" || *method == "api_key_helper") {
      return std::string(texts::kClaudeApiKeyNote);
    }
    if (*method == "third_party") {
      return std::string(texts::kClaudeThirdPartyNote);
    }
    return std::nullopt;
  }
  if (*method == "api_key") {
    return std::string(texts::kCodexApiKeyNote);
  }
  return std::nullopt;
}

// Both probes start before either is waited for, so the command limits add up per agent, not
// across both: about 60 seconds at worst, not 100.
LocalStatus local_status_task() {
  // Claude Code on a thread of its own, Codex on another; waited for in that order.
  auto probe = [](aicore::LocalTool tool) {
    return std::async(std::launch::async, [tool] { return probe_local_tool(tool); });
  };
  auto claude = probe(aicore::LocalTool::claude);
  auto codex = probe(aicore::LocalTool::codex);
  // get() rethrows whatever the probe threw. Catching it per future turns that agent into an empty
  // status and leaves the other's result intact.
  const auto take = [](std::future<LocalToolStatus>& future) {
    try {
      return future.get();
    } catch (...) {
      return LocalToolStatus{};
    }
  };
  LocalStatus out;
  out.claude = take(claude);
  out.codex = take(codex);
  return out;
}

}  // namespace zorvik::ai::local
