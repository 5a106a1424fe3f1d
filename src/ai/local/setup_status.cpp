/*
 * Gathers one agent's setup state from live probes and from the two files a console installation
 * leaves behind. `local_setup_status_task` runs the Node.js probe on a second thread while it
 * probes the agent itself, then lists the install commands and reads the exit file. The log is
 * read only once the exit file has given a valid code, and its raw bytes go through
 * `install_log_tail` before they reach the reply or the failure hint. Probes and file reads that
 * fail leave their fields empty or false, so the reply is still returned. The record tables give
 * the reply its member names.
 */
#include "ai/local/setup_status.hpp"

#include "ai/local/cli_process.hpp"
#include "ai/local/local_install.hpp"
#include "ai/local/local_status.hpp"
#include "ai/local/scratch_dirs.hpp"
#include "core/ascii_text.hpp"
#include "core/number_text.hpp"
#include "core/read_file.hpp"
#include "core/utf8.hpp"
#include "platform/tool_path.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <future>
#include <vector>

namespace zorvik::ai::local {

namespace {

constexpr std::size_t kTailLines = 40;
// A log is read from its end, at most this much of it: the tail is all that is shown.
constexpr std::uintmax_t kMaxLogBytes = 4 * 1024 * 1024;
constexpr std::uintmax_t kMaxExitFileBytes = 4096;

// Compared with the lower-cased line, so each entry must be lower case. The array size must equal
// the number of entries: a spare slot would be an empty view, every line starts with that, and the
// whole log would be dropped.
constexpr std::array<std::string_view, 21> kTranscriptHeaderPrefixes = {
    "windows powershell transcript",
    "powershell transcript",
    "start time:",
    "end time:",
    "username:",
    "runas user:",
    "configuration name:",
    "machine:",
    "host application:",
    "process id:",
    "transcript started",
    "command start time:",
    "psversion:",
    "psedition:",
    "pscompatibleversions:",
    "buildversion:",
    "clrversion:",
    "wsmanstackversion:",
    "psremotingprotocolversion:",
    "serializationversion:",
    "os:"};

// UTF-16 little-endian; an odd last byte is ignored, unpaired surrogates become U+FFFD.
std::string decode_utf16le(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  // The bytes are widened as unsigned first, since a negative `char` would set the high bits of
  // the unit.
  const auto unit = [&](std::size_t i) {
    return static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                 (static_cast<unsigned char>(bytes[i + 1]) << 8));
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t first = unit(i);
    // A pair needs all four bytes, hence `i + 3`. For d83d de00 the sum is 0x10000 + (0x3d << 10)
    // + 0x200 = 0x1f600. When the second unit is not a low surrogate, only the first becomes
    // U+FFFD and the second is read again on its own in the next round.
    if (first >= 0xd800 && first <= 0xdbff && i + 3 < bytes.size()) {
      const char16_t second = unit(i + 2);
      if (second >= 0xdc00 && second <= 0xdfff) {
        core::append_utf8(out, 0x10000 + ((static_cast<char32_t>(first) - 0xd800) << 10) +
                                   (static_cast<char32_t>(second) - 0xdc00));
        i += 2;
        continue;
      }
    }
    core::append_utf8(out, first >= 0xd800 && first <= 0xdfff ? U'\uFFFD' : char32_t{first});
  }
  return out;
}

// Up to `length` bytes of the open file from `offset`; fewer when it ends first.
std::optional<std::string> read_range(int fd, std::uintmax_t offset, std::uintmax_t length) {
  std::string bytes(static_cast<std::size_t>(length), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    // `pread` takes an explicit offset and leaves the file position alone, so the reads of the
    // head and the tail do not disturb each other. It may return less than asked for, so the loop
    // goes on from `done`.
    const ssize_t got =
        ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return std::nullopt;
    }
    // The file is shorter than its measured size, for instance because it was truncated meanwhile;
    // what was read so far is the answer.
    if (got == 0) {
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

// The first bytes (for the byte order mark) and at most the last `kMaxLogBytes` of the file. The
// log is a file of the program's work folder, read as core's reader opens one: a pipe or a link
// in its place is no log.
std::optional<std::string> read_log_bytes(const std::filesystem::path& file) {
  const auto opened = core::open_regular_file(AT_FDCWD, file);
  struct stat info {};
  // The size comes from the open descriptor, not the path, so it belongs to the file that is then
  // read. Bytes appended after this point are not read.
  if (!opened || ::fstat(opened->get(), &info) != 0) {
    return std::nullopt;
  }
  const auto size = static_cast<std::uintmax_t>(std::max<off_t>(info.st_size, 0));
  if (size <= kMaxLogBytes) {
    return read_range(opened->get(), 0, size);
  }
  const auto head = read_range(opened->get(), 0, 2);
  const bool utf16 = head && *head == "\xff\xfe";
  // The start can fall inside a line, so the first line of the tail may be a fragment. With a
  // UTF-16 log of 4194307 bytes the offset is 3 and moves to 4; from an odd offset every unit
  // would pair the wrong bytes.
  std::uintmax_t offset = size - kMaxLogBytes;
  if (utf16 && offset % 2 != 0) {
    ++offset;  // stay on a code unit boundary
  }
  const auto tail = read_range(opened->get(), offset, size - offset);
  if (!tail) {
    return std::nullopt;
  }
  // The mark is put back in front of the tail because `install_log_tail` picks the decoder by it.
  return (utf16 ? std::string("\xff\xfe") : std::string()) + *tail;
}

// The install's exit code and method, a few words.
std::optional<std::string> read_exit_file(const std::filesystem::path& file) {
  auto text = core::read_file(file, kMaxExitFileBytes);
  return text ? std::optional<std::string>(std::move(*text)) : std::nullopt;
}

// Splits at runs of ASCII white space, so blank text gives no tokens. The views point into `text`,
// which must outlive them.
std::vector<std::string_view> tokens_of(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t start = 0;
  while (true) {
    const std::size_t begin = text.find_first_not_of(" \t\r\n\f\v", start);
    if (begin == std::string_view::npos) {
      break;
    }
    std::size_t end = text.find_first_of(" \t\r\n\f\v", begin);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    tokens.push_back(text.substr(begin, end - begin));
    start = end;
  }
  return tokens;
}

std::optional<std::int32_t> parse_exit_code(std::string_view token) {
  // One leading plus is accepted, so "+5" reads as 5. A second sign is refused here, which keeps
  // "+-5" from being read as -5.
  if (token.starts_with('+')) {
    token.remove_prefix(1);
    if (token.starts_with('-') || token.starts_with('+')) {
      return std::nullopt;
    }
  }
  return core::parse_whole_integer<std::int32_t>(token);
}

// The record goes unused; the parameter is there because `record::computed` in the table below
// takes a function of the record.
std::string_view system_name(const LocalSetupStatus&) {
  return "linux";
}

std::string_view node_download_url(const LocalSetupStatus&) {
  return kNodeDownloadUrl;
}

}  // namespace

const core::record::Table& NodeInfo::fields() {
  namespace record = core::record;
  // The strings are the member names the reply is read by, so they stay as they are when a C++
  // field is renamed. Both arrays are static, which keeps the returned reference valid.
  static constexpr record::Field kFields[] = {
      record::written<&NodeInfo::found>("found"),
      record::written<&NodeInfo::version>("version"),
      record::written<&NodeInfo::ok>("ok"),
      record::written<&NodeInfo::npm_found>("npmFound"),
  };
  static constexpr record::Table kTable{"NodeInfo", kFields};
  return kTable;
}

const core::record::Table& InstallMethodInfo::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&InstallMethodInfo::method>("method"),
      record::written<&InstallMethodInfo::manual>("manual"),
      record::written<&InstallMethodInfo::shell>("shell"),
      record::written<&InstallMethodInfo::needs_node>("needsNode"),
  };
  static constexpr record::Table kTable{"InstallMethodInfo", kFields};
  return kTable;
}

const core::record::Table& LocalSetupStatus::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&LocalSetupStatus::tool>("tool"),
      record::computed<&system_name>("os"),
      record::written<&LocalSetupStatus::status>("status"),
      record::written<&LocalSetupStatus::node>("node"),
      record::written<&LocalSetupStatus::methods>("methods"),
      record::written<&LocalSetupStatus::login_command>("loginCommand"),
      record::written<&LocalSetupStatus::installing>("installing"),
      record::computed<&node_download_url>("nodeDownloadUrl"),
      record::written<&LocalSetupStatus::install_exit>("installExit"),
      record::written<&LocalSetupStatus::install_hint>("installHint"),
      record::written<&LocalSetupStatus::install_log_tail>("installLogTail"),
  };
  static constexpr record::Table kTable{"LocalSetupStatus", kFields};
  return kTable;
}

// Only the major number counts: "v20.11.1" is cut to "20" and passes, "v16.20.0" is cut to "16"
// and fails. A missing version or a major part that is no whole number is not ok.
bool node_version_ok(const std::optional<std::string>& version) {
  if (!version) {
    return false;
  }
  std::string_view text = core::trim_ascii_space(*version);
  while (text.starts_with('v')) {
    text.remove_prefix(1);
  }
  text = text.substr(0, text.find('.'));
  if (text.starts_with('+')) {
    text.remove_prefix(1);
  }
  const auto major = core::parse_whole_integer<std::uint32_t>(text);
  return major && *major >= 18;
}

NodeInfo probe_node() {
  NodeInfo info;
  // Looked up before node, so npm is reported even when the return for a missing node comes first.
  info.npm_found = platform::find_tool_on_path("npm").has_value();
  const auto node = platform::find_tool_on_path("node");
  if (!node) {
    return info;
  }
  info.found = true;
  // `scratch` must live until the process has ended, because dropping it removes the folder the
  // process runs in. Without a scratch folder node still counts as found, but with no version and
  // `ok` false.
  const auto scratch = prepare_local_ai_dirs();
  if (!scratch) {
    return info;
  }
  CliRunInput input;
  input.executable = *node;
  input.args = {"--version"};
  input.current_folder = scratch->work();
  input.time_limit = std::chrono::seconds(20);
  if (auto output = run_cli_process(std::move(input))) {
    info.version = parse_cli_version(output->stdout_text);
  }
  info.ok = node_version_ok(info.version);
  return info;
}

std::filesystem::path install_exit_file(const std::filesystem::path& folder,
                                        aicore::LocalTool tool) {
  return folder / ("install-" + std::string(local_tool_facts(tool).program) + ".exit");
}

std::filesystem::path install_log_file(const std::filesystem::path& folder,
                                       aicore::LocalTool tool) {
  return folder / ("install-" + std::string(local_tool_facts(tool).program) + ".log");
}

// Decodes first, then filters line by line, and only then cuts to the last lines, so dropped lines
// do not use up places in the tail. Gives an empty string when no line is kept.
std::string install_log_tail(std::string_view bytes, const std::optional<std::string>& home) {
  std::string text;
  if (bytes.size() >= 2 && bytes.starts_with("\xff\xfe")) {
    text = decode_utf16le(bytes.substr(2));
  } else if (bytes.starts_with("\xef\xbb\xbf")) {
    text = core::utf8_lossy(bytes.substr(3));
  } else {
    text = core::utf8_lossy(bytes);
  }
  // A very short home would match far too much: with "/" each slash in the log would turn into
  // "~".
  const bool use_home = home && home->size() >= 4;
  std::vector<std::string> kept;
  std::size_t start = 0;
  // `<=` gives the text after the last line break its turn too. `start` becomes `end + 1`, which
  // is past the size after the final line, so the loop ends for empty text as well.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    auto line = clean_installer_line(std::string_view(text).substr(start, end - start));
    start = end + 1;
    if (!line) {
      continue;
    }
    const std::string lower = core::ascii_lower(*line);
    // Drops the rules of asterisks; `all_of` also holds for an empty line, so that goes too.
    if (std::ranges::all_of(lower, [](char c) { return c == '*'; }) ||
        std::ranges::any_of(kTranscriptHeaderPrefixes,
                            [&](std::string_view prefix) { return lower.starts_with(prefix); })) {
      continue;
    }
    if (use_home) {
      std::string replaced;
      std::size_t from = 0;
      // The search resumes behind the replaced part, and the text between matches is copied
      // unchanged. With home "/home/ann", "/home/ann/x" becomes "~/x".
      for (std::size_t at = line->find(*home); at != std::string::npos;
           at = line->find(*home, from)) {
        replaced.append(*line, from, at - from);
        replaced += "~";
        from = at + home->size();
      }
      replaced.append(*line, from);
      *line = std::move(replaced);
    }
    kept.push_back(std::move(*line));
  }
  // With 45 kept lines the tail starts at index 5.
  const std::size_t first = kept.size() > kTailLines ? kept.size() - kTailLines : 0;
  std::string tail;
  for (std::size_t i = first; i < kept.size(); ++i) {
    if (i > first) {
      tail.push_back('\n');
    }
    tail += kept[i];
  }
  return tail;
}

LocalSetupStatus local_setup_status_task(aicore::LocalTool tool) {
  // Runs beside `probe_local_tool`, so the waits overlap instead of adding up. Should that probe
  // throw, the future's destructor still waits for this thread.
  auto node_future = std::async(std::launch::async, probe_node);
  LocalSetupStatus out;
  out.tool = tool;
  out.status = probe_local_tool(tool);
  try {
    // `get` rethrows what the probe threw; the wizard then sees Node.js as not found rather than
    // losing the whole reply.
    out.node = node_future.get();
  } catch (...) {
    out.node = NodeInfo{};
  }

  // The full path of npm goes into the command when there is one, else the bare name, so a command
  // to type by hand can be offered before npm is installed.
  const auto npm = platform::find_tool_on_path("npm");
  for (const auto method : {InstallMethod::native, InstallMethod::npm}) {
    const auto command =
        local_cli_install_command(tool, method, npm.value_or(std::filesystem::path("npm")));
    if (!command) {
      continue;
    }
    out.methods.push_back(InstallMethodInfo{
        .method = command->uses_npm ? InstallMethod::npm : InstallMethod::native,
        .manual = command->display,
        .shell = command->shell,
        .needs_node = command->needs_node,
    });
  }
  out.login_command = std::string(local_tool_facts(tool).login_command);

  const std::filesystem::path folder = local_ai_work_dir();
  // The files count only in a folder that is ours.
  const auto exit_text =
      ensure_private_dir(folder) ? std::nullopt : read_exit_file(install_exit_file(folder, tool));
  // The tokens are views into `exit_text`, which stays alive to the end of the function. The text
  // "1 npm" gives code 1 and the npm method; without a second token the method is native.
  const auto tokens = exit_text ? tokens_of(*exit_text) : std::vector<std::string_view>{};
  const auto code = tokens.empty() ? std::nullopt : parse_exit_code(tokens[0]);
  if (code) {
    out.install_exit = *code;
    const InstallMethod method =
        tokens.size() > 1 && tokens[1] == "npm" ? InstallMethod::npm : InstallMethod::native;
    std::string tail;
    if (const auto bytes = read_log_bytes(install_log_file(folder, tool))) {
      const auto home = platform::user_profile_dir();
      tail = install_log_tail(*bytes, home ? std::optional(home->string()) : std::nullopt);
      if (!tail.empty()) {
        out.install_log_tail = tail;
      }
    }
    if (*code != 0) {
      // The hint is also made when the log is missing or has no kept lines; `tail` is then empty.
      out.install_hint = install_failure_message(tool, method, tail);
    }
  }
  out.installing = install_running();
  return out;
}

}  // namespace zorvik::ai::local
