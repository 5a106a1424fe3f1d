/*
 * Creates and deletes cloned voices in the user's ElevenLabs account. `voice_clone` checks the
 * name, the samples and the key, then decodes each sample, has ffmpeg turn it into an MP3 through
 * temporary files, and gathers the results in one multipart form that is sent in a single request.
 * `voice_delete` sends one request with the voice's id in its path. Both drop the cached voice
 * list once the account has changed, so the next listing shows the change.
 */
#include "voice/voice_clone.hpp"

#include "aicore/provider_facts.hpp"
#include "aicore/provider_http.hpp"
#include "core/ascii_text.hpp"
#include "core/base64.hpp"
#include "core/cancel.hpp"
#include "core/file_copy.hpp"
#include "core/read_file.hpp"
#include "core/record.hpp"
#include "core/reply_readers.hpp"
#include "core/temp_output.hpp"
#include "core/unique_fd.hpp"
#include "core/utf8.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "voice/voice_provider.hpp"
#include "voice/voice_texts.hpp"

#include <fcntl.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <utility>

namespace zorvik::voice {

namespace {

namespace record = core::record;
using Type = aicore::AiErrorKind::Type;

// `given` must be lower case and without a dot, since that is the form `clone_sample_extension`
// compares with.
struct ExtensionRow {
  std::string_view given;
  std::string_view stored;
};

// Maps what a caller may name to the extension the temporary file gets: "opus" becomes "ogg",
// "mp4" and "aac" become "m4a". As only `stored` words reach a file name, no caller text ends up
// in a path.
constexpr std::array<ExtensionRow, 8> kSampleExtensions = {{
    {"webm", "webm"},
    {"opus", "ogg"},
    {"ogg", "ogg"},
    {"mp4", "m4a"},
    {"m4a", "m4a"},
    {"aac", "m4a"},
    {"wav", "wav"},
    {"mp3", "mp3"},
}};

// The part of the reply to an upload that is used; the id stays empty when the member is missing
// or odd, and `added_voice_id` turns that into a decode error.
struct AddedVoice {
  std::optional<std::string> voice_id;

  static const core::record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::defaulted<&AddedVoice::voice_id, core::reply::read_some_text>("voice_id"),
    };
    static constexpr record::Table kTable{"AddedVoice", kFields};
    return kTable;
  }
};

aicore::AiError convert_error(std::string_view failure) {
  return internal_error(fmt::format(texts::kCloneConvert, failure));
}

// The sample converted to the MP3 the upload carries. Both files go when this returns: their
// names carry the process and a counter of its own, so no other run meets them.
aicore::AiResult<std::string> convert_sample(const std::filesystem::path& folder,
                                             std::string_view bytes, std::string_view extension,
                                             std::size_t index, const VoiceContext& context) {
  // The index keeps the samples of one call apart even within the same second, as in
  // "sample-1700000000-0" and "sample-1700000000-1".
  const std::string stem = fmt::format("sample-{}-{}", context.unix_secs(), index);
  // Mode 0600 keeps a recording of someone's voice readable by its owner alone.
  auto sample = core::TempOutput::create(folder / (stem + "." + std::string(extension)),
                                         "part." + std::string(extension),
                                         core::TempNaming::per_process, 0600);
  if (!sample) {
    return std::unexpected(audio_write_error(sample.error().message()));
  }
  {
    // There is no O_CREAT, so the file must already exist from the step above, and O_NOFOLLOW
    // refuses a symbolic link in its place. The enclosing block closes the descriptor before
    // ffmpeg opens the file.
    const core::UniqueFd out(::open(sample->path().c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!out) {
      return std::unexpected(
          audio_write_error(std::error_code(errno, std::generic_category()).message()));
    }
    if (const auto error = core::write_all(out.get(), bytes)) {
      return std::unexpected(audio_write_error(error.message()));
    }
  }
  auto mp3 = core::TempOutput::create(folder / (stem + ".mp3"), "part.mp3",
                                      core::TempNaming::per_process, 0600);
  if (!mp3) {
    return std::unexpected(audio_write_error(mp3.error().message()));
  }
  media::FfmpegRun run;
  run.args = media::ffmpeg_base_args();
  const auto door = media::media_input(sample->path());
  // ffmpeg applies options to the file that follows them, so the input arguments must come before
  // the encoding options and the output path last.
  run.args.insert(run.args.end(), door.begin(), door.end());
  // `-vn` drops any picture track a webm or mp4 recording brings along. The rest gives mono at
  // 44.1 kHz and 192 kbit/s, or 24,000 bytes a second: a one-minute take becomes about 1.44 MB.
  run.args.insert(run.args.end(), {"-vn", "-ac", "1", "-ar", "44100", "-c:a", "libmp3lame", "-b:a",
                                   "192k", media::ffmpeg_file_arg(mp3->path())});
  run.step = "voice_clone_mp3";
  // Nothing cancels a clone; the progress output keeps the stall watchdog on a sample that
  // never finishes decoding.
  run.cancel = core::CancelSource().flag();
  run.progress = true;
  const auto ran = media::run_ffmpeg(run);
  if (!ran) {
    return std::unexpected(convert_error(ran.error().message));
  }
  // No sample converts to more than the recordings a call takes together.
  auto converted = core::read_file(mp3->path(), kMaxCloneBytes);
  if (!converted) {
    return std::unexpected(convert_error(converted.error().message()));
  }
  // The bytes are in memory by now, so the temporary files may vanish with their owners on return.
  return std::move(*converted);
}

// Holds the new id to the same rule `voice_delete` applies, so an id handed out here can later be
// used to delete the voice.
aicore::AiResult<std::string> added_voice_id(std::string_view body) {
  const auto read = core::reply::read_reply<AddedVoice>(body);
  if (!read || !read->voice_id || !is_voice_id(*read->voice_id)) {
    return std::unexpected(
        aicore::ai_error(aicore::AiErrorKind::of(Type::decode), kElevenLabsName));
  }
  return *read->voice_id;
}

}  // namespace

const core::record::Table& CloneSample::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&CloneSample::audio_base64>("audioBase64"),
      record::required<&CloneSample::ext>("ext"),
  };
  static constexpr record::Table kTable{"CloneSample", kFields};
  return kTable;
}

// Trims spaces, strips leading dots and ignores ASCII case: " .OPUS " gives "ogg", while "." or
// "flac" gives nothing. The returned view points into the static table, not into the argument, so
// it stays valid after the call.
std::optional<std::string_view> clone_sample_extension(std::string_view ext) {
  std::string_view word = core::trim_ascii_space(ext);
  while (word.starts_with('.')) {
    word.remove_prefix(1);
  }
  const std::string lower = core::ascii_lower(word);
  for (const auto& row : kSampleExtensions) {
    if (row.given == lower) {
      return row.stored;
    }
  }
  return std::nullopt;
}

core::http::MultipartBody clone_form_fields(std::string_view name) {
  core::http::MultipartBody form;
  form.parts.push_back({.name = "name", .data = std::string(name)});
  form.parts.push_back({.name = "remove_background_noise", .data = "true"});
  form.parts.push_back({.name = "description", .data = std::string(texts::kCloneDescription)});
  // The form field carries JSON as text, so the labels must stay a well-formed object inside the
  // string.
  form.parts.push_back({.name = "labels", .data = R"({"language":"th","source":"zorvik"})"});
  return form;
}

// Each sample is a part under the same name, "files"; the file name counts from one, so index 0 is
// "take-1.mp3".
core::http::MultipartPart clone_sample_part(std::size_t index, std::string mp3) {
  return {.name = "files",
          .data = std::move(mp3),
          .file = std::nullopt,
          .filename = fmt::format("take-{}.mp3", index + 1),
          .content_type = "audio/mpeg"};
}

// The checks that need no disk or network come first, and the upload comes after the last
// conversion. A bad sample therefore ends the call before anything has been sent.
aicore::AiResult<Voice> voice_clone(std::string_view name, const std::vector<CloneSample>& samples,
                                    const VoiceContext& context) {
  const std::string trimmed = core::trim_unicode(name);
  if (trimmed.empty()) {
    return std::unexpected(invalid_request_error(texts::kCloneNoName));
  }
  // Counts characters, not bytes, since a Thai letter takes three bytes in UTF-8. The lossy copy
  // serves the count alone; the form carries the trimmed name itself.
  if (core::utf8_length(core::utf8_lossy(trimmed)) > kMaxCloneNameChars) {
    return std::unexpected(invalid_request_error(texts::kCloneNameTooLong));
  }
  if (samples.empty() || samples.size() > kMaxCloneSamples) {
    return std::unexpected(invalid_request_error(texts::kCloneNoSamples));
  }
  std::uint64_t estimated = 0;
  for (const auto& sample : samples) {
    // Four base64 characters hold three bytes, so 1,000 characters count as 750. The total is
    // known before any decoding, so an oversized call is refused without allocating the decoded
    // audio.
    estimated += static_cast<std::uint64_t>(sample.audio_base64.size() / 4) * 3;
  }
  if (estimated > kMaxCloneBytes) {
    return std::unexpected(invalid_request_error(texts::kCloneTooLarge));
  }
  const auto key = require_elevenlabs_key();
  if (!key) {
    return std::unexpected(key.error());
  }
  const auto cache = voice_cache_dir();
  if (!cache) {
    return std::unexpected(cache.error());
  }
  const std::filesystem::path folder = *cache / "clone";
  // `create_directories` also returns false when the folder already exists; only a set error code
  // means failure.
  if (std::error_code error; !std::filesystem::create_directories(folder, error) && error) {
    return std::unexpected(audio_write_error(error.message()));
  }

  aicore::ProviderRequest request;
  request.method = core::http::Method::post;
  request.url = elevenlabs_url("/v1/voices/add");
  aicore::append_provider_key_headers(request.headers, aicore::KeyProvider::elevenlabs, *key);
  request.timeout = std::chrono::seconds(180);
  core::http::MultipartBody form = clone_form_fields(trimmed);

  for (std::size_t index = 0; index < samples.size(); ++index) {
    const auto extension = clone_sample_extension(samples[index].ext);
    if (!extension) {
      return std::unexpected(invalid_request_error(texts::kCloneBadExtension));
    }
    const auto bytes = core::base64_decode_lenient(samples[index].audio_base64);
    if (!bytes) {
      return std::unexpected(invalid_request_error(texts::kCloneBadBase64));
    }
    // Measured on the decoded bytes, so it is the recording's own size that counts, not its base64
    // length.
    if (bytes->size() < kMinSampleBytes) {
      return std::unexpected(invalid_request_error(texts::kCloneTooShort));
    }
    auto mp3 = convert_sample(folder, *bytes, *extension, index, context);
    if (!mp3) {
      return std::unexpected(std::move(mp3.error()));
    }
    form.parts.push_back(clone_sample_part(index, std::move(*mp3)));
  }
  request.upload = std::move(form);

  const auto reply = aicore::ai_http_send(std::move(request));
  if (!reply) {
    return std::unexpected(aicore::ai_error(reply.error(), kElevenLabsName));
  }
  // A reply with an error status still arrives as a reply, so the status has to be tested before
  // the body is read for an id.
  if (reply->status < 200 || reply->status > 299) {
    return std::unexpected(clone_reply_error(reply->status, reply->body));
  }
  auto id = added_voice_id(reply->body);
  if (!id) {
    return std::unexpected(std::move(id.error()));
  }
  // The cached list predates the new voice and would hide it for up to a day.
  forget_voice_cache();
  // Built from what is known without another request; the texts the provider may add later are
  // left absent, and the voice starts as not Thai-verified.
  return Voice{.id = std::move(*id),
               .name = trimmed,
               .gender = std::nullopt,
               .age = std::nullopt,
               .accent = std::nullopt,
               .category = "cloned",
               .preview_url = std::nullopt,
               .thai_verified = false,
               .description = std::nullopt};
}

aicore::AiResult<void> voice_delete(std::string_view voice_id) {
  // The id becomes part of the request path below, so it must pass the identifier rule before the
  // address is built.
  if (auto checked = check_voice_id(voice_id); !checked) {
    return checked;
  }
  const auto key = require_elevenlabs_key();
  if (!key) {
    return std::unexpected(key.error());
  }
  aicore::ProviderRequest request;
  request.method = core::http::Method::delete_;
  request.url = elevenlabs_url("/v1/voices/" + std::string(voice_id));
  aicore::append_provider_key_headers(request.headers, aicore::KeyProvider::elevenlabs, *key);
  request.timeout = std::chrono::seconds(60);
  const auto reply = aicore::ai_http_send(std::move(request));
  if (!reply) {
    return std::unexpected(aicore::ai_error(reply.error(), kElevenLabsName));
  }
  // A 404 counts as success because the voice is gone either way, which makes a repeated delete
  // harmless. The cache is dropped then too, as it may still list the voice.
  if ((reply->status >= 200 && reply->status <= 299) || reply->status == 404) {
    forget_voice_cache();
    return {};
  }
  return std::unexpected(clone_reply_error(reply->status, reply->body));
}

}  // namespace zorvik::voice
