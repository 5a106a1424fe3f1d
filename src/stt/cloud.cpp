/*
 * Turns audio chunks into one transcript through the ElevenLabs service. For each chunk,
 * `transcribe_chunk_cloud` sends the audio, maps a failure to an app error, and hands a parsed
 * answer to `merge_cloud_reply`, which appends it to the shared `CloudMergeState`.
 * `finish_cloud_job` then consumes that state, writes the raw answers and returns the transcript.
 * Chunks must be merged one at a time and in audio order, because words and text are appended as
 * they come and nothing sorts them later.
 */
#include "stt/cloud.hpp"

#include "core/ascii_text.hpp"
#include "core/http_service.hpp"
#include "core/json.hpp"
#include "core/utf8.hpp"
#include "core/write_atomic.hpp"
#include "files/transcript.hpp"
#include "stt/lenient_fields.hpp"
#include "stt/transcript_cache.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace zorvik::stt {
namespace {

// In bytes, and only for the error detail; `map_cloud_status` searches the whole body.
constexpr std::size_t kErrorBodyLimit = 2000;

// Shared by the three answers that mean no credit: 401 with "quota_exceeded", 402, and 429 with
// "quota".
const char* const kOutOfCredit = "เครดิตของบัญชี ElevenLabs หมดแล้ว เติมเครดิตแล้วลองใหม่";
const char* const kUnreadableAnswer = "อ่านผลถอดเสียงจาก ElevenLabs ไม่ได้ ลองใหม่อีกครั้ง";

// The service's answer, as far as the transcript needs it. A word needs its times; the rest has
// its defaults ("" for the text, "word" for the type).
struct ScribeWord {
  // The times are optional so that an item without them can be told from one at 0 seconds.
  std::optional<std::string> text;
  std::optional<double> start;
  std::optional<double> end;
  std::optional<std::string> type;
  std::optional<std::string> speaker_id;
  static const core::record::Table& fields();
};

struct ScribeReply {
  std::optional<std::vector<ScribeWord>> words;
  std::optional<std::string> language_code;
  std::optional<std::string> text;
  static const core::record::Table& fields();
};

const core::record::Table& ScribeWord::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::optional<&ScribeWord::text, &lenient::value<std::string>>("text"),
      record::optional<&ScribeWord::start, &lenient::value<double>>("start"),
      record::optional<&ScribeWord::end, &lenient::value<double>>("end"),
      record::optional<&ScribeWord::type, &lenient::value<std::string>>("type"),
      record::optional<&ScribeWord::speaker_id, &lenient::value<std::string>>("speaker_id"),
  };
  static constexpr record::Table kTable{"ScribeWord", kFields};
  return kTable;
}

const core::record::Table& ScribeReply::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::optional<&ScribeReply::words, &lenient::list<ScribeWord>>("words").up_to(
          files::kMaxTranscriptWords),
      record::optional<&ScribeReply::language_code, &lenient::value<std::string>>("language_code"),
      record::optional<&ScribeReply::text, &lenient::value<std::string>>("text"),
  };
  static constexpr record::Table kTable{"ScribeReply", kFields};
  return kTable;
}

}  // namespace

// Its offset (null when not finite) and the answer as it came.
struct CloudRawEntry {
  // Defined outside the unnamed namespace because the header declares it and `CloudMergeState`
  // points to a list of it.
  double offset = 0;
  nlohmann::ordered_json response;
  static const core::record::Table& fields();
};

const core::record::Table& CloudRawEntry::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&CloudRawEntry::offset>("offset"),
      record::written<&CloudRawEntry::response>("response"),
  };
  static constexpr record::Table kTable{"CloudRawEntry", kFields};
  return kTable;
}

std::chrono::seconds cloud_timeout(std::uint64_t bytes) {
  // The division drops the part of a MiB: 1,500,000 bytes give 300 + 20 * 1 = 320 s, and anything
  // under 1 MiB gives 300 s.
  return std::chrono::seconds(300 + 20 * (bytes / 1'048'576));
}

// Meant for statuses outside 200 to 299. The narrow cases must stay above the general one of the
// same status: with plain 401 first, an account without credit would be told its key is wrong.
core::AppError map_cloud_status(int status, std::string_view body) {
  // The words searched for are lower case, so the body is lowered to match whatever its case.
  const std::string lower = core::ascii_lower(body);
  const auto has = [&](std::string_view word) { return lower.find(word) != std::string::npos; };
  // What a status outside the table keeps: a 404 stays "http_error", with its number in the
  // detail.
  const char* code = "http_error";
  std::string message = "ElevenLabs ตอบกลับผิดปกติ";
  if (status == 400 || status == 422) {
    code = "bad_request";
    message = "ElevenLabs ไม่รับไฟล์เสียงนี้ ลองใหม่อีกครั้ง";
  } else if (status == 401 && has("quota_exceeded")) {
    code = "out_of_credit";
    message = kOutOfCredit;
  } else if (status == 401 && has("missing_permissions")) {
    code = "missing_permission";
    message = "key ของ ElevenLabs ไม่มีสิทธิ์ Speech to Text เปิดสิทธิ์นี้ในหน้าตั้งค่า key ของ ElevenLabs";
  } else if (status == 401) {
    code = "unauthorized";
    message = "key ของ ElevenLabs ไม่ถูกต้องหรือถูกยกเลิกแล้ว ตรวจว่าคัดลอกมาครบทั้งตัว";
  } else if (status == 402) {
    code = "out_of_credit";
    message = kOutOfCredit;
  } else if (status == 403) {
    code = "forbidden";
    message = "บัญชี ElevenLabs นี้ใช้ Speech to Text ไม่ได้ ตรวจแพ็กเกจของบัญชี";
  } else if (status == 413) {
    code = "too_large";
    message = "ไฟล์เสียงใหญ่เกินกว่าที่ ElevenLabs รับได้";
  } else if (status == 429 && has("quota")) {
    code = "out_of_credit";
    message = kOutOfCredit;
  } else if (status == 429) {
    code = "rate_limited";
    message = "ElevenLabs แจ้งว่าใช้งานถี่เกินไป รอสักครู่แล้วลองใหม่";
  } else if (status >= 500 && status <= 599) {
    code = "provider_error";
    message = "ElevenLabs ขัดข้องชั่วคราว ลองใหม่อีกครั้งในอีกสักครู่";
  }
  // The cut falls between characters, so a multi-byte one at the limit is not split and the detail
  // may be slightly shorter than 2000 bytes.
  return core::error_with_detail(
      core::app_error_new(code, std::move(message)),
      fmt::format("HTTP {}: {}", status,
                  core::cut_at_char_boundary(std::string(body), kErrorBodyLimit)));
}

// Every kind but a timeout becomes "network", so the caller must sort out a cancelled request
// first.
core::AppError map_cloud_send_error(const core::http::TransportError& error) {
  if (error.kind == core::http::TransportError::Kind::timeout) {
    return core::error_with_detail(
        core::app_error_new("timeout", "ElevenLabs ตอบช้าเกินไป ลองใหม่อีกครั้ง"), error.text);
  }
  return core::error_with_detail(
      core::app_error_new("network", "เชื่อมต่ออินเทอร์เน็ตไม่ได้ ตรวจการเชื่อมต่อแล้วลองใหม่"), error.text);
}

void merge_cloud_reply(CloudMergeState& state, double offset, const nlohmann::ordered_json& reply) {
  // An answer that is no object adds no words; its raw entry is kept all the same.
  auto read = core::record::read<ScribeReply>(nlohmann::json(reply));
  // A reply that cannot be read becomes an empty one, so the steps below need no case of their own
  // for it.
  const ScribeReply answer = read ? std::move(*read) : ScribeReply{};
  for (const auto& item : lenient::items(answer.words)) {
    // Without both times a word has no place on the timeline, so it is dropped; it remains in the
    // raw answer.
    if (!item.start || !item.end) {
      continue;
    }
    const double s = *item.start;
    const double e = *item.end;
    Word word;
    word.text = item.text.value_or("");
    word.type = item.type.value_or("word");
    word.speaker = item.speaker_id;
    word.start = round_ms(offset + s);
    // An end before the start is raised to the start, so no word has a negative length: offset 600
    // with 1.5 to 1.2 gives 601.5 for both. Rounding is applied to the sum, not to its parts.
    word.end = round_ms(offset + std::max(e, s));
    state.words.push_back(std::move(word));
  }
  // The first answer that names a language settles it for the whole job; later ones do not change
  // it.
  if (!state.language) {
    state.language = answer.language_code;
  }
  // Empty texts are skipped, so a silent chunk leaves no double space: "a", "" and "b" give "a b".
  if (answer.text && !answer.text->empty()) {
    state.text += (state.text.empty() ? "" : " ") + *answer.text;
  }
  // The list is made here, where `CloudRawEntry` is complete. Copies of the state share it once it
  // exists.
  if (!state.raw) {
    state.raw = std::make_shared<std::vector<CloudRawEntry>>();
  }
  state.raw->push_back({offset, reply});
}

// The state is touched only after a good, parsed answer, so a chunk that fails or is cancelled
// leaves it as it was.
core::Status transcribe_chunk_cloud(const CloudChunk& chunk,
                                    const std::optional<std::string>& language,
                                    const std::string& key, const core::JobContext& job,
                                    CloudMergeState& state) {
  // A fifth of the chunk's share is reported before the upload and the rest after the merge: base
  // 0.5 and step 0.25 give 0.55, then 0.75. The index counts from zero, so it is shown plus one.
  job.progress.report(
      "upload", chunk.base + 0.2 * chunk.step,
      fmt::format("กำลังถอดเสียงส่วนที่ {}/{} กับ ElevenLabs", chunk.index + 1, chunk.count));
  auto client = core::http::http_client(core::http::ClientProfile::upload);
  if (!client) {
    return std::unexpected(client.error());
  }
  core::http::MultipartBody body;
  body.parts.push_back({.name = "model_id", .data = std::string(kCloudModel)});
  body.parts.push_back({.name = "diarize", .data = "true"});
  body.parts.push_back({.name = "tag_audio_events", .data = "true"});
  // Word times are what `merge_cloud_reply` depends on: items without them are dropped.
  body.parts.push_back({.name = "timestamps_granularity", .data = "word"});
  body.parts.push_back({.name = "file",
                        .data = chunk.bytes,
                        .file = std::nullopt,
                        .filename = "audio.flac",
                        .content_type = "audio/flac"});
  // Without a language the field is left out, not sent empty.
  if (language) {
    body.parts.push_back({.name = "language_code", .data = *language});
  }
  core::http::ServiceRequest request;
  request.method = core::http::Method::post;
  request.url = std::string(kCloudEndpoint);
  request.headers.push_back({"xi-api-key", key});
  request.upload = std::move(body);
  // Taken from the chunk, as `body` has already been moved away.
  request.timeout = cloud_timeout(chunk.bytes.size());
  // The whole answer is kept as it came, an error's too: the status table reads all of it.
  const core::http::ReplyLimits limits{.max_body_bytes = core::http::kMaxServiceReplyBytes,
                                       .error_body_bytes = std::nullopt,
                                       .clean_utf8 = false};
  auto response = core::http::service_send(**client, std::move(request), job.cancel, limits);
  if (!response) {
    const auto& failure = response.error();
    // Checked first, since here the size limit stopped the reply and the transport kind is not the
    // cause.
    if (failure.kind == core::http::ServiceError::Kind::too_large) {
      return std::unexpected(core::error_with_detail(
          core::app_error_new("decode", kUnreadableAnswer),
          fmt::format("the answer passed {} bytes", core::http::kMaxServiceReplyBytes)));
    }
    // The flag is checked as well as the kind, because a cancel can coincide with another
    // transport error, which would otherwise be shown to the user as a network failure.
    if (failure.transport.kind == core::http::TransportError::Kind::cancelled ||
        job.cancel.is_set()) {
      return std::unexpected(core::cancelled_error());
    }
    return std::unexpected(map_cloud_send_error(failure.transport));
  }
  const int status = response->head.status;
  // Comes before parsing, as an error body need not be JSON.
  if (status < 200 || status > 299) {
    return std::unexpected(map_cloud_status(status, response->body));
  }
  // The ordered parse keeps the service's key order for the raw file.
  auto reply = core::parse_ordered_json(response->body);
  if (!reply) {
    return std::unexpected(
        core::error_with_detail(core::app_error_new("decode", kUnreadableAnswer), reply.error()));
  }
  merge_cloud_reply(state, chunk.offset, *reply);
  job.progress.report("upload", chunk.base + chunk.step);
  return {};
}

// Takes the state by value and moves the words and text out, so a caller done with it can pass it
// with `std::move`.
core::Result<Transcript> finish_cloud_job(CloudMergeState state,
                                          const std::filesystem::path& source_folder,
                                          const std::optional<std::string>& language,
                                          double duration, std::size_t chunks) {
  Transcript transcript;
  transcript.words = std::move(state.words);
  // The language the service reports wins over the requested one, which serves only when no answer
  // named any.
  transcript.language = state.language ? state.language : language;
  transcript.duration = duration;
  transcript.text = std::move(state.text);
  transcript.model = std::string(kCloudModel);
  transcript.chunks = chunks;
  std::string raw;
  try {
    // A job with no answered chunk has no list yet, so an empty one is written.
    const auto entries = core::record::write(state.raw ? *state.raw : std::vector<CloudRawEntry>{});
    // With `replace`, invalid UTF-8 becomes U+FFFD; the default handler would throw and lose the
    // job. Other exceptions become an I/O error below.
    raw = entries.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  } catch (const std::exception& failure) {
    return std::unexpected(core::app_error_io("บันทึกไฟล์", core::failure_text(failure)));
  }
  // A failed write fails the job, so a returned transcript always has its raw answers on disk.
  if (auto written = core::write_atomic(source_folder / "scribe_raw.json", raw); !written) {
    return std::unexpected(written.error());
  }
  return transcript;
}

}  // namespace zorvik::stt
