// The release manifest of the updater (`latest.json`): the newest version, its notes and date,
// and for this platform the download address and its minisign signature.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::shell {

// The platform key of this build in the manifest's `platforms` object.
inline constexpr std::string_view kUpdateTarget = "linux-x86_64";

struct AvailableUpdate {
  std::string version;
  std::optional<std::string> date;  // `pub_date` as written
  std::optional<std::string> body;  // `notes`
  std::string url;
  std::string signature;
  nlohmann::json raw;  // the whole manifest
};

// "1.2.3", "v1.2.3-beta.1+build": major, minor, patch and the pre-release part; nothing for
// anything else.
struct SemanticVersion {
  std::array<std::uint64_t, 3> numbers{};
  std::string prerelease;  // empty for a release
};
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);
// Negative, zero or positive as `a` is older than, equal to or newer than `b`.
int compare_versions(const SemanticVersion& a, const SemanticVersion& b);

// Reads the manifest. Nothing when its version is not newer than `current_version`; the
// error is the updater's text ("the `signature` field was not set on the updater response",
// "the `url` field was not set on the updater response", "invalid value for `pub_date`: …").
std::expected<std::optional<AvailableUpdate>, std::string> read_update_manifest(
    std::string_view text, std::string_view current_version,
    std::string_view target = kUpdateTarget);

}  // namespace zorvik::shell
