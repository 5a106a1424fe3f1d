/*
 * Takes personal and secret text out of a string by running it through a fixed chain of passes,
 * each reading the output of the one before. A pass copies what it does not recognise and puts a
 * fixed mark in place of the rest. scrub_secrets joins the passes and cuts the result to a cap,
 * and the JSON entry points apply it to the string values of a tree. Nothing is kept between
 * calls; the profile folder comes from the environment or the password database.
 */
#include "core/scrub_secrets.hpp"

#include "core/ascii_text.hpp"
#include "core/env.hpp"
#include "core/utf8.hpp"

#include <pwd.h>
#include <unicode/uchar.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <vector>

namespace zorvik::core {
namespace {

// A shorter profile folder is not searched for, as it could match unrelated text: /ab is skipped,
// /abc is used.
constexpr std::size_t kProfileMinChars = 4;
constexpr std::size_t kQuotationMaxChars = 24;
// Counts the prefix too, so sk- needs 13 more characters.
constexpr std::size_t kKeyPrefixMinChars = 16;
// A token without a known prefix is considered from 24 characters on.
constexpr std::size_t kPlainTokenMaxChars = 23;
constexpr std::size_t kExtensionMaxChars = 5;

// The words in this table and those below must be in lower case, since only the searched text is
// lowered before they are compared.
constexpr std::array<std::string_view, 4> kUserFolderPrefixes = {"\\users\\", "/users/", "/home/",
                                                                 "/volumes/"};
constexpr std::string_view kVolumesPrefix = "/volumes/";

// Roots are matched with their closing slash, so neither /tmp alone nor /dev/null is taken as a
// path.
constexpr std::array<std::string_view, 16> kPathRoots = {
    "/users/",        "/home/",    "/volumes/", "/private/", "/var/", "/tmp/",
    "/applications/", "/library/", "/system/",  "/usr/",     "/opt/", "/mnt/",
    "/media/",        "/etc/",     "/run/",     "/root/"};

// A path holding one of these (in lower case) is the program's own, the toolchain's or the
// system's, and tells nothing of the user: it stays. The toolchain's two are where library
// headers and the compiler's own sources sit in the locations and backtraces of a crash.
constexpr std::array<std::string_view, 13> kKeptPathMarkers = {
    "com.velquorin.",           "/usr/include/",   "/build/gcc-",     "zorvik.app/contents",
    "/applications/zorvik.app", "\\program files", "/system/library", "/usr/lib",
    "\\windows\\system32",      "\\temp\\zorvik",  "/tmp/zorvik",     "/t/zorvik",
    "/library/developer/"};

constexpr std::array<std::string_view, 10> kCredentialMarkers = {
    "bearer ",       "key=",       "token=", "apikey=", "api_key=",
    "access_token=", "signature=", "sig=",   "secret=", "password="};

constexpr std::array<std::string_view, 8> kKeyPrefixes = {"sk-",  "sk_",  "xi-", "aiza",
                                                          "ghp_", "gho_", "pk_", "rk_"};

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_ascii_alnum(char c) {
  return is_ascii_letter(c) || is_ascii_digit(c);
}
bool is_hex_digit(char c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool is_slash(char c) {
  return c == '/' || c == '\\';
}
bool one_of(char c, std::string_view set) {
  return set.find(c) != std::string_view::npos;
}
// `at` must not exceed text.size(), or the unsigned subtraction wraps round and the loop reads
// past the end.
bool starts_with_lower(std::string_view text, std::size_t at, std::string_view lower_word) {
  if (text.size() - at < lower_word.size()) {
    return false;
  }
  for (std::size_t k = 0; k < lower_word.size(); ++k) {
    if (ascii_lower(text[at + k]) != lower_word[k]) {
      return false;
    }
  }
  return true;
}

// The profile folder, in its slash and its backslash form.
std::string replace_profile_folder(std::string text, std::string_view profile) {
  // Without its trailing slashes the folder matches whether or not a slash follows it in the text.
  // A profile of "/" becomes empty and fails the length test.
  while (!profile.empty() && is_slash(profile.back())) {
    profile.remove_suffix(1);
  }
  if (utf8_length(profile) < kProfileMinChars) {
    return text;
  }
  std::string slashes(profile);
  std::string backslashes(profile);
  std::replace(slashes.begin(), slashes.end(), '\\', '/');
  std::replace(backslashes.begin(), backslashes.end(), '/', '\\');
  for (const std::string& variant : {slashes, backslashes}) {
    // The search runs on a lowered copy while the output is cut from `text` at the same offsets,
    // so lowering must keep every byte's position.
    const std::string needle = ascii_lower(variant);
    const std::string lower = ascii_lower(text);
    std::string out;
    std::size_t copied = 0;
    std::size_t from = 0;
    for (std::size_t found; (found = lower.find(needle, from)) != std::string::npos;) {
      const std::size_t end = found + needle.size();
      // The match must end at a delimiter or at the end of the text: for /home/ann, the folder in
      // /home/ann/x is replaced, while /home/anna is left by this pass.
      if (end == text.size() || one_of(text[end], "\n \"')/:\\")) {
        out.append(text, copied, found - copied);
        out += kScrubHome;
        copied = end;
      }
      from = end;
    }
    out.append(text, copied);
    text = std::move(out);
  }
  return text;
}

// User folders: the name after a user-folder prefix.
std::string replace_user_folders(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (!is_slash(text[i])) {
      out += text[i++];
      continue;
    }
    bool replaced = false;
    for (const auto prefix : kUserFolderPrefixes) {
      if (!starts_with_lower(text, i, prefix)) {
        continue;
      }
      const std::size_t segment = i + prefix.size();
      std::size_t end = segment;
      while (end < text.size() && !one_of(text[end], "\t\n\f\r \"'),/;\\]`")) {
        ++end;
      }
      // With no name behind the prefix there is nothing to hide, and the slash is copied as plain
      // text.
      if (end == segment) {
        break;
      }
      if (prefix == kVolumesPrefix) {
        // A volume keeps its prefix and loses just its name: /Volumes/Data/a becomes /Volumes/,
        // the disk mark and /a.
        out.append(text.substr(i, prefix.size()));
        out += kScrubDisk;
      } else {
        // The drive has already been copied to `out`, so it is taken back: C:\Users\Ann\x becomes
        // the home mark followed by \x.
        if (i >= 2 && text[i - 1] == ':' && is_ascii_letter(text[i - 2])) {
          out.resize(out.size() - 2);
        }
        out += kScrubHome;
      }
      i = end;
      replaced = true;
      break;
    }
    if (!replaced) {
      out += text[i++];
    }
  }
  return out;
}

bool is_letter_or_digit(char32_t c) {
  // ASCII is settled without ICU. Beyond it the numeric type is asked as well, because a character
  // such as ½ is a number but not alphabetic.
  if (c < 0x80) {
    return is_ascii_alnum(static_cast<char>(c));
  }
  const auto code = static_cast<UChar32>(c);
  return u_isUAlphabetic(code) || u_getIntPropertyValue(code, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// Where each closing mark and each line feed occurs, so that an unclosed quotation costs a look-up
// rather than a walk to the end of its line.
struct MarkIndex {
  // Scanning from front to back leaves each list in ascending order, which the binary searches in
  // `closer` need. A mark of several bytes is stored at its first byte.
  explicit MarkIndex(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      for (std::size_t k = 0; k < kClosers.size(); ++k) {
        if (text.substr(i).starts_with(kClosers[k])) {
          positions[k].push_back(i);
        }
      }
    }
  }
  // The first closing mark `kind` at or after `from` and before the next line feed.
  std::optional<std::size_t> closer(std::size_t kind, std::size_t from) const {
    const auto& line_feeds = positions[kLineFeed];
    const auto line_end = std::lower_bound(line_feeds.begin(), line_feeds.end(), from);
    const auto& marks = positions[kind];
    const auto mark = std::lower_bound(marks.begin(), marks.end(), from);
    // A mark behind the next line feed does not count, so a quotation never spans lines.
    if (mark == marks.end() || (line_end != line_feeds.end() && *line_end < *mark)) {
      return std::nullopt;
    }
    return *mark;
  }

  // The indices into this array are the kinds that opening_mark returns, and kLineFeed is the
  // index of the last entry; a change of order must be made in all three places.
  static constexpr std::array<std::string_view, 6> kClosers = {
      "\"", "'", "`", "\xE2\x80\x99" /* ’ */, "\xE2\x80\x9D" /* ” */, "\n"};
  static constexpr std::size_t kLineFeed = 5;
  std::array<std::vector<std::size_t>, kClosers.size()> positions;
};

// The closing mark of an opening mark at `text[i]`: its index in `MarkIndex::kClosers` and the
// opening mark's length; nothing when no quotation opens there.
std::optional<std::pair<std::size_t, std::size_t>> opening_mark(std::string_view text,
                                                                std::size_t i) {
  // Reads text[i] unchecked, so `i` must be below text.size().
  switch (text[i]) {
    case '"':
      return std::pair{0, 1};
    case '\'':
      return std::pair{1, 1};
    case '`':
      return std::pair{2, 1};
    default:
      break;
  }
  if (text.substr(i).starts_with("\xE2\x80\x98")) {  // ‘
    return std::pair{3, 3};
  }
  if (text.substr(i).starts_with("\xE2\x80\x9C")) {  // “
    return std::pair{4, 3};
  }
  return std::nullopt;
}

// Quotations that are long or not ASCII keep only their marks.
std::string replace_quotations(std::string_view text) {
  const MarkIndex index(text);
  std::string out;
  out.reserve(text.size());
  char32_t previous = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    const auto mark = opening_mark(text, i);
    // An apostrophe right after a letter or digit belongs to a word, as in don't, and opens
    // nothing. `previous` carries the code point before `i` for this test.
    const bool apostrophe_in_word = text[i] == '\'' && is_letter_or_digit(previous);
    if (!mark || apostrophe_in_word) {
      previous = next_code_point(text, i);
      out.append(text.substr(start, i - start));
      continue;
    }
    const auto [kind, open_length] = *mark;
    const std::size_t inside = i + open_length;
    const auto close = index.closer(kind, inside);
    if (!close) {
      // An unclosed mark is copied alone and the scan goes on right behind it, so a quotation
      // later in the line is still found.
      out.append(text.substr(i, open_length));
      previous = next_code_point(text, i);
      continue;
    }
    const std::string_view quoted = text.substr(inside, *close - inside);
    const bool not_ascii = std::any_of(
        quoted.begin(), quoted.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    const std::size_t close_length = MarkIndex::kClosers[kind].size();
    out.append(text.substr(i, open_length));
    // The length decides for ASCII text alone: 24 characters stay and 25 are replaced, while a
    // single é is enough to replace even a short quotation.
    if (not_ascii || utf8_length(quoted) > kQuotationMaxChars) {
      out += kScrubText;
    } else {
      out.append(quoted);
    }
    out.append(text.substr(*close, close_length));
    i = *close + close_length;
    // next_code_point moves the index it is given, so it gets a copy and `i` stays behind the
    // closing mark. `previous` then holds that mark, and an apostrophe after it may open a new
    // quotation.
    std::size_t last = *close;
    previous = next_code_point(text, last);
  }
  return out;
}

// The slash in and/or follows a letter and so starts no path.
bool may_precede_path(char c) {
  return one_of(c, "\t\n\f\r \"'(,:<=[`");
}

bool starts_path(std::string_view text, std::size_t i) {
  if (i > 0 && !may_precede_path(text[i - 1])) {
    return false;
  }
  // Reading past the end gives '\0', which fails the comparisons below.
  const auto at = [&](std::size_t k) { return i + k < text.size() ? text[i + k] : '\0'; };
  if (at(0) == '~') {
    return is_slash(at(1));
  }
  if (is_ascii_letter(at(0))) {
    return at(1) == ':' && is_slash(at(2));
  }
  if (at(0) == '\\') {
    return at(1) == '\\';
  }
  if (at(0) != '/' || (i > 0 && text[i - 1] == ':' && at(1) == '/')) {
    return false;
  }
  return std::any_of(kPathRoots.begin(), kPathRoots.end(),
                     [&](std::string_view root) { return starts_with_lower(text, i, root); });
}

// A quoted path runs to the same mark or the end of the line. An unquoted one may hold spaces as
// well, and ends before a bracket, comma or colon that a space follows, or before a space and an
// opening bracket. So "/tmp/my file.txt: denied" ends at the colon, while "/tmp/a.txt failed" is
// taken whole.
std::size_t path_end(std::string_view text, std::size_t start) {
  const char before = start > 0 ? text[start - 1] : '\0';
  std::size_t end = start;
  if (before == '"' || before == '\'' || before == '`') {
    while (end < text.size() && text[end] != before && text[end] != '\n') {
      ++end;
    }
    return end;
  }
  for (; end < text.size(); ++end) {
    const char c = text[end];
    const char next = end + 1 < text.size() ? text[end + 1] : '\0';
    if (one_of(c, "\n\"'>`") || (c == ' ' && next == '(') || (one_of(c, "(,:") && next == ' ')) {
      break;
    }
  }
  return end;
}

// ".<ext>" when the last component ends in a full stop and 1 to 5 letters or digits.
std::string path_extension(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    return {};
  }
  const std::string_view extension = name.substr(dot + 1);
  // Refuses tails that are not an extension: "/tmp/a.txt failed" offers "txt failed", which is too
  // long and holds a space. For archive.tar.gz the result is .gz.
  if (extension.empty() || extension.size() > kExtensionMaxChars ||
      !std::all_of(extension.begin(), extension.end(), is_ascii_alnum)) {
    return {};
  }
  return "." + std::string(extension);
}

// Absolute user paths.
std::string replace_paths(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (!starts_path(text, i)) {
      out += text[i++];
      continue;
    }
    std::size_t end = path_end(text, i);
    // Closing punctuation goes back to the text, and would otherwise spoil the extension:
    // "/tmp/a.txt." still gives .txt.
    while (end > i && one_of(text[end - 1], " ),.;")) {
      --end;
    }
    const std::string_view path = text.substr(i, end - i);
    const std::string lower = ascii_lower(path);
    const bool kept =
        utf8_length(path) > 2 &&
        std::any_of(kKeptPathMarkers.begin(), kKeptPathMarkers.end(), [&](std::string_view marker) {
          return lower.find(marker) != std::string::npos;
        });
    // A kept path goes out unchanged, so a user name in it has to be gone already;
    // replace_user_folders must run before this pass.
    if (kept) {
      out.append(path);
    } else {
      out += kScrubPath;
      out += path_extension(path);
    }
    // Moves on by at least one byte, so the loop cannot stall.
    i = std::max(end, i + 1);
  }
  return out;
}

// The values after credential markers.
std::string replace_credentials(std::string text) {
  // Each marker gets its own round over the result of the one before, with a fresh lowered copy
  // because replacements shift the offsets.
  for (const auto marker : kCredentialMarkers) {
    const std::string lower = ascii_lower(text);
    std::string out;
    std::size_t copied = 0;
    std::size_t from = 0;
    for (std::size_t found; (found = lower.find(marker, from)) != std::string::npos;) {
      // A marker inside a word is passed over: monkey=x does not match key=, and apikey=x is found
      // by its own marker instead. An underscore does not block a match, so api_key=x is already
      // caught by key=. "bearer " is exempt and matches even right behind a letter.
      if (marker != "bearer " && found > 0 && is_ascii_alnum(text[found - 1])) {
        from = found + 1;
        continue;
      }
      const std::size_t value = found + marker.size();
      std::size_t end = value;
      while (end < text.size() && !one_of(text[end], "\t\n\f\r \"&'),;")) {
        ++end;
      }
      const std::string_view current = std::string_view(text).substr(value, end - value);
      // An empty value stays as it is, and one that an earlier round has already replaced is not
      // replaced again.
      if (!current.empty() && current != kScrubKey) {
        out.append(text, copied, value - copied);
        out += kScrubKey;
        copied = end;
      }
      from = std::max(end, found + 1);
    }
    out.append(text, copied);
    text = std::move(out);
  }
  return text;
}

// A dot is not part of a token, so dotted text is judged piece by piece.
bool is_token_char(char c) {
  return is_ascii_alnum(c) || c == '-' || c == '_';
}

// Checks for the 8-4-4-4-12 form in hex digits of either case, 36 characters in all. The final
// comparison refuses a longer token that merely begins with one.
bool is_uuid(std::string_view token) {
  constexpr std::array<std::size_t, 5> kGroups = {8, 4, 4, 4, 12};
  std::size_t at = 0;
  for (std::size_t g = 0; g < kGroups.size(); ++g) {
    if (g > 0) {
      if (at >= token.size() || token[at] != '-') {
        return false;
      }
      ++at;
    }
    for (std::size_t k = 0; k < kGroups[g]; ++k, ++at) {
      if (at >= token.size() || !is_hex_digit(token[at])) {
        return false;
      }
    }
  }
  return at == token.size();
}

bool is_key_like(std::string_view token) {
  const bool prefixed = std::any_of(kKeyPrefixes.begin(), kKeyPrefixes.end(), [&](auto prefix) {
    return starts_with_lower(token, 0, prefix);
  });
  if (prefixed) {
    // A known prefix leaves the decision to the length alone: 16 characters starting with sk- are
    // a key even without a digit, 15 are not.
    return token.size() >= kKeyPrefixMinChars;
  }
  // UUIDs and mangled symbols (_ZN in C++, _R in Rust) are also long mixes of letters and digits,
  // and would be replaced without this exception.
  if (token.size() <= kPlainTokenMaxChars || is_uuid(token) || token.starts_with("_ZN") ||
      token.starts_with("_R")) {
    return false;
  }
  const bool digit = std::any_of(token.begin(), token.end(), is_ascii_digit);
  const bool letter = std::any_of(token.begin(), token.end(), is_ascii_letter);
  // Both kinds are needed, so a long hyphenated word or a long number stays.
  return digit && letter;
}

// Key-like tokens.
std::string replace_key_tokens(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (!is_token_char(text[i])) {
      out += text[i++];
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && is_token_char(text[end])) {
      ++end;
    }
    const std::string_view token = text.substr(i, end - i);
    if (is_key_like(token)) {
      out += kScrubKey;
    } else {
      out.append(token);
    }
    i = end;
  }
  return out;
}

bool is_local_part_char(char c) {
  return is_ascii_alnum(c) || one_of(c, "%+-._");
}
bool is_domain_char(char c) {
  return is_ascii_alnum(c) || c == '-' || c == '.';
}

// E-mail addresses.
std::string replace_emails(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;  // text before this is in `out`
  // Starts from each @ and grows outwards. The left side stops at `copied`, so text that is
  // already written or replaced is not taken a second time.
  for (std::size_t at = text.find('@'); at != std::string_view::npos;
       at = text.find('@', std::max(at + 1, copied))) {
    std::size_t local = at;
    while (local > copied && is_local_part_char(text[local - 1])) {
      --local;
    }
    std::size_t domain_end = at + 1;
    while (domain_end < text.size() && is_domain_char(text[domain_end])) {
      ++domain_end;
    }
    // A full stop that ends the sentence is not part of the domain and stays in the text.
    while (domain_end > at + 1 && text[domain_end - 1] == '.') {
      --domain_end;
    }
    const std::string_view domain = text.substr(at + 1, domain_end - at - 1);
    // An empty domain is refused by the search for a dot, before front() is called, which needs at
    // least one character. A host without a dot, such as localhost, makes no address.
    if (local == at || domain.find('.') == std::string_view::npos || domain.front() == '.') {
      continue;
    }
    out.append(text.substr(copied, local - copied));
    out += kScrubEmail;
    copied = domain_end;
  }
  out.append(text.substr(copied));
  return out;
}

// Walks the tree with its own stack, so deep nesting does not use up the call stack. Object keys
// are not visited and stay as they are.
void scrub_strings_in_place(nlohmann::json& root, std::size_t cap) {
  const auto profile = user_profile_folder();
  std::vector<nlohmann::json*> pending = {&root};
  while (!pending.empty()) {
    nlohmann::json* value = pending.back();
    pending.pop_back();
    if (value->is_string()) {
      *value = scrub_secrets(value->get_ref<const std::string&>(), profile, cap);
    } else if (value->is_structured()) {
      for (auto& item : *value) {
        // The pointers stay valid because the loop replaces string values and never adds or
        // removes elements.
        pending.push_back(&item);
      }
    }
  }
}

}  // namespace

std::optional<std::string> user_profile_folder() {
  if (const auto home = absolute_env_path("HOME")) {
    return home->string();
  }
  // The password database is read without the locks of getpwuid's shared buffer.
  std::array<char, 4096> buffer{};
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r returns 0 with a null `found` when the user has no entry, so both are tested. An
  // entry too large for the buffer is an error and ends in nullopt.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    // pw_dir points into `buffer`, so the path is copied out before the function returns.
    return std::string(found->pw_dir);
  }
  return std::nullopt;
}

std::string scrub_secrets(std::string_view text, std::optional<std::string_view> profile_folder,
                          std::size_t cap) {
  // In the order the header gives: each pass reads what the ones before it left, so the one
  // folder that is surely the user's goes first and the broadest patterns come last.
  std::string scrubbed = utf8_lossy(text);
  if (profile_folder) {
    scrubbed = replace_profile_folder(std::move(scrubbed), *profile_folder);
  }
  scrubbed = replace_user_folders(scrubbed);
  scrubbed = replace_quotations(scrubbed);
  scrubbed = replace_paths(scrubbed);
  // A short value such as token=abc is known by its marker alone; replace_key_tokens would pass it
  // over for its length.
  scrubbed = replace_credentials(std::move(scrubbed));
  scrubbed = replace_key_tokens(scrubbed);
  scrubbed = replace_emails(scrubbed);
  // Cutting comes last, since an earlier cut could shorten a key or address until its pass no
  // longer recognised it.
  return utf8_truncate_with_ellipsis(scrubbed, cap);
}

// Looks the profile folder up on every call. For many strings, look it up once and use the other
// overload, as scrub_strings_in_place does.
std::string scrub_secrets(std::string_view text, std::size_t cap) {
  const auto profile = user_profile_folder();
  return scrub_secrets(text, profile ? std::optional<std::string_view>(*profile) : std::nullopt,
                       cap);
}

// Works on a copy, so the argument is unchanged. The cap holds for each string, not for the whole
// value.
nlohmann::json scrub_event_value(const nlohmann::json& value) {
  nlohmann::json copy = value;
  scrub_strings_in_place(copy, kScrubEventValueCap);
  return copy;
}

// Changes the caller's value directly, again with the cap applied to each string.
void scrub_json_strings(nlohmann::json& value) {
  scrub_strings_in_place(value, kScrubDiagnosticsCap);
}

}  // namespace zorvik::core
