/*
 * Runs one turn of a local agent: it turns a chat request into arguments and standard input,
 * starts the program and parses what it printed. run_local_cli prepares the scratch folders and
 * the system text, then hands both to run_codex or run_claude. Codex gets the system text inside
 * its prompt and pictures as files, whereas Claude gets the system text as a file and pictures as
 * base64 on standard input. Both run in the scratch work folder under the run's time limit and
 * cancel flag.
 */
#include "ai/local/local_runner.hpp"

#include "ai/local/cli_process.hpp"
#include "ai/local/local_texts.hpp"
#include "ai/local/scratch_dirs.hpp"
#include "core/ascii_text.hpp"
#include "core/atomic_file.hpp"
#include "core/base64.hpp"
#include "core/utf8.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace zorvik::ai::local {

namespace {

using Type = aicore::AiErrorKind::Type;

// Together with the process id it gives each prompt file its own name, so that runs side by side
// do not overwrite or remove each other's file.
std::atomic<std::uint64_t> g_prompt_sequence{0};

std::string path_text(const std::filesystem::path& path) {
  return core::utf8_lossy(path.string());
}

// Removes the system prompt file when the run ends, whatever its outcome.
struct RemoveOnExit {
  std::filesystem::path path;
  ~RemoveOnExit() {
    std::error_code ignored;
    // The overload with an error code does not throw for a failed removal, which matters in a
    // destructor; a file that was never written is no error either.
    std::filesystem::remove(path, ignored);
  }
};

std::string_view picture_extension(std::string_view media_type) {
  if (media_type == "image/png") {
    return "png";
  }
  if (media_type == "image/webp") {
    return "webp";
  }
  // Everything else, image/jpeg included, is named jpg.
  return "jpg";
}

// The agent reads pictures by their names, and a listed name may lead elsewhere by now (a link
// renamed over the checked file): it is handed private copies of the bytes that were checked,
// in this run's own folder, which goes when the run ends.
aicore::AiKindResult<std::vector<std::string>> picture_copies(
    const std::vector<LoadedImage>& images, const ScratchFolders& scratch) {
  std::vector<std::string> paths;
  // Without pictures no folder is created.
  if (images.empty()) {
    return paths;
  }
  const auto folder = scratch.work() / "pictures";
  if (const auto error = ensure_private_dir(folder)) {
    return std::unexpected(
        aicore::AiErrorKind::internal(fmt::format(texts::kTempFileWrite, error.message())));
  }
  paths.reserve(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const auto bytes = core::base64_decode(images[i].base64);
    if (!bytes) {
      return std::unexpected(
          aicore::AiErrorKind::internal(fmt::format(texts::kTempFileWrite, "base64")));
    }
    // Names come from the position and the media type alone: a second picture of type image/webp
    // becomes 2.webp.
    const auto file = folder / fmt::format("{}.{}", i + 1, picture_extension(images[i].media_type));
    if (auto written = core::write_file_replace(file, *bytes, 0600); !written) {
      return std::unexpected(aicore::AiErrorKind::internal(
          fmt::format(texts::kTempFileWrite, written.error().os_text())));
    }
    paths.push_back(path_text(file));
  }
  return paths;
}

aicore::AiKindResult<LlmResult> run_codex(const LocalRun& run, const LlmRequest& request,
                                          const ScratchFolders& scratch,
                                          const std::string& system_text) {
  auto images = picture_copies(request.loaded_images, scratch);
  if (!images) {
    return std::unexpected(std::move(images.error()));
  }
  CliRunInput input;
  input.executable = run.executable;
  input.args = codex_args(run.model, cli_effort(request.effort), *images, scratch.work());
  // The system text goes into the prompt's instructions block, as codex_args has no option for it.
  input.stdin_text = build_cli_prompt(request.messages, system_text);
  input.current_folder = scratch.work();
  input.time_limit = run.time_limit;
  input.cancel = run.cancel;
  auto output = run_cli_process(std::move(input));
  if (!output) {
    return std::unexpected(std::move(output.error()));
  }
  // Checked before parsing, so the partial output of a stopped run is not taken for a reply.
  if (output->timed_out) {
    return std::unexpected(aicore::AiErrorKind::of(Type::timeout));
  }
  return parse_codex_output(output->stdout_text, output->stderr_text, run.model);
}

aicore::AiKindResult<LlmResult> run_claude(const LocalRun& run, const LlmRequest& request,
                                           const ScratchFolders& scratch,
                                           const std::string& system_text) {
  // Created before the write, so that a failed write is cleaned up too. It has to live until
  // run_cli_process has returned, because the agent is given only the file's path.
  const RemoveOnExit prompt_file{scratch.prompts /
                                 fmt::format("system-{}-{}.txt", ::getpid(), g_prompt_sequence++)};
  if (auto written = core::write_file_replace(prompt_file.path, system_text, 0600); !written) {
    return std::unexpected(aicore::AiErrorKind::internal(
        fmt::format(texts::kTempFileWrite, written.error().os_text())));
  }
  const auto effort = cli_effort(request.effort);
  // No instructions block here: the system text already travels in the prompt file.
  const std::string prompt = build_cli_prompt(request.messages, std::nullopt);
  CliRunInput input;
  input.executable = run.executable;
  // Pictures fit only the JSON input format, which goes with streamed output. The stream arguments
  // are therefore used even when nobody listens for pieces.
  if (!request.loaded_images.empty()) {
    input.args = claude_stream_args(run.model, prompt_file.path, effort);
    // Goes right behind -p, and only after claude_stream_args has finished, since that function
    // works with fixed positions.
    input.args.insert(input.args.begin() + 1, {"--input-format", "stream-json"});
    input.stdin_text = claude_image_input_line(request, prompt) + "\n";
  } else {
    input.args = run.delta_sink ? claude_stream_args(run.model, prompt_file.path, effort)
                                : claude_args(run.model, prompt_file.path, effort);
    input.stdin_text = prompt;
  }
  input.current_folder = scratch.work();
  input.extra_env.emplace("CLAUDE_CODE_MAX_OUTPUT_TOKENS",
                          std::to_string(claude_output_tokens(request.max_tokens)));
  input.time_limit = run.time_limit;
  input.cancel = run.cancel;
  // Pieces are forwarded while the agent runs; the final result is still parsed from the collected
  // output below. The lambda holds its own copy of the sink.
  if (run.delta_sink) {
    input.line_sink = [sink = run.delta_sink](std::string_view line) {
      forward_stream_delta(&sink, line);
    };
  }
  auto output = run_cli_process(std::move(input));
  if (!output) {
    return std::unexpected(std::move(output.error()));
  }
  if (output->timed_out) {
    return std::unexpected(aicore::AiErrorKind::of(Type::timeout));
  }
  return parse_claude_output(output->stdout_text, output->stderr_text, run.model);
}

}  // namespace

aicore::AiKindResult<LlmResult> run_local_cli(const LocalRun& run, const LlmRequest& request) {
  auto scratch = prepare_local_ai_dirs();
  if (!scratch) {
    return std::unexpected(std::move(scratch.error()));
  }
  // A request that yields no system prompt gets the default text, so both agents are always given
  // one.
  const std::string system_text =
      system_prompt_with_json_hint(request).value_or(std::string(kDefaultSystemText));
  if (run.tool == aicore::LocalTool::codex) {
    return run_codex(run, request, *scratch, system_text);
  }
  return run_claude(run, request, *scratch, system_text);
}

// A single message is passed on bare, whatever its role. Otherwise the messages are flattened into
// turn blocks: "Hi", "Hello" and "Bye" give three blocks and then the closing sentence that asks
// for the reply alone.
std::string build_cli_prompt(const std::vector<LlmMessage>& messages,
                             const std::optional<std::string>& instructions) {
  std::string prompt;
  if (instructions) {
    prompt += "<instructions>\n" + *instructions + "\n</instructions>\n\n";
  }
  if (messages.size() == 1) {
    prompt += messages.front().content;
    return prompt;
  }
  prompt += "Conversation so far:\n\n";
  for (const auto& message : messages) {
    prompt += message.role == ChatRole::assistant ? "<turn role=\"assistant\">\n"
                                                  : "<turn role=\"user\">\n";
    prompt += message.content;
    prompt += "\n</turn>\n\n";
  }
  prompt += "Write the assistant's reply to the last user turn. Output only the reply.";
  return prompt;
}

std::optional<std::string> cli_effort(const std::optional<std::string>& effort) {
  if (!effort) {
    return std::nullopt;
  }
  const std::string_view trimmed = core::trim_ascii_space(*effort);
  // The match is exact after trimming: " high " gives "high", while "High" gives none and the
  // effort option is then left out.
  for (const std::string_view word : {"low", "medium", "high", "xhigh"}) {
    if (trimmed == word) {
      return std::string(word);
    }
  }
  return std::nullopt;
}

// The first three entries have fixed places, since claude_stream_args overwrites index 2 and
// inserts at index 1. New options belong further back.
std::vector<std::string> claude_args(std::string_view model,
                                     const std::filesystem::path& system_prompt_file,
                                     const std::optional<std::string>& effort) {
  std::vector<std::string> args = {"-p",
                                   "--output-format",
                                   "json",
                                   "--permission-mode",
                                   "dontAsk",
                                   "--tools",
                                   "",
                                   "--strict-mcp-config",
                                   "--setting-sources",
                                   "",
                                   "--disable-slash-commands",
                                   "--no-session-persistence",
                                   "--max-turns",
                                   "1",
                                   "--model",
                                   std::string(model),
                                   "--system-prompt-file",
                                   path_text(system_prompt_file)};
  if (effort) {
    args.emplace_back("--effort");
    args.push_back(*effort);
  }
  return args;
}

std::vector<std::string> claude_stream_args(std::string_view model,
                                            const std::filesystem::path& system_prompt_file,
                                            const std::optional<std::string>& effort) {
  auto args = claude_args(model, system_prompt_file, effort);
  // Has to happen before the insertion, which moves this value from index 2 to index 4. The result
  // starts with -p --verbose --include-partial-messages --output-format stream-json.
  args[2] = "stream-json";  // after "--output-format"
  args.insert(args.begin() + 1, {"--verbose", "--include-partial-messages"});
  return args;
}

std::vector<std::string> codex_args(std::string_view model,
                                    const std::optional<std::string>& effort,
                                    const std::vector<std::string>& image_paths,
                                    const std::filesystem::path& work) {
  std::vector<std::string> args = {"exec",
                                   "--json",
                                   "--sandbox",
                                   "read-only",
                                   "-c",
                                   "approval_policy=never",
                                   "--skip-git-repo-check",
                                   "--ephemeral",
                                   "--ignore-user-config",
                                   "--ignore-rules",
                                   "--color",
                                   "never"};
  // "default" is not passed on as a model name: without -m the agent makes its own choice.
  if (model != "default") {
    args.emplace_back("-m");
    args.emplace_back(model);
  }
  if (effort) {
    args.emplace_back("-c");
    args.push_back("model_reasoning_effort=" + *effort);
  }
  for (const auto& path : image_paths) {
    args.emplace_back("-i");
    args.push_back(path);
  }
  args.emplace_back("-C");
  args.push_back(path_text(work));
  // The dash makes the agent read its prompt from standard input, where run_codex puts it.
  args.emplace_back("-");
  return args;
}

// No limit gives 16000, 0 is raised to 1 and 50000 is lowered to 32000.
std::uint32_t claude_output_tokens(const std::optional<std::uint32_t>& max_tokens) {
  const std::uint32_t limit = max_tokens.value_or(16000);
  return std::clamp<std::uint32_t>(limit, 1, 32000);
}

// Builds one user message with the pictures first and the prompt text after them.
std::string claude_image_input_line(const LlmRequest& request, const std::string& prompt) {
  nlohmann::json content = nlohmann::json::array();
  for (const auto& image : request.loaded_images) {
    content.push_back(
        {{"type", "image"},
         {"source",
          {{"type", "base64"}, {"media_type", image.media_type}, {"data", image.base64}}}});
  }
  content.push_back({{"type", "text"}, {"text", prompt}});
  const nlohmann::json line = {{"type", "user"},
                               {"message", {{"role", "user"}, {"content", std::move(content)}}}};
  // Indent -1 keeps the JSON on one line, with newlines in the prompt escaped; the caller adds the
  // newline that ends it. Invalid UTF-8 is replaced, where the default handler would throw.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);  // sorted keys
}

}  // namespace zorvik::ai::local
