// Strict UTF-8 checks for text that comes from outside (environment variables, child output,
// front-end breadcrumbs): overlong forms, surrogates and code points past U+10FFFF are invalid.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zorvik::core {

bool is_valid_utf8(std::string_view bytes);

// The text with every invalid sequence replaced by U+FFFD (one per maximal bad prefix, as the
// usual lossy decoders do); valid text comes back unchanged.
std::string utf8_lossy(std::string_view bytes);

// The code point that starts at byte `i` of valid UTF-8 text (check it with `is_valid_utf8`
// first); `i` moves past it. Only the lead byte gives the length, and no byte past the end is
// read: a sequence cut short by the end leaves `i` beyond `text.size()`.
char32_t next_code_point(std::string_view text, std::size_t& i);

// The one UTF-8 encoder: appends the code point's bytes to `out`. A surrogate or a value past
// U+10FFFF is no character and is written as U+FFFD, so the text stays valid UTF-8.
void append_utf8(std::string& out, char32_t cp);

// The number of code points of valid UTF-8 text.
std::size_t utf8_length(std::string_view text);

// Where a user-perceived character (an extended grapheme cluster, as ICU and the page's
// `Intl.Segmenter` divide text) starts, in valid UTF-8 text: at byte `at` or the nearest such
// start before it (floor) or after it (ceil, `text.size()` at the end). A cut there leaves no
// mark without its letter, no half of a flag, no joiner dangling from an emoji sequence.
// Without ICU's answer they fall back to the start of the code point.
std::size_t grapheme_floor(std::string_view text, std::size_t at);
std::size_t grapheme_ceil(std::string_view text, std::size_t at);

// Valid UTF-8 text cut to at most `limit` code points: a longer text keeps at most its first
// `limit` - 1 code points, cut between whole user-perceived characters, followed by "…". A limit
// of 0 gives empty text.
std::string utf8_truncate_with_ellipsis(std::string_view text, std::size_t limit);

// `text` cut to at most `limit` bytes, the cut moved back to the start of a character (no
// continuation byte is left at the end) and, in valid UTF-8, of a user-perceived character;
// shorter text comes back whole.
std::string cut_at_char_boundary(std::string text, std::size_t limit);

// Names from outside (paths, file names, ids) are refused when they hold U+0000, where the
// system calls would cut them; `kNulRefusal` is the reader's text for it.
inline constexpr std::string_view kNulRefusal = "the text holds a NUL character (U+0000)";
bool holds_nul(std::string_view text);

}  // namespace zorvik::core
