// The shell's asset scope: the files and folders the page may load through the asset scheme,
// and the rules by which a requested path is let through. A requested path is resolved first
// (absolute, no ".." component, links followed, a regular file) and only then compared with
// the scope, so neither a ".." nor a link inside an allowed folder reaches outside it. An allowed
// path is resolved once, when it is allowed: a link re-pointed later opens nothing new.
#pragma once

#include "core/asset_scope.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace zorvik::shell {

enum class AssetRefusal {
  bad_path = 1,  // not absolute, holds "..", a NUL or an invalid escape
  not_found,     // missing, or not a regular file once links are followed
  forbidden,     // outside the scope
};

class AssetScopeSet final : public core::AssetScope {
 public:
  void allow_file(const std::filesystem::path& file) override;
  void allow_directory(const std::filesystem::path& folder, core::DirectoryScope scope) override;

  // The real file behind a request path (the percent-decoded path of the URL), when the scope
  // allows it.
  std::expected<std::filesystem::path, AssetRefusal> resolve(std::string_view decoded_path) const;

 private:
  // Each holds resolved paths (links followed as far as the path existed when it was allowed),
  // each at most once; all guarded by mutex_.
  mutable std::mutex mutex_;
  std::set<std::filesystem::path> files_;
  std::set<std::filesystem::path> entry_folders_;  // their direct entries
  std::set<std::filesystem::path> tree_folders_;   // everything below them
};

// Percent-decodes a URL path; nothing for an invalid escape or an encoded NUL.
std::optional<std::string> percent_decode(std::string_view text);

// What to send for a "Range" request header on a file of `size` bytes.
struct ByteRange {
  enum class Kind { whole = 1, partial, unsatisfiable };
  Kind kind = Kind::whole;
  std::uint64_t first = 0;  // for partial: first and last byte, inclusive
  std::uint64_t last = 0;
};

// One range of the forms "bytes=a-b", "bytes=a-" and "bytes=-n"; a header that is absent,
// malformed or asks for several ranges is served whole; a range that starts past the end (or a
// suffix of 0 bytes) is unsatisfiable. The last byte is clamped to the file's end.
ByteRange parse_byte_range(std::string_view header, std::uint64_t size);

}  // namespace zorvik::shell
