/*
 * Turns settled line settings into an audio file and a JSON metadata file, or returns the pair
 * already on disk. The caller first settles model, style prompt and text through the checking
 * functions, then hashes them with voice_cache_key and builds the file stem from the digits.
 * synthesize_voice looks in the folder, calls the provider only when no usable pair is there, and
 * saves what comes back. The files are what one call leaves for the next, so a setting that
 * changes the sound has to reach the key, or an old recording answers a new request.
 */
#include "voice/voice_line.hpp"

#include "core/app_error.hpp"
#include "core/ascii_text.hpp"
#include "core/atomic_file.hpp"
#include "core/beneath.hpp"
#include "core/read_file.hpp"
#include "core/record.hpp"
#include "core/utf8.hpp"
#include "files/beneath.hpp"
#include "voice/elevenlabs_speech.hpp"
#include "voice/gemini_speech.hpp"
#include "voice/relay_speech.hpp"
#include "voice/voice_texts.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <system_error>

namespace zorvik::voice {

namespace {

namespace record = core::record;

// A metadata file is a few hundred kilobytes at most (the timing of 5,000 characters); anything
// far beyond that is not one of ours.
constexpr std::uint64_t kMaxMetaBytes = 8 * 1024 * 1024;
// Counted in code points, not bytes, and applied before the speed phrase is added, so a finished
// prompt can be longer than this.
constexpr std::size_t kStyleLimit = 500;

// Codes are compared exactly, so they stay in the lower case that normalize_voice_language
// produces.
constexpr std::array<std::string_view, 10> kV4Languages = {"th", "en", "zh", "ja", "ko",
                                                           "vi", "lo", "my", "id", "ms"};
constexpr std::array<std::string_view, 8> kV3Languages = {"th", "en", "zh", "ja",
                                                          "ko", "vi", "id", "ms"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view language) {
  return std::find(list.begin(), list.end(), language) != list.end();
}

// Blank text counts as not given: "  " trims to nothing and yields the fallback, while " eleven_v3
// " yields "eleven_v3".
std::string given_or(const std::optional<std::string>& given, std::string_view fallback) {
  std::string trimmed = given ? core::trim_unicode(*given) : std::string();
  return trimmed.empty() ? std::string(fallback) : trimmed;
}

// Accepts a model only together with a language it is listed for. With "lo", eleven_v4 passes and
// eleven_v3 is refused; a model name outside the three known ones leaves `speaks` false and is
// refused the same way.
aicore::AiResult<std::string> elevenlabs_model(const std::optional<std::string>& given,
                                               std::string_view language) {
  std::string model = given_or(given, kDefaultElevenLabsModel);
  bool speaks = false;
  if (model == "eleven_v4_turbo" || model == "eleven_v4") {
    speaks = listed(kV4Languages, language);
  } else if (model == "eleven_v3") {
    speaks = listed(kV3Languages, language);
  }
  if (speaks) {
    return model;
  }
  // Thai has its own text; the other languages are named in the message by their code.
  if (language == "th") {
    return std::unexpected(invalid_request_error(texts::kModelNoThai));
  }
  return std::unexpected(invalid_request_error(fmt::format(texts::kModelNoLanguage, language)));
}

aicore::AiResult<std::string> gemini_model(const std::optional<std::string>& given) {
  std::string model = given_or(given, kDefaultGeminiModel);
  // Must run before the general test below, which a name such as "gemini-x-flash-lite-tts" would
  // also pass.
  if (model.find("flash-lite-tts") != std::string::npos) {
    return std::unexpected(gemini_tts_error(
        aicore::invalid_request_kind(fmt::format(texts::kGeminiModelNoThai, kDefaultGeminiModel))));
  }
  // A pattern rather than a list, so a newer Gemini speech model is accepted without a change
  // here. The language plays no part in this choice.
  if (model.starts_with("gemini-") && model.find("tts") != std::string::npos) {
    return model;
  }
  return std::unexpected(gemini_tts_error(
      aicore::invalid_request_kind(fmt::format(texts::kGeminiBadModel, kDefaultGeminiModel))));
}

// The first `limit` code points of valid UTF-8 text.
std::string first_code_points(std::string_view text, std::size_t limit) {
  // A byte offset that next_code_point moves past one whole character per turn, so the cut cannot
  // fall inside a multi-byte sequence. Three Thai letters with a limit of 2 stop at byte 6 of 9.
  std::size_t at = 0;
  for (std::size_t count = 0; count < limit && at < text.size(); ++count) {
    core::next_code_point(text, at);
  }
  return std::string(text.substr(0, std::min(at, text.size())));
}

// Fixed formatting makes nearly equal numbers share a cache entry: 1.0 and 1.004 both become
// "1.00". Changing the precision changes the keys and so orphans files already saved.
std::string two_decimals(double value) {
  return fmt::format("{:.2f}", value);
}

// The basis is a parameter so that one text can give two different hashes. The multiplication
// wraps modulo 2^64, which the hash relies on.
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t basis) {
  std::uint64_t hash = basis;
  for (const char c : bytes) {
    // Without the cast, a byte above 0x7f could be sign-extended where char is signed and flip the
    // upper bits too, giving other file names on other platforms.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// Each way the folder can refuse the files, said in Thai: a link (leading out of the root or
// not), a file in its place, a folder the user may not write.
aicore::AiError line_folder_error(const LineFiles& files, const std::error_code& error) {
  const std::string folder = files.folder.string();
  if (error == std::errc::cross_device_link) {
    std::error_code unresolved;
    const auto root = std::filesystem::canonical(files.root, unresolved);
    const auto target = std::filesystem::canonical(files.root / files.folder, unresolved);
    // Both paths are fully resolved before they are compared. A link to another folder inside the
    // root gets the milder text; one that resolves outside, to the root itself or not at all is
    // reported as leading out.
    if (!unresolved && target != root && core::path_within(target, root)) {
      return audio_write_error(fmt::format(texts::kFolderIsLink, folder));
    }
    return audio_write_error(fmt::format(texts::kFolderLeadsOut, folder, files.root.string()));
  }
  if (error == std::errc::not_a_directory) {
    return audio_write_error(fmt::format(texts::kFolderIsFile, folder, files.root.string()));
  }
  if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
      error == std::errc::read_only_file_system) {
    return audio_write_error(fmt::format(texts::kFolderNoPermission, folder));
  }
  return audio_write_error(error.message());
}

// The line's folder when it is there, none when it is not made yet. One that can never take the
// files (a link leading out of the root, a file in its place) fails here, before a provider is
// paid for audio that could not be kept.
aicore::AiResult<std::optional<files::FolderBeneath>> existing_line_folder(const LineFiles& files) {
  // The last argument is false here and true in save_voice_line: a lookup does not create the
  // folder, so a line that fails at the provider leaves no empty one behind.
  auto folder = files::open_folder_beneath(files.root, files.folder, false);
  if (folder) {
    return std::optional<files::FolderBeneath>(std::move(*folder));
  }
  // A missing folder is the normal state before the first line is saved, hence an empty optional
  // and not an error.
  if (folder.error() == std::errc::no_such_file_or_directory) {
    return std::nullopt;
  }
  return std::unexpected(line_folder_error(files, folder.error()));
}

// The reply's parts of a line whose two files exist in `folder` and whose metadata reads.
std::optional<SynthesizedLine> reuse_line(const files::FolderBeneath& folder,
                                          const LineFiles& files) {
  // Returning none means "speak it again", so a missing, unreadable or damaged file leads to a new
  // synthesis and not to a failed request.
  struct stat audio {};
  // AT_SYMLINK_NOFOLLOW examines the entry itself, so a link placed under the audio's name is not
  // a regular file and is not reused.
  if (::fstatat(folder.fd(), files.audio_name().c_str(), &audio, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(audio.st_mode)) {
    return std::nullopt;
  }
  const auto text = core::read_file_at(folder.fd(), files.meta_name(), kMaxMetaBytes);
  if (!text) {
    return std::nullopt;
  }
  auto meta = record::read_text<LineMeta>(*text);
  // A line of no length was kept before replies were checked for sound: it is spoken again.
  if (!meta || !(meta->duration_sec > 0)) {
    return std::nullopt;
  }
  // `id` stays empty because the files do not record which line asked for them; voice_synthesize
  // fills it in.
  return SynthesizedLine{.id = {},
                         .path = files.audio_path().string(),
                         .duration_sec = meta->duration_sec,
                         .cached = true,
                         .alignment = std::move(meta->alignment),
                         .charged_mc = meta->charged_mc};
}

// Gemini takes the whole context since it also needs the sleep between attempts; the other two
// need only the cancel flag and, for the relay, its session.
aicore::AiResult<SpokenAudio> speak(const ResolvedVoiceProvider& provider,
                                    const LineSettings& settings, const VoiceContext& context) {
  switch (provider.provider) {
    case VoiceProvider::gemini:
      return gemini_speak(provider.key, settings, context);
    case VoiceProvider::elevenlabs:
      return elevenlabs_speak(provider.key, settings, context.cancel);
    case VoiceProvider::relay:
      break;
  }
  return relay_speak(context.session(), settings, context.cancel);
}

}  // namespace

const core::record::Table& Alignment::fields() {
  // The order matters as well as the names: the list form carries the three values without keys,
  // so they are matched by position. The arrays are static because the returned table refers to
  // them after the call ends.
  static constexpr record::Field kFields[] = {
      record::required<&Alignment::characters>("characters"),
      record::required<&Alignment::start_times>("startTimes"),
      record::required<&Alignment::end_times>("endTimes"),
  };
  static constexpr record::Table kTable{"Alignment", kFields, record::Form::object_or_list};
  return kTable;
}

const core::record::Table& LineMeta::fields() {
  using record::Empty;
  // Only the duration is required, so a file without timing still reads and its line is reused
  // with no alignment.
  static constexpr record::Field kFields[] = {
      record::required<&LineMeta::duration_sec>("durationSec"),
      record::optional<&LineMeta::alignment>("alignment"),
      record::optional<&LineMeta::charged_mc>("chargedMc", Empty::omit),
      record::optional<&LineMeta::cached>("cached", Empty::omit),
  };
  static constexpr record::Table kTable{"LineMeta", kFields};
  return kTable;
}

const core::record::Table& SynthesizedLine::fields() {
  static constexpr record::Field kFields[] = {
      record::written<&SynthesizedLine::id>("id"),
      record::written<&SynthesizedLine::path>("path"),
      record::written<&SynthesizedLine::duration_sec>("durationSec"),
      record::written<&SynthesizedLine::cached>("cached"),
      record::written<&SynthesizedLine::alignment>("alignment"),
      record::written<&SynthesizedLine::charged_mc>("chargedMc"),
  };
  static constexpr record::Table kTable{"SynthesizedLine", kFields};
  return kTable;
}

std::string LineFiles::audio_name() const {
  return stem + "." + std::string(extension);
}

// Shares the stem with the audio, so two lines with equal stems would overwrite each other's
// metadata even if their extensions differed.
std::string LineFiles::meta_name() const {
  return stem + ".json";
}

// For the reply only. Reads and writes go through the open folder's descriptor and the bare names,
// so a folder swapped for a link in between does not redirect them.
std::filesystem::path LineFiles::audio_path() const {
  return root / folder / audio_name();
}

// Run this before choose_voice_model and voice_cache_key, which compare the code exactly: " EN "
// becomes "en", whereas an untouched "TH" would miss the Thai branches.
std::string normalize_voice_language(const std::optional<std::string>& language) {
  std::string code = language ? core::ascii_lower(core::trim_unicode(*language)) : std::string();
  return code.empty() ? std::string("th") : code;
}

aicore::AiResult<std::string> choose_voice_model(VoiceProvider provider,
                                                 const std::optional<std::string>& model,
                                                 std::string_view language) {
  switch (provider) {
    case VoiceProvider::elevenlabs:
      return elevenlabs_model(model, language);
    case VoiceProvider::gemini:
      return gemini_model(model);
    case VoiceProvider::relay:
      break;
  }
  // Reached by the relay alone, which speaks only Thai here, so the language is settled before the
  // model is looked at.
  if (language != "th") {
    return std::unexpected(invalid_request_error(texts::kRelayOtherLanguage));
  }
  return relay_voice_model(model);
}

// Puts the speed into words inside the prompt, with the strong phrases tested before the mild
// ones. 0.9 asks for slower, 0.95 for slightly slower, 1.0 adds nothing, 1.05 asks for slightly
// faster and 1.1 for faster.
std::string voice_style_prompt(const std::optional<std::string>& style, double speed) {
  std::string prompt = first_code_points(given_or(style, texts::kDefaultStyle), kStyleLimit);
  std::string_view phrase;
  if (speed <= 0.9) {
    phrase = "พูดช้ากว่าปกติ";
  } else if (speed < 0.97) {
    phrase = "พูดช้ากว่าปกติเล็กน้อย";
  } else if (speed >= 1.1) {
    phrase = "พูดเร็วกว่าปกติ";
  } else if (speed > 1.03) {
    phrase = "พูดเร็วกว่าปกติเล็กน้อย";
  }
  // Added after the cut to kStyleLimit, so a long style cannot push the speed phrase out. The
  // space keeps it apart from the style's last word.
  if (!phrase.empty()) {
    if (!prompt.ends_with(' ')) {
      prompt.push_back(' ');
    }
    prompt.append(phrase);
  }
  return prompt;
}

aicore::AiResult<void> check_voice_text(std::string_view text, std::size_t limit) {
  if (core::is_blank(text)) {
    return std::unexpected(invalid_request_error(texts::kBlankText));
  }
  // Invalid bytes are replaced before counting, so the length is taken over valid UTF-8. The limit
  // is in characters: 4,000 Thai letters take 12,000 bytes and still pass a limit of 4,000.
  if (core::utf8_length(core::utf8_lossy(text)) > limit) {
    return std::unexpected(invalid_request_error(fmt::format(texts::kTextTooLong, limit)));
  }
  return {};
}

std::size_t voice_text_limit(VoiceProvider provider) {
  return provider == VoiceProvider::gemini ? kGeminiTextLimit : kElevenLabsTextLimit;
}

// `text` must already be set, since it is part of each provider's key. A change to the fields,
// their order or their formatting gives existing lines new names, and they are spoken and charged
// again.
std::string voice_cache_key(VoiceProvider provider, const LineSettings& settings) {
  std::vector<std::string> fields;
  switch (provider) {
    case VoiceProvider::gemini:
      // The style prompt is in this key alone, as the other two leave it out. Here it already
      // carries the speed phrase.
      fields = {"p1",
                "gemini",
                settings.voice_id,
                settings.model,
                settings.style_prompt,
                settings.text,
                two_decimals(settings.speed)};
      break;
    case VoiceProvider::elevenlabs:
      // Thai keeps the bare voice id, other languages add a suffix: voice "abc" gives "abc" for
      // "th" and "abc@en" for "en", so one text spoken in two languages gets two files.
      fields = {"v1",
                settings.language == "th" ? settings.voice_id
                                          : settings.voice_id + "@" + settings.language,
                settings.model,
                settings.text,
                two_decimals(settings.speed),
                two_decimals(settings.stability)};
      break;
    case VoiceProvider::relay:
      // The relay takes neither speed nor stability, so they never split its files.
      fields = {"v1", "rorov:" + settings.voice_id, settings.model, settings.text, "1.00", "0.50"};
      break;
  }
  std::string text;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) {
      // The separator keeps neighbouring fields apart: without it "ab" + "c" and "a" + "bc" would
      // hash alike.
      text.push_back('\x01');
    }
    text.append(fields[i]);
  }
  // The second basis is the first with its 32-bit halves swapped. Zero padding holds each hash at
  // 16 digits, so a caller that takes the first 16 gets exactly the first hash.
  return fmt::format("{:016x}{:016x}", fnv1a(text, 0xcbf29ce484222325ULL),
                     fnv1a(text, 0x84222325cbf29ce4ULL));
}

std::string_view voice_audio_extension(VoiceProvider provider) {
  return provider == VoiceProvider::gemini ? "wav" : "mp3";
}

// Audio goes first because reuse_line needs both files: a new line interrupted between the two
// writes has no metadata and is spoken again, not taken for complete.
aicore::AiResult<SynthesizedLine> save_voice_line(const LineFiles& files,
                                                  const SpokenAudio& audio) {
  if (files.make_root) {
    std::error_code ignored;  // a folder that cannot be made fails the open below
    std::filesystem::create_directories(files.root, ignored);
  }
  const auto folder = files::open_folder_beneath(files.root, files.folder, true);
  if (!folder) {
    return std::unexpected(line_folder_error(files, folder.error()));
  }
  const auto written =
      core::write_file_replace_in(folder->fd(), folder->path(), files.audio_name(), audio.bytes);
  if (!written) {
    return std::unexpected(audio_write_error(written.error().os_text()));
  }
  // The charge is left out of the file but returned in the reply below, so a later reuse of this
  // line does not report the same cost twice.
  const LineMeta meta{.duration_sec = audio.duration_sec,
                      .alignment = audio.alignment,
                      .charged_mc = std::nullopt,
                      .cached = std::nullopt};
  // A metadata file that did not land only costs the next request a new synthesis.
  (void)core::write_file_replace_in(folder->fd(), folder->path(), files.meta_name(),
                                    record::write(meta).dump());
  return SynthesizedLine{.id = {},
                         .path = files.audio_path().string(),
                         .duration_sec = audio.duration_sec,
                         .cached = false,
                         .alignment = audio.alignment,
                         .charged_mc = audio.charged_mc};
}

// The steps run from free to costly: folder check, reuse, provider, save. Cancellation is not
// tested before reuse, so files already on disk are returned even for a cancelled call.
aicore::AiResult<SynthesizedLine> synthesize_voice(const ResolvedVoiceProvider& provider,
                                                   const LineFiles& files,
                                                   const LineSettings& settings,
                                                   const VoiceContext& context) {
  auto folder = existing_line_folder(files);
  if (!folder) {
    return std::unexpected(std::move(folder.error()));
  }
  // The outer result holds an optional: empty means the folder does not exist yet, so there is
  // nothing to reuse.
  if (*folder) {
    if (auto reused = reuse_line(**folder, files)) {
      return std::move(*reused);
    }
  }
  // The folder is reached beneath the root once more when the files are written.
  auto audio = speak(provider, settings, context);
  if (!audio) {
    return std::unexpected(std::move(audio.error()));
  }
  // A voice that arrives after its call was cancelled is not kept: the page has moved on.
  if (context.cancel.is_set()) {
    return std::unexpected(cancelled_voice_error());
  }
  return save_voice_line(files, *audio);
}

}  // namespace zorvik::voice
