#include "stt/whisper_output.hpp"

#include "core/json.hpp"
#include "core/utf8.hpp"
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

constexpr char32_t kByteMarkerBase = 0xF700;

bool is_thai_combining(char32_t cp) {
  return cp == 0x0E31 || (cp >= 0x0E34 && cp <= 0x0E3A) || (cp >= 0x0E47 && cp <= 0x0E4E);
}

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

std::optional<double> json_number_at(const json& value, const char* key1, const char* key2) {
  if (!value.is_object()) {
    return std::nullopt;
  }
  const auto outer = value.find(key1);
  if (outer == value.end() || !outer->is_object()) {
    return std::nullopt;
  }
  const auto inner = outer->find(key2);
  if (inner == outer->end() || !inner->is_number()) {
    return std::nullopt;
  }
  return inner->get<double>();
}

struct TimedToken {
  std::string bytes;
  double start = 0;
  double end = 0;
};

// One code point at `i` of valid UTF-8 text, advancing `i`.
char32_t next_cp(std::string_view text, std::size_t& i) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  auto index = static_cast<std::int32_t>(i);
  UChar32 cp = 0;
  U8_NEXT(bytes, index, static_cast<std::int32_t>(text.size()), cp);
  i = static_cast<std::size_t>(index);
  return cp < 0 ? U'\uFFFD' : static_cast<char32_t>(cp);
}

std::vector<TimedToken> segment_tokens(const json& segment) {
  const double from = json_number_at(segment, "offsets", "from").value_or(0) / 1000.0;
  const double to = json_number_at(segment, "offsets", "to").value_or(0) / 1000.0;
  std::vector<TimedToken> tokens;
  if (const auto list = segment.find("tokens"); list != segment.end() && list->is_array()) {
    for (const auto& token : *list) {
      if (!token.is_object()) {
        continue;
      }
      const auto text = token.find("text");
      if (text == token.end() || !text->is_string() ||
          text->get_ref<const std::string&>().empty()) {
        continue;
      }
      const auto& raw = text->get_ref<const std::string&>();
      const std::string trimmed = core::trim_unicode(raw);
      if (trimmed.size() >= 2 && trimmed.starts_with("[_") && trimmed.ends_with("]")) {
        continue;
      }
      double t = from;
      const auto dtw = token.find("t_dtw");
      if (dtw != token.end() && dtw->is_number() && dtw->get<double>() >= 0) {
        t = dtw->get<double>() / 100.0;
      } else if (const auto offset = json_number_at(token, "offsets", "from")) {
        t = *offset / 1000.0;
      }
      tokens.push_back({token_bytes(raw), t, t});
    }
  }
  if (!tokens.empty()) {
    double previous = 0;
    for (auto& token : tokens) {
      token.start = std::max({0.0, token.start, previous});
      previous = token.start;
    }
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      auto& token = tokens[i];
      const double s = token.start;
      std::size_t n = 0;
      for (const char32_t cp : utf8_code_points(token.bytes)) {
        n += is_thai_combining(cp) ? 0 : 1;
      }
      const double d =
          std::clamp(0.18 + 0.09 * static_cast<double>(std::max<std::size_t>(n, 1)), 0.25, 1.2);
      const double limit = i + 1 < tokens.size() ? tokens[i + 1].start : std::max(to, s + 0.05);
      token.end = std::max(s, std::min(limit, s + d));
    }
    return tokens;
  }
  if (const auto text = segment.find("text"); text != segment.end() && text->is_string()) {
    const auto& raw = text->get_ref<const std::string&>();
    if (!core::is_blank(raw)) {
      tokens.push_back({token_bytes(raw), from, std::max(to, from)});
    }
  }
  return tokens;
}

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
    if (span.end <= span.start) {
      continue;
    }
    const std::size_t a = raw_of[span.start];
    const std::size_t z = raw_of[span.end - 1];
    const auto& first = tokens[token_of[a]];
    const auto& last = tokens[token_of[z]];
    const auto first_length = std::max<std::size_t>(first.bytes.size(), 1);
    const auto last_length = std::max<std::size_t>(last.bytes.size(), 1);
    const double start = first.start + (first.end - first.start) *
                                           static_cast<double>(a - token_begin[token_of[a]]) /
                                           static_cast<double>(first_length);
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
  while (!words.empty() && words.front().type == "spacing") {
    words.erase(words.begin());
  }
  while (!words.empty() && words.back().type == "spacing") {
    words.pop_back();
  }
  return words;
}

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
      for (std::int32_t k = begin; k < i; ++k) {
        append_utf8(out, kByteMarkerBase + data[k]);
      }
    }
  }
  return out;
}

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

void segment_words(std::string_view text, std::size_t run_start, std::size_t run_end,
                   std::vector<WordSpan>& spans) {
  if (run_end <= run_start) {
    return;
  }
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
    if (!has_word_char && !spans.empty() && spans.back().kind == SpanKind::word &&
        spans.back().end == start) {
      spans.back().end = end;
    } else {
      spans.push_back({start, end, SpanKind::word});
    }
  }
}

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

core::Result<WhisperParse> parse_whisper_output(std::string_view bytes, double duration) {
  auto parsed = core::parse_json(decode_bytes_preserving(bytes));
  if (!parsed) {
    return std::unexpected(core::error_with_detail(
        core::app_error_new("decode", "อ่านผลถอดเสียงจาก Whisper ไม่ได้ ลองใหม่อีกครั้ง"), parsed.error()));
  }
  const json& root = *parsed;
  WhisperParse out;
  std::vector<std::string> texts;
  if (root.is_object()) {
    if (const auto segments = root.find("transcription");
        segments != root.end() && segments->is_array()) {
      for (const auto& segment : *segments) {
        auto words = segment_word_list(segment_tokens(segment));
        if (words.empty()) {
          continue;
        }
        std::string segment_text;
        for (const auto& word : words) {
          segment_text += word.text;
        }
        texts.push_back(std::move(segment_text));
        if (!out.words.empty()) {
          const double last_end = out.words.back().end;
          out.words.push_back({.text = " ",
                               .start = last_end,
                               .end = std::max(last_end, words.front().start),
                               .type = "spacing",
                               .speaker = std::nullopt});
        }
        const double earliest = out.words.empty() ? 0.0 : out.words.back().end;
        for (auto& word : words) {
          word.start = std::max(word.start, earliest);
          word.end = std::max(word.end, word.start);
          out.words.push_back(std::move(word));
        }
      }
    }
    const json* language = nullptr;
    if (const auto result = root.find("result");
        result != root.end() && result->is_object() && result->contains("language")) {
      language = &(*result)["language"];
    } else if (const auto params = root.find("params");
               params != root.end() && params->is_object() && params->contains("language")) {
      language = &(*params)["language"];
    }
    if (language != nullptr && language->is_string()) {
      const auto& value = language->get_ref<const std::string&>();
      if (!value.empty() && value != "auto") {
        out.language = value;
      }
    }
  }
  if (duration > 0) {
    for (auto& word : out.words) {
      word.start = std::min(word.start, duration);
      word.end = std::min(word.end, duration);
    }
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    out.text += (i == 0 ? "" : " ") + texts[i];
  }
  return out;
}

}  // namespace zorvik::stt
