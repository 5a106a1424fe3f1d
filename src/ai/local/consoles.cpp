/*
 * Opens terminal windows in which the user signs in to an agent, installs one, or just types. The
 * login and install functions look up the tool, build a shell script between `script_head` and
 * `script_tail`, and pass it to `open_console_script`, which saves it in the scratch folder and
 * has `start_detached` launch a terminal on it. They return once the terminal is launched, not
 * when the work in it ends, so the install script leaves its exit code and log in files. Paths,
 * messages and command words enter a script through `shell_quote`.
 */
#include "ai/local/consoles.hpp"

#include "ai/local/local_install.hpp"
#include "ai/local/local_status.hpp"
#include "ai/local/local_texts.hpp"
#include "ai/local/scratch_dirs.hpp"
#include "ai/local/setup_status.hpp"
#include "aicore/ai_settings.hpp"
#include "core/atomic_file.hpp"
#include "core/subprocess.hpp"
#include "platform/tool_path.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace zorvik::ai::local {

namespace {

// What the sign-in window needs for one tool: the account name shown to the user, and the
// arguments that follow the program. `account` is a view, so it must point to text that lives on,
// such as a literal.
struct ConsoleFacts {
  std::string_view account;
  std::vector<std::string> login_args;
};

ConsoleFacts console_facts(aicore::LocalTool tool) {
  if (tool == aicore::LocalTool::codex) {
    return {"ChatGPT", {"login"}};
  }
  // Any tool other than Codex ends up here, so a new `LocalTool` needs a branch of its own above.
  return {"Claude", {"auth", "login"}};
}

// The ranges are spelled out so that the locale has no say. "A_1" passes; "1A", "A-B" and an empty
// name don't.
bool is_shell_name(std::string_view name) {
  const auto letter = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  };
  return !name.empty() && letter(name.front()) &&
         std::ranges::all_of(name, [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

// Every word is quoted, even a plain one, so a program path with a space stays one word: '/opt/my
// tools/x' 'login'.
std::string quoted_words(const std::vector<std::string>& words) {
  std::string line;
  for (const auto& word : words) {
    if (!line.empty()) {
      line.push_back(' ');
    }
    line += shell_quote(word);
  }
  return line;
}

// A line that shows `text` as it is: printf never reads escapes in its argument.
std::string say(std::string_view text) {
  // The doubled backslash leaves `\n` in the script for printf itself to turn into a newline.
  return text.empty() ? "echo\n" : "printf '%s\\n' " + shell_quote(text) + "\n";
}

// The lines every console script starts with: the window title, and an environment without the
// agents' keys and with their search path, whatever the terminal passed on.
std::string script_head(std::string_view title, const std::optional<std::string>& path) {
  std::string script = "#!/bin/sh\n";
  // The escape sequence that sets a terminal's title. The title is passed as an argument, so a
  // percent sign in it is not read as a format.
  script += "printf '\\033]0;%s\\007' " + shell_quote(title) + "\n";
  for (const auto& name : platform::agent_env_vars_to_clear()) {
    // Only names the shell can take: a bad name would end the script.
    if (is_shell_name(name)) {
      script += "unset " + name + "\n";
    }
  }
  if (path) {
    script += "PATH=" + shell_quote(*path) + "\nexport PATH\n";
  }
  return script;
}

// The `read` keeps the script from ending before its last lines can be seen.
std::string script_tail() {
  return say("") + say("  กดปุ่มใดก็ได้เพื่อปิดหน้าต่าง") + "read _zorvik_key\n";
}

// Starts the terminal in a session of its own and lets it go: `setsid -f` forks it away, so it is
// neither in our process group nor ended with us.
std::expected<void, std::string> start_detached(const std::vector<std::string>& terminal,
                                                const std::filesystem::path& folder,
                                                const std::optional<std::string>& path) {
  core::SubprocessOptions options;
  options.program = "setsid";
  options.args = {"-f"};
  options.args.insert(options.args.end(), terminal.begin(), terminal.end());
  options.working_folder = folder;
  // The terminal itself starts without the agents' variables too. For `open_terminal`, which runs
  // no script, this is the only place they are removed.
  options.environment.unset = platform::agent_env_vars_to_clear();
  if (path) {
    options.environment.set.emplace_back("PATH", *path);
  }
  options.stderr_options = core::OutputOptions::captured(4096);
  auto finished = core::run(std::move(options));
  if (!finished) {
    return std::unexpected(finished.error().error.message());
  }
  // The code tells how the launch went, not what later happens inside the window. Without any
  // words on stderr the bare code serves as the error text.
  if (finished->exit_code != 0) {
    const std::string said(finished->stderr_text);
    return std::unexpected(said.empty() ? fmt::format("exit {}", finished->exit_code) : said);
  }
  return {};
}

// Writes the script into the scratch folder and opens it in a terminal. The error is the
// system's text.
std::expected<void, std::string> open_console_script(const std::string& name,
                                                     const std::string& script,
                                                     const std::optional<std::string>& path) {
  const auto folder = local_ai_work_dir();
  // The folder has to be there before the script can be written into it.
  if (const auto error = ensure_private_dir(folder)) {
    return std::unexpected(error.message());
  }
  const auto file = folder / (name + ".sh");
  // Mode 0700 gives the file to its owner alone. The name is fixed per task and tool, so a new
  // attempt replaces the old script.
  if (auto written = core::write_file_replace(file, script, 0700); !written) {
    return std::unexpected(written.error().os_text());
  }
  auto terminal = terminal_command({"/bin/sh", file.string()});
  if (!terminal) {
    // Having no terminal is told as the system's "no such file" text, so callers can put each
    // error from here into the same message.
    return std::unexpected(std::make_error_code(std::errc::no_such_file_or_directory).message());
  }
  const auto home = platform::user_profile_dir();
  return start_detached(*terminal, home ? *home : std::filesystem::temp_directory_path(), path);
}

}  // namespace

std::string shell_quote(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    // A single quote can't be escaped inside single quotes, so the string is closed, an escaped
    // quote added and the string opened again: it's becomes 'it'\''s'.
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted.push_back(c);
    }
  }
  quoted.push_back('\'');
  return quoted;
}

// The system's `x-terminal-emulator` is preferred, then the user's `TERMINAL`; with neither there
// is no result. An empty `command` leaves out "-e", so the terminal opens with its usual shell.
std::optional<std::vector<std::string>> terminal_command(const std::vector<std::string>& command) {
  std::vector<std::string> terminal;
  if (auto found = core::find_on_path("x-terminal-emulator")) {
    terminal.push_back(found->string());
  } else if (auto chosen = platform::env_nonblank("TERMINAL")) {
    terminal.push_back(*chosen);
  } else {
    return std::nullopt;
  }
  if (!command.empty()) {
    terminal.emplace_back("-e");
    terminal.insert(terminal.end(), command.begin(), command.end());
  }
  return terminal;
}

std::expected<void, std::string> open_login_console(std::string_view tool_text) {
  const auto tool = aicore::parse_local_tool(tool_text);
  if (!tool) {
    return std::unexpected(tool.error());
  }
  const auto& facts = local_tool_facts(*tool);
  const std::string name(facts.display_name);
  const auto program = platform::find_tool_on_path(facts.program);
  if (!program) {
    return std::unexpected(fmt::format(texts::kNotInstalledForLogin, name));
  }
  const auto console = console_facts(*tool);
  // The folder the program was found in is handed over when the search path is built, and that
  // path goes to both the script and the terminal.
  const auto path = platform::build_tool_path_env(program->parent_path());
  std::vector<std::string> call = {program->string()};
  call.insert(call.end(), console.login_args.begin(), console.login_args.end());

  std::string script = script_head("Zorvik - เข้าสู่ระบบ " + name, path);
  script += say("");
  script += say(fmt::format("  Zorvik · เข้าสู่ระบบ {} ด้วยบัญชี {}", name, console.account));
  script += say("  1) ถ้าหน้าต่างนี้ถามอะไร ให้กด Enter");
  script +=
      say(fmt::format("  2) เบราว์เซอร์จะเปิดขึ้น ให้เข้าสู่ระบบด้วยบัญชี {} แล้วกดอนุญาต", console.account));
  script += say("  3) เสร็จแล้วกลับไปที่ Zorvik ได้เลย แอปจะตรวจให้เอง");
  script += say("");
  script += quoted_words(call) + "\n";
  script += say("");
  script += say("  เสร็จแล้ว กลับไปที่ Zorvik ได้เลย");
  script += script_tail();

  auto opened = open_console_script("login-" + std::string(facts.program), script, path);
  if (!opened) {
    return std::unexpected(fmt::format(texts::kLoginConsoleFailed, opened.error()));
  }
  return {};
}

std::expected<void, std::string> open_install_console(std::string_view tool_text,
                                                      std::string_view method_text) {
  const auto tool = aicore::parse_local_tool(tool_text);
  if (!tool) {
    return std::unexpected(tool.error());
  }
  const auto method = parse_install_method(method_text);
  if (!method) {
    return std::unexpected(fmt::format(texts::kUnknownMethod, method_text));
  }
  const auto& facts = local_tool_facts(*tool);
  const std::string name(facts.display_name);
  // A tool that is already there counts as success, and no window opens.
  if (platform::find_tool_on_path(facts.program)) {
    return {};
  }
  const auto npm = platform::find_tool_on_path("npm");
  // Checked before the command is looked up, so the user hears that npm is missing and not that
  // there is no way to install.
  if (*method == InstallMethod::npm && !npm) {
    return std::unexpected(std::string(texts::kNoNode));
  }
  const auto command = local_cli_install_command(*tool, *method, npm);
  if (!command) {
    return std::unexpected(fmt::format(texts::kNoInstallMethod, name));
  }
  const auto folder = local_ai_work_dir();
  if (const auto error = ensure_private_dir(folder)) {
    return std::unexpected(fmt::format(texts::kScratchFolder, error.message()));
  }
  const auto exit_file = install_exit_file(folder, *tool);
  const auto log_file = install_log_file(folder, *tool);
  const auto status_file = folder / ("install-" + std::string(facts.program) + ".status");
  std::error_code ignored;
  // Results of an earlier attempt are removed before the window opens, or an old exit code could
  // be taken for this run's. A file that isn't there is no error.
  std::filesystem::remove(exit_file, ignored);
  std::filesystem::remove(log_file, ignored);
  // `uses_npm` must imply that `npm` was found, since its folder is read here without a check.
  const auto path = platform::build_tool_path_env(
      command->uses_npm ? std::optional(npm->parent_path()) : std::nullopt);

  std::vector<std::string> call = {command->program};
  call.insert(call.end(), command->args.begin(), command->args.end());
  std::string script = script_head("Zorvik - ติดตั้ง " + name, path);
  // The installer starts in the home folder, or in the root when that fails, and not wherever the
  // terminal happened to open.
  script += "cd \"$HOME\" 2>/dev/null || cd /\n";
  script += say("");
  script += say(fmt::format("  Zorvik · กำลังติดตั้ง {} จากเว็บไซต์ทางการของ {}", name,
                            install_facts(*tool).vendor));
  script += say("  ไม่ต้องปิดหน้าต่างนี้ ไม่ต้องพิมพ์อะไร ปกติใช้ 1-3 นาที");
  script += say("  เสร็จแล้ว Zorvik จะไปขั้นถัดไปเอง");
  script += say("");
  script += say("  คำสั่งที่รัน: " + command->display);
  script += say("");
  // Written after `script_head`, so a value given here wins over one set there. The keys go in
  // unquoted and must be valid shell names.
  for (const auto& [key, value] : command->env) {
    script += key + "=" + shell_quote(value) + "\nexport " + key + "\n";
  }
  // The installer's output goes to the window and to the log; its exit code through a file,
  // since a pipeline answers with the status of its last command.
  script += "rm -f " + shell_quote(status_file.string()) + "\n";
  // The braces let the command's own code be saved before `tee` ends the pipeline. If the
  // installer exits with 3, the status file holds 3 although `tee` itself ends with 0, and
  // `ZORVIK_EXIT` becomes 3.
  script += "{ " + quoted_words(call) + " 2>&1; echo $? > " + shell_quote(status_file.string()) +
            "; } | tee " + shell_quote(log_file.string()) + "\n";
  script += "ZORVIK_EXIT=$(cat " + shell_quote(status_file.string()) + " 2>/dev/null)\n";
  // An empty value means that no code was saved, which counts as a failure.
  script += "[ -n \"$ZORVIK_EXIT\" ] || ZORVIK_EXIT=1\n";
  script += "rm -f " + shell_quote(status_file.string()) + "\n";
  // Holds the code and the method's id on one line, such as 3 followed by the id. It is written
  // after the pipeline has ended, so the log is complete by then.
  script += "echo \"$ZORVIK_EXIT " + std::string(install_method_id(*method)) + "\" > " +
            shell_quote(exit_file.string()) + "\n";
  script += say("");
  // `say` ends its line with a newline, which `else` and `fi` need: the shell knows them only at
  // the start of a command.
  script += "if [ \"$ZORVIK_EXIT\" = 0 ]; then\n  " +
            say(fmt::format("  เสร็จแล้ว ติดตั้ง {} เรียบร้อย กลับไปที่ Zorvik ได้เลย", name)) + "else\n  " +
            say("  ติดตั้งไม่สำเร็จ กลับไปที่ Zorvik เพื่อลองใหม่ หรือทำเองตามขั้นในแอป") + "fi\n";
  script += script_tail();

  auto opened = open_console_script("install-" + std::string(facts.program), script, path);
  if (!opened) {
    return std::unexpected(fmt::format(texts::kInstallConsoleFailed, opened.error()));
  }
  return {};
}

std::expected<void, std::string> open_terminal() {
  const auto home = platform::user_profile_dir();
  std::error_code ignored;
  const auto folder = home ? *home : std::filesystem::temp_directory_path(ignored);
  auto terminal = terminal_command({});
  if (!terminal) {
    return std::unexpected(
        fmt::format(texts::kTerminalFailed,
                    std::make_error_code(std::errc::no_such_file_or_directory).message()));
  }
  // No search path is given, so the terminal keeps the `PATH` it inherits.
  auto started = start_detached(*terminal, folder, std::nullopt);
  if (!started) {
    return std::unexpected(fmt::format(texts::kTerminalFailed, started.error()));
  }
  return {};
}

}  // namespace zorvik::ai::local
