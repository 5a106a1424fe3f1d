/*
 * Speaks a line through the Rorov relay, chunk by chunk, and returns one MP3 with the total
 * charge. relay_speak first settles what it can without sending audio requests: endpoints, voice,
 * model, text and sign-in. relay_text_chunks then supplies the pieces, relay_chunk_budget prices
 * each one, and send_relayed exchanges them in order, since the audio is joined in the order it
 * arrives. A failed or cancelled chunk fails the whole line, so a caller gets all of the speech or
 * an error.
 */
#include "voice/relay_speech.hpp"

#include "aicore/rorov_endpoints.hpp"
#include "core/app_error.hpp"
#include "core/ascii_text.hpp"
#include "core/record.hpp"
#include "core/utf8.hpp"
#include "rorov/relayed_request.hpp"
#include "voice/speech_audio.hpp"
#include "voice/voice_texts.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zorvik::voice {

namespace {

namespace record = core::record;
using Type = aicore::AiErrorKind::Type;

constexpr std::size_t kEarliestCut = kRelayChunkChars / 4;  // 625
constexpr std::uint64_t kMinRelayBudgetMc = 5'000;

struct RelaySpeechBody {
  std::string_view text;
  std::string_view voice_id;
  std::string_view model;
  std::string_view format;

  static const core::record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::written<&RelaySpeechBody::text>("text"),
        record::written<&RelaySpeechBody::voice_id>("voiceId"),
        record::written<&RelaySpeechBody::model>("model"),
        record::written<&RelaySpeechBody::format>("format"),
    };
    static constexpr record::Table kTable{"RelaySpeechBody", kFields};
    return kTable;
  }
};

// Besides the ASCII marks and the line break it takes the Thai paiyannoi and the ideographic full
// stop. What follows a mark is not looked at, so the point in "3.5" counts as well.
bool is_sentence_end(char32_t cp) {
  return cp == U'\n' || cp == U'!' || cp == U'.' || cp == U'?' || cp == U'\u0E2F' ||
         cp == U'\u3002';
}

// The code points of valid UTF-8 text with the byte where each starts (and the end at the back).
struct CodePoints {
  // `starts` has one entry more than `points`, so characters from a to b lie in the bytes from
  // starts[a] to starts[b], even when b is the end of the text.
  std::vector<char32_t> points;
  std::vector<std::size_t> starts;
};

// next_code_point moves `at` past the character it reads. For "a" followed by a three-byte Thai
// letter the points are two and the starts 0, 1 and 4.
CodePoints code_points(std::string_view text) {
  CodePoints out;
  std::size_t at = 0;
  while (at < text.size()) {
    out.starts.push_back(at);
    out.points.push_back(core::next_code_point(text, at));
  }
  out.starts.push_back(text.size());
  return out;
}

// Characters in the next chunk when more than one window remains: just past the last mark of the
// window that stands at 625 or later; a window without one tries white space; else a hard cut.
std::size_t chunk_length(const CodePoints& text, std::size_t from) {
  for (const auto marks : {&is_sentence_end, &core::is_unicode_space}) {
    std::optional<std::size_t> last;
    for (std::size_t i = 0; i < kRelayChunkChars; ++i) {
      if (marks(text.points[from + i])) {
        last = i;
      }
    }
    if (last) {
      return *last >= kEarliestCut ? *last + 1 : kRelayChunkChars;
    }
  }
  return kRelayChunkChars;
}

// Adds the remainder's unit after dividing, so there is no sum before the division that could
// overflow: 7 by 2 gives 3 + 1. The denominator must not be zero.
std::uint64_t ceil_div(std::uint64_t numerator, std::uint64_t denominator) {
  return numerator / denominator + (numerator % denominator != 0 ? 1 : 0);
}

aicore::AiError relay_kind_error(aicore::AiErrorKind kind) {
  return aicore::ai_error(std::move(kind), kRorovName);
}

}  // namespace

aicore::AiResult<std::string> relay_voice_model(const std::optional<std::string>& model) {
  const std::string trimmed = model ? core::trim_unicode(*model) : std::string();
  if (trimmed.empty() || trimmed == "eleven_v3") {
    return std::string(kDefaultElevenLabsModel);
  }
  if (trimmed == "eleven_v4_turbo" || trimmed == "eleven_v4") {
    return trimmed;
  }
  return std::unexpected(invalid_request_error(texts::kRelayBadModel));
}

bool is_relay_voice_id(std::string_view id) {
  if (id.size() < 8 || id.size() > 40) {
    return false;
  }
  // Plain ranges keep the test to ASCII; isalnum would depend on the locale.
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

std::vector<std::string> relay_text_chunks(std::string_view text) {
  // Replacing broken bytes here is what gives code_points the valid UTF-8 it needs. Chunks are cut
  // from this copy, not from `text`, because the offsets belong to it.
  const std::string valid = core::utf8_lossy(core::trim_unicode(text));
  const CodePoints points = code_points(valid);
  const std::size_t total = points.points.size();
  std::vector<std::string> chunks;
  const auto add = [&](std::size_t from, std::size_t to) {
    std::string chunk = core::trim_unicode(std::string_view(valid).substr(
        points.starts[from], points.starts[to] - points.starts[from]));
    if (!chunk.empty()) {
      chunks.push_back(std::move(chunk));
    }
  };
  std::size_t from = 0;
  // A rest of exactly 2500 characters stays whole. Since a chunk is at most 2500 and more than
  // that remains, `total - from` cannot fall below zero: 6000 characters without any mark give
  // 2500, 2500 and 1000.
  while (total - from > kRelayChunkChars) {
    const std::size_t length = chunk_length(points, from);
    add(from, from + length);
    // Moves by the length before trimming, so white space trimmed off a chunk is not carried into
    // the next.
    from += length;
  }
  add(from, total);
  return chunks;
}

// 1000 characters of "eleven_v4_turbo" give an estimate of 490,000 and a budget of 612,500. For
// "eleven_v4" they give 980,000, and the budget of 1,225,000 is held at 1,000,000. Eight turbo
// characters come to 3,920 and 4,900, which the floor lifts to a budget of 5,000. The estimate
// itself has no floor.
ChunkBudget relay_chunk_budget(std::size_t characters, std::string_view model) {
  const std::uint64_t rate = model == "eleven_v4" ? 980'000 : 490'000;
  const std::uint64_t estimate =
      std::min(ceil_div(static_cast<std::uint64_t>(characters) * rate, 1000), kMaxRelayChunkMc);
  const std::uint64_t budget =
      std::clamp(ceil_div(estimate * 5, 4), kMinRelayBudgetMc, kMaxRelayChunkMc);
  return {estimate, budget};
}

aicore::AiResult<SpokenAudio> relay_speak(rorov::RorovSession& session,
                                          const LineSettings& settings,
                                          const core::CancelFlag& cancel) {
  const auto endpoints = aicore::rorov_endpoints_for_app();
  if (!endpoints) {
    return std::unexpected(endpoints.error());
  }
  if (!is_relay_voice_id(settings.voice_id)) {
    return std::unexpected(invalid_request_error(texts::kRelayBadVoice));
  }
  const auto model = relay_voice_model(settings.model);
  if (!model) {
    return std::unexpected(model.error());
  }
  const std::vector<std::string> chunks = relay_text_chunks(settings.text);
  // Text of white space alone leaves no chunk, and is refused before sign-in is looked at.
  if (chunks.empty()) {
    return std::unexpected(invalid_request_error(texts::kBlankText));
  }
  if (aicore::rorov_endpoints_are_builtin(*endpoints)) {
    return std::unexpected(relay_kind_error(aicore::AiErrorKind::of(Type::rorov_not_connected)));
  }
  if (!rorov::relay_signed_in(session, endpoints->account_api)) {
    return std::unexpected(
        aicore::AiError{texts::kRelaySignedOutCode, std::string(texts::kRelaySignedOut)});
  }

  // Each chunk is checked on its own: MP3 after a chunk that is not would still pass.
  const rorov::RelayAccept mp3_only =
      [](const rorov::RelayedReply& reply) -> std::optional<aicore::AiError> {
    // A reply labelled as JSON is refused even if its bytes would pass as MP3; a reply without a
    // content type is judged by its bytes alone.
    if (!is_mp3_audio(reply.body) ||
        (reply.content_type &&
         core::ascii_lower(*reply.content_type).find("json") != std::string::npos)) {
      return relay_kind_error(aicore::AiErrorKind::of(Type::decode));
    }
    return std::nullopt;
  };
  std::string audio;
  std::uint64_t charged_mc = 0;
  for (const auto& chunk : chunks) {
    if (cancel.is_set()) {
      return std::unexpected(relay_kind_error(aicore::AiErrorKind::of(Type::cancelled)));
    }
    // Priced by characters, not bytes: Thai letters take three bytes each in UTF-8. The resolved
    // model is used, so a line that named "eleven_v3" is priced as "eleven_v4_turbo".
    const ChunkBudget budget = relay_chunk_budget(core::utf8_length(chunk), *model);
    rorov::RelayedRequest relayed{
        .kind = "tts",
        .model = *model,
        .estimate_mc = budget.estimate_mc,
        .budget_mc = budget.budget_mc,
        .max_budget_mc = kMaxRelayChunkMc,
        .request = {},
        .body = record::write(RelaySpeechBody{chunk, settings.voice_id, *model, "mp3_44100_128"})
                    .dump()};
    relayed.request.method = core::http::Method::post;
    relayed.request.url = endpoints->relay + "/v1/pellacor/tts";
    relayed.request.timeout = std::chrono::seconds(120);
    relayed.request.headers.push_back({"content-type", "application/json"});
    relayed.request.headers.push_back({"accept", "audio/mpeg"});
    auto reply = rorov::send_relayed(session, *endpoints, std::move(relayed), mp3_only, cancel);
    if (!reply) {
      return std::unexpected(std::move(reply.error()));
    }
    charged_mc += reply->charged_mc;
    audio.append(reply->body);
  }
  rorov::relay_spent(session);
  // Run on the joined audio, so the duration covers all chunks.
  auto spoken = mp3_speech(std::move(audio));
  if (!spoken) {
    return std::unexpected(relay_kind_error(aicore::AiErrorKind::of(Type::decode)));
  }
  // mp3_speech sets no charge, so the sum is filled in after it.
  spoken->charged_mc = charged_mc;
  return std::move(*spoken);
}

}  // namespace zorvik::voice
