/*
 * Serves two requests on top of the single-line code: speaking a list of script lines into a
 * project, and playing a short sample from the voice cache. Both pass through settle, which fixes
 * provider, voice, language, model and style once. Each then sets the text, checks its length,
 * derives the cache key and file names, and calls synthesize_voice. The key must be computed after
 * the text is set. The first error ends the call, and files saved before it remain for the next
 * attempt.
 */
#include "voice/voice_over.hpp"

#include "core/record.hpp"
#include "files/project_files.hpp"
#include "voice/voice_provider.hpp"
#include "voice/voice_texts.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace zorvik::voice {

namespace {

namespace record = core::record;

// Out-of-range values are pulled to the nearest bound, not refused: with 0.7 to 1.2, a speed of 3
// becomes 1.2. NaN and infinity take the fallback; std::clamp would let NaN through.
double clamped_or(const std::optional<double>& given, double fallback, double low, double high) {
  return given && std::isfinite(*given) ? std::clamp(*given, low, high) : fallback;
}

// What every line of a call shares once the provider, voice, language and model are settled.
struct CallSettings {
  // Holds the key used for the provider as well as its kind, so the account is looked up once per
  // call and not once per line.
  ResolvedVoiceProvider provider;
  LineSettings line;
};

// Order matters: the model rules depend on both the provider and the normalized language. `speed`
// and `stability` are taken as they are, so the caller clamps them first. `line.text` is left
// empty for the caller to fill.
aicore::AiResult<CallSettings> settle(const std::optional<std::string>& provider_text,
                                      std::string_view voice_id,
                                      const std::optional<std::string>& model_id,
                                      const std::optional<std::string>& language_text, double speed,
                                      double stability, const std::optional<std::string>& style) {
  auto provider = resolve_voice_provider(provider_text);
  if (!provider) {
    return std::unexpected(std::move(provider.error()));
  }
  if (auto checked = check_voice_id(voice_id); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  std::string language = normalize_voice_language(language_text);
  auto model = choose_voice_model(provider->provider, model_id, language);
  if (!model) {
    return std::unexpected(std::move(model.error()));
  }
  // The provider is moved from here, so the model choice above has to read its kind before this
  // line.
  CallSettings settings{std::move(*provider), {}};
  settings.line.voice_id = std::string(voice_id);
  settings.line.model = std::move(*model);
  settings.line.language = std::move(language);
  settings.line.speed = speed;
  settings.line.stability = stability;
  settings.line.style_prompt = voice_style_prompt(style, speed);
  return settings;
}

bool is_line_id(std::string_view id) {
  return is_voice_id(id);  // the same rule: it becomes part of a file name
}

}  // namespace

const core::record::Table& VoiceLine::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&VoiceLine::id>("id"),
      record::required<&VoiceLine::text>("text"),
  };
  static constexpr record::Table kTable{"VoiceLine", kFields};
  return kTable;
}

aicore::AiResult<std::vector<SynthesizedLine>> voice_synthesize(const SynthesizeRequest& request,
                                                                const VoiceContext& context) {
  // Clamped before settle, because the speed also picks the phrase in the style prompt and both
  // must describe the same value.
  const double speed = clamped_or(request.speed, 1.0, 0.7, 1.2);
  const double stability = clamped_or(request.stability, 0.5, 0.0, 1.0);
  auto settings = settle(request.provider, request.voice_id, request.model_id, request.language,
                         speed, stability, request.style);
  if (!settings) {
    return std::unexpected(std::move(settings.error()));
  }
  // The hold keeps a storage move from carrying the project away while its lines are written.
  const auto project = files::require_project_in_use(request.project_dir);
  // `project` must stay in scope until the last line is saved, as it carries the hold. A missing
  // folder gets its own text; other failures pass on the message they came with.
  if (!project) {
    return std::unexpected(std::string_view(project.error().code) == "not_found"
                               ? invalid_request_error(texts::kNoProjectFolder)
                               : invalid_request_error(project.error().message));
  }
  // Refusing an empty list also keeps the progress calculation below from dividing by zero.
  if (request.lines.empty() || request.lines.size() > kMaxVoiceLines) {
    return std::unexpected(invalid_request_error(fmt::format(texts::kLineCount, kMaxVoiceLines)));
  }
  const std::size_t limit = voice_text_limit(settings->provider.provider);
  // The whole list is checked before the first line is spoken, so a bad id or an overlong text in
  // the last line is found before a provider is paid for the earlier ones.
  for (const auto& line : request.lines) {
    if (!is_line_id(line.id)) {
      return std::unexpected(invalid_request_error(texts::kBadLineId));
    }
    if (auto checked = check_voice_text(line.text, limit); !checked) {
      return std::unexpected(std::move(checked.error()));
    }
  }
  std::vector<SynthesizedLine> results;
  results.reserve(request.lines.size());
  // Progress counts finished lines, reused ones included: 1 of 4 reports 25, and the last line
  // reports 100.
  const auto report = [&request](std::size_t done) {
    if (request.progress) {
      request.progress->report(
          "voice", 100.0 * static_cast<double>(done) / static_cast<double>(request.lines.size()));
    }
  };
  report(0);
  for (const auto& line : request.lines) {
    // Tested before each line, so a cancelled call starts no further one. The results gathered so
    // far are dropped from the reply, but their files stay and are reused when the call is
    // repeated.
    if (context.cancel.is_set()) {
      return std::unexpected(cancelled_voice_error());
    }
    // A fresh copy per line keeps the shared settings free of any one line's text.
    LineSettings line_settings = settings->line;
    line_settings.text = line.text;
    const std::string key = voice_cache_key(settings->provider.provider, line_settings);
    // The stem joins the line id and the first hash, as in "intro-" plus 16 digits. Edited text
    // therefore gets a new file and does not overwrite the old one, and a repeated id with the
    // same text finds the file just saved.
    const LineFiles files{.root = project->folder,
                          .folder = "voice",
                          .stem = line.id + "-" + key.substr(0, 16),
                          .extension = voice_audio_extension(settings->provider.provider),
                          .make_root = false};
    auto spoken = synthesize_voice(settings->provider, files, line_settings, context);
    if (!spoken) {
      return std::unexpected(std::move(spoken.error()));
    }
    spoken->id = line.id;
    results.push_back(std::move(*spoken));
    report(results.size());
  }
  return results;
}

aicore::AiResult<std::string> voice_preview(const PreviewRequest& request,
                                            const VoiceContext& context) {
  // Previews use fixed speed and stability, so repeated previews of a voice with the same text,
  // model and style share one file.
  auto settings = settle(request.provider, request.voice_id, request.model_id, request.language,
                         1.0, 0.5, request.style);
  if (!settings) {
    return std::unexpected(std::move(settings.error()));
  }
  // Blank text is replaced before the check, so an empty box plays the sample and does not raise
  // the blank-text error.
  settings->line.text = request.text && !core::is_blank(*request.text)
                            ? *request.text
                            : std::string(texts::kPreviewSample);
  if (auto checked =
          check_voice_text(settings->line.text, voice_text_limit(settings->provider.provider));
      !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  const std::string key = voice_cache_key(settings->provider.provider, settings->line);
  const auto cache = voice_cache_dir();
  if (!cache) {
    return std::unexpected(cache.error());
  }
  // No line id exists here, so the full 32 digits form the name. The cache folder may not exist
  // yet, hence make_root, unlike a project folder, which has to be there already.
  const LineFiles files{.root = *cache,
                        .folder = "preview",
                        .stem = key,
                        .extension = voice_audio_extension(settings->provider.provider),
                        .make_root = true};
  auto spoken = synthesize_voice(settings->provider, files, settings->line, context);
  if (!spoken) {
    return std::unexpected(std::move(spoken.error()));
  }
  // Only the path is returned; duration, timing and charge are dropped.
  return std::move(spoken->path);
}

}  // namespace zorvik::voice
