/*
 * Reads the engine's JSON and turns each segment into timed words. The raw bytes first pass
 * through decode_bytes_preserving, so that a character cut between two tokens survives JSON
 * parsing as markers; segment_tokens turns the markers back into bytes and gives each token a
 * start and an estimated end. segment_word_list joins those bytes, has segment_spans cut the text,
 * and maps each span back to the tokens that hold its first and last byte. parse_whisper_output
 * then strings the segments together, keeps times from running backwards and clips them to the
 * duration.
 */
#include "stt/whisper_output.hpp"

#include "core/json.hpp"
#include "core/utf8.hpp"
#include "stt/lenient_fields.hpp"
#include "stt/unicode_text.hpp"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace zorvik::stt {
namespace {

using nlohmann::json;

// U+F700..U+F7FF lies in the Private Use Area; byte 0xE0 becomes U+F7E0. decode_bytes_preserving
// and token_bytes must share this base, or the round trip breaks.
constexpr char32_t kByteMarkerBase = 0xF700;
// Segments of an hour-long run and their tokens, past the ten thousand items of other lists.
constexpr std::size_t kMaxWhisperItems = 1'000'000;

// Marks drawn above or below a consonant. They take no time of their own when segment_tokens
// estimates how long a token sounds.
bool is_thai_combining(char32_t cp) {
  return cp == 0x0E31 || (cp >= 0x0E34 && cp <= 0x0E3A) || (cp >= 0x0E47 && cp <= 0x0E4E);
}

// Tells a word from mere punctuation for segment_words. Thai tone marks such as U+0E48 lack the
// Alphabetic property, hence the extra test after ICU's two.
bool is_word_char(char32_t cp) {
  if (cp < 0x80) {
    return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
  }
  const auto c = static_cast<UChar32>(cp);
  return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) != 0 ||
         u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE || is_thai_combining(cp);
}

bool is_white_space(char32_t cp) {
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_WHITE_SPACE) != 0;
}

// The engine's output, as far as the words need it: offsets in milliseconds, `t_dtw` in
// hundredths of a second, the language in `result` or else in `params`.
struct WhisperOffsets {
  std::optional<double> from;
  std::optional<double> to;
  static const core::record::Table& fields();
};

struct WhisperToken {
  std::optional<std::string> text;
  std::optional<double> t_dtw;
  std::optional<WhisperOffsets> offsets;
  static const core::record::Table& fields();
};

struct WhisperSegment {
  std::optional<WhisperOffsets> offsets;
  std::optional<std::vector<WhisperToken>> tokens;
  std::optional<std::string> text;
  static const core::record::Table& fields();
};

// A `language` that is there decides, whatever it holds: the outer optional says whether the key
// is there, the inner one whether it holds a text.
struct WhisperLanguage {
  std::optional<std::optional<std::string>> language;
  static const core::record::Table& fields();
};

struct WhisperFile {
  std::optional<std::vector<WhisperSegment>> transcription;
  std::optional<WhisperLanguage> result;
  std::optional<WhisperLanguage> params;
  static const core::record::Table& fields();
};

// Fills the outer optional for whatever value the key holds, so parse_whisper_output sees the key
// as present and does not turn to `params`.
core::record::Read<std::optional<std::optional<std::string>>> given_language(const json& value) {
  return std::optional<std::optional<std::string>>(*lenient::value<std::string>(value));
}

const core::record::Table& WhisperOffsets::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::optional<&WhisperOffsets::from, &lenient::value<double>>("from"),
      record::optional<&WhisperOffsets::to, &lenient::value<double>>("to"),
  };
  static constexpr record::Table kTable{"WhisperOffsets", kFields};
  return kTable;
}

const core::record::Table& WhisperToken::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::optional<&WhisperToken::text, &lenient::value<std::string>>("text"),
      record::optional<&WhisperToken::t_dtw, &lenient::value<double>>("t_dtw"),
      record::optional<&WhisperToken::offsets, &lenient::value<WhisperOffsets>>("offsets"),
  };
  static constexpr record::Table kTable{"WhisperToken", kFields};
  return kTable;
}

const core::record::Table& WhisperSegment::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::optional<&WhisperSegment::offsets, &lenient::value<WhisperOffsets>>("offsets"),
      record::optional<&WhisperSegment::tokens, &lenient::list<WhisperToken>>("tokens").up_to(
          kMaxWhisperItems),
      record::optional<&WhisperSegment::text, &lenient::value<std::string>>("text"),
  };
  static constexpr record::Table kTable{"WhisperSegment", kFields};
  return kTable;
}

const core::record::Table& WhisperLanguage::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::defaulted<&WhisperLanguage::language, &given_language>("language"),
  };
  static constexpr record::Table kTable{"WhisperLanguage", kFields};
  return kTable;
}

const core::record::Table& WhisperFile::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::optional<&WhisperFile::transcription, &lenient::list<WhisperSegment>>("transcription")
          .up_to(kMaxWhisperItems),
      record::optional<&WhisperFile::result, &lenient::value<WhisperLanguage>>("result"),
      record::optional<&WhisperFile::params, &lenient::value<WhisperLanguage>>("params"),
  };
  static constexpr record::Table kTable{"WhisperFile", kFields};
  return kTable;
}

// Times are in seconds. The bytes may begin or end inside a character, so they are not valid UTF-8
// on their own.
struct TimedToken {
  std::string bytes;
  double start = 0;
  double end = 0;
};

// One code point at `i` of valid UTF-8 text, advancing `i`.
char32_t next_cp(std::string_view text, std::size_t& i) {
  // `i` must be below text.size() on entry. It moves by at least one byte, so callers looping to
  // the end of the text finish.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  auto index = static_cast<std::int32_t>(i);
  UChar32 cp = 0;
  U8_NEXT(bytes, index, static_cast<std::int32_t>(text.size()), cp);
  i = static_cast<std::size_t>(index);
  return cp < 0 ? U'\uFFFD' : static_cast<char32_t>(cp);
}

// Works in passes: collect the tokens with their starts, make the starts non-decreasing, then
// estimate the ends. The order matters because each end is limited by the next token's final
// start.
std::vector<TimedToken> segment_tokens(const WhisperSegment& segment) {
  const WhisperOffsets offsets = segment.offsets.value_or(WhisperOffsets{});
  const double from = offsets.from.value_or(0) / 1000.0;
  const double to = offsets.to.value_or(0) / 1000.0;
  std::vector<TimedToken> tokens;
  for (const auto& token : lenient::items(segment.tokens)) {
    if (!token.text || token.text->empty()) {
      continue;
    }
    const std::string& raw = *token.text;
    const std::string trimmed = core::trim_unicode(raw);
    // Engine markers such as `[_BEG_]` hold no speech and are dropped. A sound label such as
    // `[music]` has no underscore after the bracket, so it stays and later becomes an audio_event.
    if (trimmed.size() >= 2 && trimmed.starts_with("[_") && trimmed.ends_with("]")) {
      continue;
    }
    // The start comes from the first source that has one: a non-negative `t_dtw` (153 gives 1.53
    // s), the token's own offset (1530 gives 1.53 s), or the segment's start.
    double t = from;
    if (token.t_dtw && *token.t_dtw >= 0) {
      t = *token.t_dtw / 100.0;
    } else if (token.offsets && token.offsets->from) {
      t = *token.offsets->from / 1000.0;
    }
    tokens.push_back({token_bytes(raw), t, t});
  }
  if (!tokens.empty()) {
    // Each start is raised to at least the one before it: 1.0, 0.8, 1.4 become 1.0, 1.0, 1.4.
    double previous = 0;
    for (auto& token : tokens) {
      token.start = std::max({0.0, token.start, previous});
      previous = token.start;
    }
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      auto& token = tokens[i];
      const double s = token.start;
      // Counts code points without the Thai marks: a consonant with a vowel sign and a tone mark
      // above it is three code points but counts as one.
      std::size_t n = 0;
      for (const char32_t cp : utf8_code_points(token.bytes)) {
        n += is_thai_combining(cp) ? 0 : 1;
      }
      // Estimated length in seconds: 0.18 plus 0.09 for each counted character, held within
      // 0.25..1.2. Five characters give 0.63; twelve give 1.26, cut to 1.2. A token of marks alone
      // counts as one character.
      const double d =
          std::clamp(0.18 + 0.09 * static_cast<double>(std::max<std::size_t>(n, 1)), 0.25, 1.2);
      // A token ends no later than the next one starts, so tokens never overlap. With a start of
      // 2.0, five characters and a next start of 2.4, the end is 2.4 and not 2.63. The last token
      // may run to the segment's end, or to 0.05 s past its own start when that is later.
      const double limit = i + 1 < tokens.size() ? tokens[i + 1].start : std::max(to, s + 0.05);
      token.end = std::max(s, std::min(limit, s + d));
    }
    return tokens;
  }
  // Reached only when no token was kept. The whole text then acts as one token over the segment's
  // time, and its words share that time in proportion to their bytes. Blank text gives an empty
  // list, and the segment yields no words.
  if (segment.text && !core::is_blank(*segment.text)) {
    tokens.push_back({token_bytes(*segment.text), from, std::max(to, from)});
  }
  return tokens;
}

// These strings end up in Word::type, where fit_spacing_words and the trimming loops compare
// against "spacing", so a renamed type must change there too.
const char* kind_name(SpanKind kind) {
  switch (kind) {
    case SpanKind::spacing:
      return "spacing";
    case SpanKind::audio_event:
      return "audio_event";
    case SpanKind::word:
      break;
  }
  return "word";
}

// The words of one segment, timed from its tokens.
std::vector<Word> segment_word_list(const std::vector<TimedToken>& tokens) {
  // Joining the bytes makes characters split between tokens whole again. Tokens of 3 and 2 bytes
  // give token_begin {0, 3} and token_of {0, 0, 0, 1, 1}.
  std::string raw;
  std::vector<std::size_t> token_begin;
  std::vector<std::size_t> token_of;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    token_begin.push_back(raw.size());
    raw += tokens[i].bytes;
    token_of.insert(token_of.end(), tokens[i].bytes.size(), i);
  }
  // The decoded text keeps valid sequences only; each of its bytes remembers its raw offset.
  std::string text;
  // Dropped ill-formed bytes shift every later offset, so offsets in `text` cannot index token_of
  // directly. Raw bytes `a`, 0xFF, `b` give the text "ab" and raw_of {0, 2}.
  std::vector<std::size_t> raw_of;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(raw.data());
  const auto length = static_cast<std::int32_t>(raw.size());
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t begin = i;
    UChar32 cp = 0;
    U8_NEXT(bytes, i, length, cp);
    if (cp < 0) {
      continue;
    }
    for (std::int32_t k = begin; k < i; ++k) {
      text.push_back(raw[static_cast<std::size_t>(k)]);
      raw_of.push_back(static_cast<std::size_t>(k));
    }
  }
  std::vector<Word> words;
  for (const auto& span : segment_spans(text)) {
    // An empty span has no last byte, and the lookup of span.end - 1 below needs one.
    if (span.end <= span.start) {
      continue;
    }
    const std::size_t a = raw_of[span.start];
    // Looks up the last byte itself, not the end offset, which may belong to the next token or lie
    // past the text.
    const std::size_t z = raw_of[span.end - 1];
    const auto& first = tokens[token_of[a]];
    const auto& last = tokens[token_of[z]];
    const auto first_length = std::max<std::size_t>(first.bytes.size(), 1);
    const auto last_length = std::max<std::size_t>(last.bytes.size(), 1);
    // Interpolates by bytes inside the token: in a 6-byte token from 1.0 to 1.6 s, a word that
    // begins at byte 3 starts at 1.0 + 0.6 * 3 / 6 = 1.3 s.
    const double start = first.start + (first.end - first.start) *
                                           static_cast<double>(a - token_begin[token_of[a]]) /
                                           static_cast<double>(first_length);
    // The + 1 counts the last byte as spoken, so a word that finishes with its token gets the
    // token's full end.
    const double end = last.start + (last.end - last.start) *
                                        static_cast<double>(z - token_begin[token_of[z]] + 1) /
                                        static_cast<double>(last_length);
    Word word;
    word.text = text.substr(span.start, span.end - span.start);
    word.start = round_ms(start);
    word.end = round_ms(std::max(start, end));
    word.type = kind_name(span.kind);
    words.push_back(std::move(word));
  }
  fit_spacing_words(words);
  // Spacing at the segment's edges goes, because parse_whisper_output puts its own single space
  // between segments and the two would add up.
  while (!words.empty() && words.front().type == "spacing") {
    words.erase(words.begin());
  }
  while (!words.empty() && words.back().type == "spacing") {
    words.pop_back();
  }
  return words;
}

// Owns one word breaker. The pointer is empty when ICU cannot create it, and segment_words then
// keeps each run as one word.
struct BreakIteratorHolder {
  std::unique_ptr<icu::BreakIterator> iterator;
  BreakIteratorHolder() {
    UErrorCode status = U_ZERO_ERROR;
    iterator.reset(icu::BreakIterator::createWordInstance(icu::Locale("th"), status));
    if (U_FAILURE(status)) {
      iterator.reset();
    }
  }
};

}  // namespace

// Goes front to back. Between a word ending at 1.2 and one starting at 1.5 the spacing becomes
// 1.2..1.5; if the next starts at 1.1, it shrinks to 1.2..1.2. A spacing word at either end of the
// list keeps its own outer time.
void fit_spacing_words(std::vector<Word>& words) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i].type != "spacing") {
      continue;
    }
    if (i > 0) {
      words[i].start = words[i - 1].end;
    }
    if (i + 1 < words.size()) {
      words[i].end = std::max(words[i + 1].start, words[i].start);
    }
  }
}

// Must run before the JSON is parsed, as JSON text has to be valid UTF-8. A character E0 B8 81
// split after its second byte becomes U+F7E0 U+F7B8 in one token and U+F781 in the next.
std::string decode_bytes_preserving(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto length = static_cast<std::int32_t>(bytes.size());
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t begin = i;
    UChar32 cp = 0;
    U8_NEXT(data, i, length, cp);
    if (cp >= 0) {
      out.append(
          bytes.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(i - begin)));
    } else {
      // One failed read can cover several bytes, as with E0 B8 before a closing quote, and each
      // needs its own marker to be restored later.
      for (std::int32_t k = begin; k < i; ++k) {
        append_utf8(out, kByteMarkerBase + data[k]);
      }
    }
  }
  return out;
}

// The result may be ill-formed by itself: U+F7E0 U+F7B8 gives the bytes E0 B8, which become a
// character only when segment_word_list appends the next token's 81.
std::string token_bytes(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t begin = i;
    const char32_t cp = next_cp(text, i);
    if (cp >= kByteMarkerBase && cp <= kByteMarkerBase + 0xFF) {
      out.push_back(static_cast<char>(cp - kByteMarkerBase));
    } else {
      out.append(text.substr(begin, i - begin));
    }
  }
  return out;
}

// ICU reads the run as UTF-8, so its breaks are byte offsets into the run; run_start is added to
// make them offsets into `text`.
void segment_words(std::string_view text, std::size_t run_start, std::size_t run_end,
                   std::vector<WordSpan>& spans) {
  if (run_end <= run_start) {
    return;
  }
  // A break iterator holds its text and position, so threads cannot share one. Each thread creates
  // its own once and reuses it.
  thread_local BreakIteratorHolder holder;
  std::vector<std::size_t> breaks;
  const std::string_view run = text.substr(run_start, run_end - run_start);
  if (holder.iterator) {
    UErrorCode status = U_ZERO_ERROR;
    UText* utext =
        utext_openUTF8(nullptr, run.data(), static_cast<std::int64_t>(run.size()), &status);
    if (U_SUCCESS(status)) {
      holder.iterator->setText(utext, status);
      if (U_SUCCESS(status)) {
        for (std::int32_t at = holder.iterator->first(); at != icu::BreakIterator::DONE;
             at = holder.iterator->next()) {
          breaks.push_back(static_cast<std::size_t>(at));
        }
      }
      // The iterator keeps a clone of the text; point it away before the text goes.
      holder.iterator->setText(icu::UnicodeString());
      utext_close(utext);
    }
  }
  // A piece needs two breaks. With fewer, as when ICU failed, the whole run is taken as one piece.
  if (breaks.size() < 2) {
    breaks = {0, run.size()};
  }
  for (std::size_t b = 0; b + 1 < breaks.size(); ++b) {
    const std::size_t start = run_start + breaks[b];
    const std::size_t end = run_start + breaks[b + 1];
    bool has_word_char = false;
    for (std::size_t i = start; i < end && !has_word_char;) {
      has_word_char = is_word_char(next_cp(text, i));
    }
    // Punctuation joins the word it touches: "hello," breaks into "hello" and "," but gives the
    // single span 0..6. With no word directly before it, as with an opening quote, it becomes a
    // word span of its own.
    if (!has_word_char && !spans.empty() && spans.back().kind == SpanKind::word &&
        spans.back().end == start) {
      spans.back().end = end;
    } else {
      spans.push_back({start, end, SpanKind::word});
    }
  }
}

// `run` marks where text not yet handed out begins. White space or a closed bracket first sends
// text[run, at) to segment_words, which keeps the spans in text order. "hi (laugh) yo" gives word
// 0..2, spacing 2..3, audio_event 3..10, spacing 10..11 and word 11..13.
std::vector<WordSpan> segment_spans(std::string_view text) {
  std::vector<WordSpan> spans;
  std::size_t run = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t at = i;
    const char32_t cp = next_cp(text, i);
    if (is_white_space(cp)) {
      segment_words(text, run, at, spans);
      std::size_t end = i;
      // Neighbouring white space becomes one span. `next` is a trial index, so `end` stays put
      // when the character read is not white space.
      while (end < text.size()) {
        std::size_t next = end;
        if (!is_white_space(next_cp(text, next))) {
          break;
        }
        end = next;
      }
      spans.push_back({at, end, SpanKind::spacing});
      i = end;
      run = end;
      continue;
    }
    if (cp == U'(' || cp == U'[') {
      const char closer = cp == U'(' ? ')' : ']';
      // The first matching closer ends the label. Without one, the bracket stays in the current
      // run as ordinary text.
      const auto close = text.find(closer, i);
      if (close != std::string_view::npos) {
        segment_words(text, run, at, spans);
        spans.push_back({at, close + 1, SpanKind::audio_event});
        i = close + 1;
        run = i;
      }
    }
  }
  segment_words(text, run, text.size(), spans);
  return spans;
}

// Bytes that do not parse are the only error; JSON without usable words gives an empty word list
// and text.
core::Result<WhisperParse> parse_whisper_output(std::string_view bytes, double duration) {
  auto parsed = core::parse_json(decode_bytes_preserving(bytes));
  if (!parsed) {
    return std::unexpected(core::error_with_detail(
        core::app_error_new("decode", "อ่านผลถอดเสียงจาก Whisper ไม่ได้ ลองใหม่อีกครั้ง"), parsed.error()));
  }
  // An output that is no object holds no words.
  auto read = core::record::read<WhisperFile>(*parsed);
  const WhisperFile file = read ? std::move(*read) : WhisperFile{};
  WhisperParse out;
  std::vector<std::string> texts;
  for (const auto& segment : lenient::items(file.transcription)) {
    auto words = segment_word_list(segment_tokens(segment));
    // Skipped before the joining space is added, so an empty segment leaves no doubled space in
    // the words or the text.
    if (words.empty()) {
      continue;
    }
    std::string segment_text;
    for (const auto& word : words) {
      segment_text += word.text;
    }
    texts.push_back(std::move(segment_text));
    // The space between segments fills the pause: a last end of 3.2 and a next start of 3.5 give
    // 3.2..3.5. If the next segment starts at 3.0, the space has no length and stays at 3.2.
    if (!out.words.empty()) {
      const double last_end = out.words.back().end;
      out.words.push_back({.text = " ",
                           .start = last_end,
                           .end = std::max(last_end, words.front().start),
                           .type = "spacing",
                           .speaker = std::nullopt});
    }
    // Segments may overlap in time. The end of the joining space is the floor for every word of
    // this segment, so none starts before the previous segment ended.
    const double earliest = out.words.empty() ? 0.0 : out.words.back().end;
    for (auto& word : words) {
      word.start = std::max(word.start, earliest);
      word.end = std::max(word.end, word.start);
      out.words.push_back(std::move(word));
    }
  }
  std::optional<std::string> language;
  // A `language` key in `result` settles the matter even when it holds no text; `params` is asked
  // only when the key is absent. An empty text or "auto" leaves the language unset.
  if (file.result && file.result->language) {
    language = *file.result->language;
  } else if (file.params && file.params->language) {
    language = *file.params->language;
  }
  if (language && !language->empty() && *language != "auto") {
    out.language = std::move(language);
  }
  // A duration of 0 or less turns clipping off. With 10 s, a word at 9.8..10.4 becomes 9.8..10,
  // and one wholly past the end shrinks to 10..10.
  if (duration > 0) {
    for (auto& word : out.words) {
      word.start = std::min(word.start, duration);
      word.end = std::min(word.end, duration);
    }
  }
  // This space matches the spacing word added between segments, so `text` equals the word texts in
  // a row. Change both together.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    out.text += (i == 0 ? "" : " ") + texts[i];
  }
  return out;
}

}  // namespace zorvik::stt
