/*
 * Decides which local files may be served, and parses the two request texts that the asset handler
 * depends on. Allowed paths are stored with links resolved, in separate sets for files, folders
 * and folder trees. resolve brings a request to the same real form before comparing, so both sides
 * must go through link resolution for a match to mean anything.
 */
#include "shell/asset_scope_set.hpp"

#include "core/ascii_text.hpp"

#include <charconv>
#include <optional>

namespace zorvik::shell {
namespace {

// The allowed path with links followed as far as it exists now, so that it compares with the
// resolved request and keeps its meaning when a link on the way is re-pointed later.
std::filesystem::path resolved_entry(const std::filesystem::path& path) {
  // Fixes a relative path to the working directory of this moment. weakly_canonical then accepts a
  // path whose tail does not exist yet.
  const auto absolute = std::filesystem::absolute(path).lexically_normal();
  std::error_code error;
  auto resolved = std::filesystem::weakly_canonical(absolute, error);
  if (error) {
    resolved = absolute;
  }
  // "/a/b/" names the folder "/a/b", which is what a request's parent path is compared with.
  return resolved.has_filename() ? resolved : resolved.parent_path();
}

int hex_value(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

std::optional<std::uint64_t> parse_number(std::string_view text) {
  if (text.empty()) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits: "12x" stops early, and a number too large for 64 bits reports
  // an error. Signs are refused too.
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

void AssetScopeSet::allow_file(const std::filesystem::path& file) {
  // File system work is done before locking, so a slow disk does not hold up other users of the
  // sets.
  auto resolved = resolved_entry(file);
  std::lock_guard lock(mutex_);
  files_.insert(std::move(resolved));
}

void AssetScopeSet::allow_directory(const std::filesystem::path& folder,
                                    core::DirectoryScope scope) {
  auto resolved = resolved_entry(folder);
  std::lock_guard lock(mutex_);
  (scope == core::DirectoryScope::recursive ? tree_folders_ : entry_folders_)
      .insert(std::move(resolved));
}

std::expected<std::filesystem::path, AssetRefusal> AssetScopeSet::resolve(
    std::string_view decoded_path) const {
  const std::filesystem::path requested(decoded_path);
  // System calls stop at a null byte, so such a text would name a different file from the one it
  // spells.
  if (decoded_path.find('\0') != std::string_view::npos || !requested.is_absolute()) {
    return std::unexpected(AssetRefusal::bad_path);
  }
  for (const auto& part : requested) {
    // Whole components are compared, so a file called "a..b" is still accepted.
    if (part == "..") {
      return std::unexpected(AssetRefusal::bad_path);
    }
  }
  std::error_code error;
  // Links are followed before the sets are consulted, so a link inside an allowed folder is judged
  // by its target.
  const auto real = std::filesystem::canonical(requested, error);
  if (error || !std::filesystem::is_regular_file(real, error) || error) {
    return std::unexpected(AssetRefusal::not_found);
  }
  std::lock_guard lock(mutex_);
  if (files_.contains(real) || entry_folders_.contains(real.parent_path())) {
    return real;
  }
  // Climbs from the file's folder: for "/a/b/f.mp4" it tests "/a/b", "/a" and "/". The root is its
  // own parent, which ends the loop after it has been tested.
  for (auto folder = real.parent_path();; folder = folder.parent_path()) {
    if (tree_folders_.contains(folder)) {
      return real;
    }
    if (folder == folder.parent_path()) {
      break;
    }
  }
  return std::unexpected(AssetRefusal::forbidden);
}

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Two characters must follow the percent sign: "%2F" passes, "%2" does not.
    if (i + 2 >= text.size()) {
      return std::nullopt;
    }
    const int high = hex_value(text[i + 1]);
    const int low = hex_value(text[i + 2]);
    // "%00" is refused along with non-hex digits, so no escape can put a null byte into the
    // result.
    if (high < 0 || low < 0 || (high == 0 && low == 0)) {
      return std::nullopt;
    }
    out += static_cast<char>(high * 16 + low);
    // Together with the loop's own step this passes the whole escape. Decoded text is not scanned
    // again, so "%2541" becomes "%41".
    i += 2;
  }
  return out;
}

ByteRange parse_byte_range(std::string_view header, std::uint64_t size) {
  header = core::trim_ascii_space(header);
  constexpr std::string_view kUnit = "bytes=";
  // Another unit or a list of ranges yields the default result, as malformed numbers do below.
  if (!header.starts_with(kUnit) || header.find(',') != std::string_view::npos) {
    return {};
  }
  const std::string_view spec = core::trim_ascii_space(header.substr(kUnit.size()));
  const auto dash = spec.find('-');
  if (dash == std::string_view::npos) {
    return {};
  }
  const std::string_view first_text = core::trim_ascii_space(spec.substr(0, dash));
  const std::string_view last_text = core::trim_ascii_space(spec.substr(dash + 1));
  if (first_text.empty()) {
    const auto suffix = parse_number(last_text);
    if (!suffix) {
      return {};
    }
    if (*suffix == 0 || size == 0) {
      return {ByteRange::Kind::unsatisfiable};
    }
    // A suffix counts from the end: "-500" of 1000 bytes gives 500 to 999, and "-5000" is limited
    // to the whole file.
    const std::uint64_t length = std::min(*suffix, size);
    return {ByteRange::Kind::partial, size - length, size - 1};
  }
  const auto first = parse_number(first_text);
  if (!first) {
    return {};
  }
  // Subtracting from a zero size would wrap around to a huge number.
  std::uint64_t last = size == 0 ? 0 : size - 1;
  if (!last_text.empty()) {
    const auto given = parse_number(last_text);
    if (!given || *given < *first) {
      return {};
    }
    // An end beyond the file is cut back: "900-5000" of 1000 bytes gives 900 to 999.
    last = std::min(*given, last);
  }
  // A start at the size is already outside, so "1000-" of 1000 bytes fails, as does every start in
  // an empty file.
  if (*first >= size) {
    return {ByteRange::Kind::unsatisfiable};
  }
  return {ByteRange::Kind::partial, *first, last};
}

}  // namespace zorvik::shell
