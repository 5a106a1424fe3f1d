// The voice-over commands' bodies: `voice_synthesize` speaks a script's lines one after another
// into the project's `voice` folder (reusing the files of every line spoken before with the same
// inputs), `voice_preview` speaks a sample of a voice into the voice cache's `preview` folder.
#pragma once

#include "aicore/ai_error.hpp"
#include "core/jobs.hpp"
#include "voice/voice_context.hpp"
#include "voice/voice_line.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::core::record {
struct Table;
}  // namespace zorvik::core::record

namespace zorvik::voice {

inline constexpr std::size_t kMaxVoiceLines = 500;

// A script line; its identifier (1 to 64 ASCII letters, digits, "-" or "_") names its files.
struct VoiceLine {
  std::string id;
  std::string text;

  static const core::record::Table& fields();
};

struct SynthesizeRequest {
  std::string project_dir;
  std::vector<VoiceLine> lines;
  std::string voice_id;
  std::optional<std::string> model_id;
  std::optional<double> speed;
  std::optional<double> stability;
  std::optional<std::string> provider;
  std::optional<std::string> style;
  std::optional<std::string> language;
  // Under a job: reported before the first line and after each one (phase "voice", the share
  // of lines done), so the page learns the job is registered and can resend a cancel it sent
  // before.
  std::optional<core::JobProgress> progress;
};

aicore::AiResult<std::vector<SynthesizedLine>> voice_synthesize(const SynthesizeRequest& request,
                                                                const VoiceContext& context);

struct PreviewRequest {
  std::string voice_id;
  std::optional<std::string> text;
  std::optional<std::string> model_id;
  std::optional<std::string> provider;
  std::optional<std::string> style;
  std::optional<std::string> language;
};

// The audio file's full path.
aicore::AiResult<std::string> voice_preview(const PreviewRequest& request,
                                            const VoiceContext& context);

}  // namespace zorvik::voice
