/*
 * Judges, names and links licences from the codes a catalogue gives, and tidies its ids and texts.
 * Codes are trimmed and compared without regard to ASCII case throughout, so differently written
 * forms of one code give the same answers. The label and link functions do not check that a code
 * is accepted; that is `license_is_allowed`'s part.
 */
#include "catalogue/licence.hpp"

#include "catalogue/stock_text.hpp"
#include "core/app_error.hpp"
#include "core/ascii_text.hpp"
#include "core/utf8.hpp"

#include <array>

namespace zorvik::catalogue {
namespace {

constexpr std::string_view kCreativeCommonsRoot = "https://creativecommons.org/";
constexpr std::array<std::string_view, 4> kAcceptedLicences = {"cc0", "pdm", "by", "by-sa"};

bool is_control(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

bool license_is_allowed(std::string_view code) {
  const std::string folded = core::ascii_lower(core::trim_unicode(code));
  for (const auto accepted : kAcceptedLicences) {
    // The whole code must match, so "by-nc" is refused although it starts with "by".
    if (folded == accepted) {
      return true;
    }
  }
  return false;
}

bool license_is_share_alike(std::string_view code) {
  const std::string trimmed = core::trim_unicode(code);
  return trimmed.size() == 5 && core::ascii_equal_nocase(trimmed, "by-sa");
}

std::string license_label(std::string_view code, std::string_view version) {
  const std::string folded = core::ascii_lower(core::trim_unicode(code));
  const std::string trimmed_version = core::trim_unicode(version);
  std::string label;
  if (folded == "cc0") {
    label = "CC0";
  } else if (folded == "pdm") {
    label = "Public Domain Mark";
  } else {
    label = "CC " + ascii_upper(folded);
  }
  if (!trimmed_version.empty()) {
    label += ' ';
    label += trimmed_version;
  }
  return label;
}

std::string license_url(std::string_view code, std::string_view version, std::string_view given) {
  std::string link = core::trim_unicode(given);
  // The root's final slash is part of the test, so a longer host name that merely begins alike
  // does not match. A link over plain http is rebuilt too: "BY-SA" with no version ends in
  // "licenses/by-sa/4.0/".
  if (link.starts_with(kCreativeCommonsRoot)) {
    return link;
  }
  std::string trimmed_version = core::trim_unicode(version);
  if (trimmed_version.empty()) {
    trimmed_version = "4.0";
  }
  const std::string folded = core::ascii_lower(core::trim_unicode(code));
  std::string url(kCreativeCommonsRoot);
  if (folded == "cc0") {
    url += "publicdomain/zero/1.0/";
  } else if (folded == "pdm") {
    url += "publicdomain/mark/1.0/";
  } else {
    url += "licenses/" + folded + "/" + trimmed_version + "/";
  }
  return url;
}

bool is_uuid(std::string_view text) {
  if (text.size() != 36) {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    // Hyphens are required at the four places and refused elsewhere, since they are not
    // hexadecimal digits.
    if (hyphen_place ? text[i] != '-' : !is_hex_digit(text[i])) {
      return false;
    }
  }
  return true;
}

// Copies the original bytes of each kept character, so the cut never splits one. Dropped controls
// do not count towards the limit: "a", U+0007, "bc" with a limit of 2 gives "ab". The result is
// not trimmed again, so "ab cd" cut to 3 keeps its last space.
std::string clean_field(std::string_view text, std::size_t max_chars) {
  const std::string trimmed = core::trim_unicode(text);
  std::string out;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < trimmed.size() && kept < max_chars;) {
    const std::size_t start = i;
    const char32_t cp = core::next_code_point(trimmed, i);
    if (i > trimmed.size()) {
      break;  // a sequence cut short: JSON texts never hold one
    }
    if (is_control(cp)) {
      continue;
    }
    out.append(trimmed, start, i - start);
    ++kept;
  }
  return out;
}

std::string clean_field(const std::optional<std::string>& text, std::size_t max_chars) {
  // The explicit view selects the other overload; a bare string would convert to either parameter
  // type.
  return text ? clean_field(std::string_view(*text), max_chars) : std::string();
}

}  // namespace zorvik::catalogue
