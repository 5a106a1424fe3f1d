// The engine's full JSON output (`-ojf`) turned into transcript words: token bytes put back
// together (a token may end inside a multi-byte character), token ends estimated, the text split
// into words by ICU's dictionary word breaker (Thai, Lao, Khmer, Burmese, Chinese, Japanese),
// white space marked `spacing`, bracketed sound labels `audio_event`, and each word timed from
// the tokens that hold its bytes.
#pragma once

#include "core/app_error.hpp"
#include "stt/transcript.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::stt {

struct WhisperParse {
  std::vector<Word> words;
  std::string text;
  std::optional<std::string> language;
};

// `decode` "อ่านผลถอดเสียงจาก Whisper ไม่ได้ ลองใหม่อีกครั้ง" when the bytes are not JSON.
core::Result<WhisperParse> parse_whisper_output(std::string_view bytes, double duration);

// Spacing words fill the gap between their neighbours: each starts where the word before it ends
// and ends where the word after it starts (never before its own start).
void fit_spacing_words(std::vector<Word>& words);

// Every byte of an invalid UTF-8 sequence becomes U+F700 + byte; valid text is kept.
std::string decode_bytes_preserving(std::string_view bytes);

// The reverse for one token: U+F700..U+F7FF become single bytes, other characters their UTF-8.
std::string token_bytes(std::string_view text);

enum class SpanKind { word = 0, spacing = 1, audio_event = 2 };

struct WordSpan {
  std::size_t start = 0;  // byte range of the segment text
  std::size_t end = 0;
  SpanKind kind = SpanKind::word;

  bool operator==(const WordSpan&) const = default;
};

// Appends the word spans of text[run_start, run_end) (no white space, no bracketed label).
void segment_words(std::string_view text, std::size_t run_start, std::size_t run_end,
                   std::vector<WordSpan>& spans);

// All spans of a segment text: runs, white space and bracketed labels.
std::vector<WordSpan> segment_spans(std::string_view text);

}  // namespace zorvik::stt
