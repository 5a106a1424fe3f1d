/*
 * Runs one small real request through a local agent and turns the outcome into a verdict with a
 * code, a message and a duration. local_test first checks its arguments and loads the settings,
 * where a failure is returned as the error text; from the program search onwards a failure becomes
 * a LocalTestResult with ok false. The model and effort come from the same role settings that are
 * looked up for the agent's source, and test_answer_message words the successful case.
 */
#include "ai/local/local_test.hpp"

#include "ai/local/local_runner.hpp"
#include "ai/local/local_status.hpp"
#include "ai/local/local_texts.hpp"
#include "ai/local/text_cut.hpp"
#include "ai/model_choice.hpp"
#include "aicore/ai_settings_file.hpp"
#include "core/app_error.hpp"
#include "platform/tool_path.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>

namespace zorvik::ai::local {

namespace {
// Counted in characters, not bytes, which matters for Thai replies.
constexpr std::size_t kReplyChars = 40;
constexpr std::uint32_t kTestOutputTokens = 64;
}  // namespace

const core::record::Table& LocalTestResult::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&LocalTestResult::ok>("ok"),
      record::written<&LocalTestResult::code>("code"),
      record::written<&LocalTestResult::message>("message"),
      record::written<&LocalTestResult::ms>("ms"),
  };
  static constexpr record::Table kTable{"LocalTestResult", kFields};
  return kTable;
}

std::string test_answer_message(std::string_view display_name, std::string_view model,
                                std::string_view reply, std::uint64_t ms) {
  // The model id "default" means nothing to a reader, so a phrase takes its place.
  const std::string shown_model =
      model == "default" ? std::string(texts::kCodexChosenModel) : std::string(model);
  // Trimmed before cutting, so that leading blanks do not use up the 40 characters.
  const std::string shown_reply = first_chars(core::trim_unicode(reply), kReplyChars);
  // Milliseconds become seconds with one decimal: 2340 is shown as 2.3.
  return fmt::format(texts::kTestAnswered, display_name, shown_model, shown_reply,
                     static_cast<double>(ms) / 1000.0);
}

std::expected<LocalTestResult, std::string> local_test(
    std::string_view tool_text, const std::optional<std::string>& role_text) {
  const auto tool = aicore::parse_local_tool(tool_text);
  if (!tool) {
    return std::unexpected(tool.error());
  }
  // Without a role the test uses the fast one; an unknown role text is refused, not replaced.
  AiRole role = AiRole::fast;
  if (role_text) {
    auto parsed = parse_role(*role_text);
    if (!parsed) {
      return std::unexpected(std::move(parsed.error()));
    }
    role = *parsed;
  }
  auto config = aicore::load_ai_settings_for_app();
  if (!config) {
    return std::unexpected(std::move(config.error()));
  }
  const aicore::AiSource source = aicore::source_of_local_tool(*tool);
  const std::string model = role_model_or_default(config->role_models, source, role);
  const std::string_view name = local_tool_facts(*tool).display_name;

  LlmRequest request;
  request.messages.push_back(LlmMessage{ChatRole::user, std::string(texts::kTestPrompt)});
  request.max_tokens = kTestOutputTokens;
  // Effort is set for the reason role alone; for other roles the request leaves it empty.
  if (role == AiRole::reason) {
    request.effort =
        std::string(aicore::reason_effort_id(role_effort_or_default(config->role_models, source)));
  }

  const auto executable = platform::find_tool_on_path(local_tool_facts(*tool).program);
  if (!executable) {
    const aicore::AiErrorKind missing =
        aicore::AiErrorKind::of(aicore::AiErrorKind::Type::not_installed);
    // The duration is 0 because nothing ran.
    return LocalTestResult{false, aicore::ai_error_code(missing),
                           aicore::ai_error_message(missing, name), 0};
  }
  // No cancel flag and no delta sink: the reply comes whole, and the time limit is what bounds the
  // wait.
  LocalRun run{*tool, *executable, model, kTestTimeLimit, std::nullopt, {}};
  // A steady clock, so that a change of the system time cannot distort the duration.
  const auto started = std::chrono::steady_clock::now();
  auto result = run_local_cli(run, request);
  const auto ms = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 std::chrono::steady_clock::now() - started)
                                                 .count());
  if (!result) {
    aicore::AiError error = aicore::ai_error(std::move(result.error()), name);
    // The time spent is reported for failures too.
    return LocalTestResult{false, error.code, std::move(error.message), ms};
  }
  return LocalTestResult{true, "ok", test_answer_message(name, model, result->text, ms), ms};
}

}  // namespace zorvik::ai::local
