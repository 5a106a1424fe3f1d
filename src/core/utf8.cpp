#include "core/utf8.hpp"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <climits>

namespace zorvik::core {
namespace {

// The start of the code point holding byte `at`.
std::size_t code_point_floor(std::string_view text, std::size_t at) {
  while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
    --at;
  }
  return at;
}

// ICU's extended grapheme cluster breaks over `text` (its indices are byte offsets), or none.
class GraphemeBreaks {
 public:
  explicit GraphemeBreaks(std::string_view text) {
    if (text.size() >= static_cast<std::size_t>(INT32_MAX)) {
      return;
    }
    UErrorCode status = U_ZERO_ERROR;
    utext_ = utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status);
    breaks_ = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    if (U_SUCCESS(status)) {
      ubrk_setUText(breaks_, utext_, &status);
    }
    ok_ = U_SUCCESS(status);
  }
  ~GraphemeBreaks() {
    if (breaks_ != nullptr) {
      ubrk_close(breaks_);
    }
    if (utext_ != nullptr) {
      utext_close(utext_);
    }
  }
  GraphemeBreaks(const GraphemeBreaks&) = delete;
  GraphemeBreaks& operator=(const GraphemeBreaks&) = delete;

  bool ok() const { return ok_; }
  bool is_break(std::size_t at) const { return ubrk_isBoundary(breaks_, static_cast<int32_t>(at)); }
  // -1 (UBRK_DONE) when there is none.
  int32_t before(std::size_t at) const { return ubrk_preceding(breaks_, static_cast<int32_t>(at)); }
  int32_t after(std::size_t at) const { return ubrk_following(breaks_, static_cast<int32_t>(at)); }

 private:
  UText* utext_ = nullptr;
  UBreakIterator* breaks_ = nullptr;
  bool ok_ = false;
};

// Length of the valid sequence at `pos`, or 0 when the bytes there do not start one. When 0,
// `bad_length` holds how many bytes form the maximal invalid prefix (at least 1).
std::size_t valid_sequence_length(std::string_view text, std::size_t pos, std::size_t& bad_length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const auto lead = byte(0);
  bad_length = 1;
  if (lead < 0x80) {
    return 1;
  }
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) {
      low = 0xA0;  // overlong below U+0800
    } else if (lead == 0xED) {
      high = 0x9F;  // U+D800..U+DFFF are surrogates, never text
    }
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) {
      low = 0x90;  // overlong below U+10000
    } else if (lead == 0xF4) {
      high = 0x8F;  // past U+10FFFF
    }
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (pos + i >= text.size()) {
      bad_length = i;
      return 0;
    }
    const auto next = byte(i);
    const unsigned char min = i == 1 ? low : 0x80;
    const unsigned char max = i == 1 ? high : 0xBF;
    if (next < min || next > max) {
      bad_length = i;
      return 0;
    }
  }
  return length;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  std::size_t pos = 0;
  std::size_t bad = 0;
  while (pos < bytes.size()) {
    const std::size_t length = valid_sequence_length(bytes, pos, bad);
    if (length == 0) {
      return false;
    }
    pos += length;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  std::size_t bad = 0;
  while (pos < bytes.size()) {
    const std::size_t length = valid_sequence_length(bytes, pos, bad);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      pos += bad;
    } else {
      out.append(bytes.substr(pos, length));
      pos += length;
    }
  }
  return out;
}

char32_t next_code_point(std::string_view text, std::size_t& i) {
  const auto byte = static_cast<unsigned char>(text[i]);
  const std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : 4;
  char32_t cp = length == 1   ? byte
                : length == 2 ? byte & 0x1F
                : length == 3 ? byte & 0x0F
                              : byte & 0x07;
  for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
    cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  }
  i += length;
  return cp;
}

std::size_t utf8_length(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++count;
    }
  }
  return count;
}

std::string utf8_truncate_with_ellipsis(std::string_view text, std::size_t limit) {
  if (utf8_length(text) <= limit) {
    return std::string(text);
  }
  if (limit == 0) {
    return {};
  }
  // Find the byte offset where code point number `limit` - 1 starts.
  std::size_t kept = 0;
  std::size_t pos = 0;
  for (; pos < text.size(); ++pos) {
    if ((static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) {
      if (kept == limit - 1) {
        break;
      }
      ++kept;
    }
  }
  // Back to the start of its cluster, unless the first cluster alone is longer than the limit.
  if (const std::size_t cluster = grapheme_floor(text, pos); cluster > 0) {
    pos = cluster;
  }
  return std::string(text.substr(0, pos)) + "\xE2\x80\xA6";
}

namespace {

enum class ClusterSide : std::uint8_t { before = 1, after };

// The cluster start at `at`, or the nearest one on `side` of it.
std::size_t grapheme_edge(std::string_view text, std::size_t at, ClusterSide side) {
  if (at >= text.size()) {
    return text.size();
  }
  at = code_point_floor(text, at);
  const GraphemeBreaks breaks(text);
  if (!breaks.ok() || breaks.is_break(at)) {
    return at;
  }
  if (side == ClusterSide::before) {
    const int32_t before = breaks.before(at);
    return before == UBRK_DONE ? 0 : static_cast<std::size_t>(before);
  }
  const int32_t after = breaks.after(at);
  return after == UBRK_DONE ? text.size() : static_cast<std::size_t>(after);
}

}  // namespace

std::size_t grapheme_floor(std::string_view text, std::size_t at) {
  return grapheme_edge(text, at, ClusterSide::before);
}

std::size_t grapheme_ceil(std::string_view text, std::size_t at) {
  return grapheme_edge(text, at, ClusterSide::after);
}

std::string cut_at_char_boundary(std::string text, std::size_t limit) {
  if (text.size() <= limit) {
    return text;
  }
  std::size_t cut = code_point_floor(text, limit);
  // Whole clusters where the text before the cut reads as characters; one cluster longer than
  // the limit is cut at its code points rather than dropped whole.
  if (is_valid_utf8(std::string_view(text).substr(0, cut))) {
    const std::size_t cluster = grapheme_floor(text, cut);
    if (cluster > 0) {
      cut = cluster;
    }
  }
  text.resize(cut);
  return text;
}

bool holds_nul(std::string_view text) {
  return text.find('\0') != std::string_view::npos;
}

void append_utf8(std::string& out, char32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
    cp = U'\uFFFD';
  }
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace zorvik::core
