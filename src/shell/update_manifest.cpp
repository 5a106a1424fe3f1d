/*
 * Turns the updater's JSON text into the update it offers, if that is newer than the running
 * version. read_update_manifest settles the version first and looks at date, platform, signature
 * and URL only afterwards, so a manifest with nothing newer is no error even when those are
 * missing. The signature is merely carried along as text here. Nothing is kept between calls.
 */
#include "shell/update_manifest.hpp"

#include "core/json.hpp"
#include "core/number_text.hpp"

#include <glib.h>

#include <vector>

namespace zorvik::shell {
namespace {

// A numeric identifier of a version: digits without a leading zero.
std::optional<std::uint64_t> parse_version_number(std::string_view text) {
  // "0" passes, "" and "01" do not. A refused part makes a whole version invalid, but a refused
  // pre-release identifier is merely compared as a word.
  if (text.empty() || (text.size() > 1 && text.front() == '0')) {
    return std::nullopt;
  }
  return core::parse_whole_integer<std::uint64_t>(text);
}

// The parts are views into the caller's text, which must outlive them. The result is never empty:
// "" gives one empty part, and "1..2" gives "1", "" and "2".
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) {
      return parts;
    }
    text.remove_prefix(at + 1);
  }
}

bool is_rfc3339(const std::string& text) {
  // With no default time zone passed, GLib refuses a text that carries no offset of its own.
  GDateTime* parsed = g_date_time_new_from_iso8601(text.c_str(), nullptr);
  if (parsed == nullptr) {
    return false;
  }
  g_date_time_unref(parsed);
  return true;
}

// A member of another type counts as missing: a numeric `version` is reported as not set, and
// numeric `notes` are silently dropped.
std::optional<std::string> text_member(const nlohmann::json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) {
    return std::nullopt;
  }
  return found->get<std::string>();
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
  if (text.starts_with('v')) {
    text.remove_prefix(1);
  }
  // Build data goes first, since it may hold a dash: "1.2.3+a-b" is the release 1.2.3, not a
  // pre-release "b".
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    text = text.substr(0, plus);
  }
  SemanticVersion version;
  // Cut off before the split at dots, as "1.2.3-beta.1" would otherwise give four parts. Only the
  // first dash separates, so "1.2.3-rc-1" has the pre-release "rc-1".
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    version.prerelease = std::string(text.substr(dash + 1));
    if (version.prerelease.empty()) {
      return std::nullopt;
    }
    text = text.substr(0, dash);
  }
  const auto parts = split(text, '.');
  if (parts.size() != 3) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < 3; ++i) {
    const auto number = parse_version_number(parts[i]);
    if (!number) {
      return std::nullopt;
    }
    version.numbers[i] = *number;
  }
  return version;
}

int compare_versions(const SemanticVersion& a, const SemanticVersion& b) {
  for (std::size_t i = 0; i < 3; ++i) {
    if (a.numbers[i] != b.numbers[i]) {
      return a.numbers[i] < b.numbers[i] ? -1 : 1;
    }
  }
  if (a.prerelease == b.prerelease) {
    return 0;
  }
  // A release is newer than any of its pre-releases.
  if (a.prerelease.empty() || b.prerelease.empty()) {
    return a.prerelease.empty() ? 1 : -1;
  }
  // Identifiers are compared one by one, numbers by value: "beta.2" is older than "beta.10",
  // although plain text order would say the opposite.
  const auto left = split(a.prerelease, '.');
  const auto right = split(b.prerelease, '.');
  for (std::size_t i = 0; i < std::min(left.size(), right.size()); ++i) {
    const auto l = parse_version_number(left[i]);
    const auto r = parse_version_number(right[i]);
    if (l && r) {
      if (*l != *r)
        return *l < *r ? -1 : 1;
    } else if (l || r) {
      return l ? -1 : 1;  // numeric identifiers sort before words
    } else if (left[i] != right[i]) {
      return left[i] < right[i] ? -1 : 1;
    }
  }
  // All shared identifiers are equal, so the longer list is newer: "beta" comes before "beta.1".
  if (left.size() == right.size())
    return 0;
  return left.size() < right.size() ? -1 : 1;
}

std::expected<std::optional<AvailableUpdate>, std::string> read_update_manifest(
    std::string_view text, std::string_view current_version, std::string_view target) {
  auto parsed = core::parse_json(text);
  if (!parsed) {
    return std::unexpected("the updater response is not JSON: " + parsed.error());
  }
  if (!parsed->is_object()) {
    return std::unexpected(std::string("the updater response is not a JSON object"));
  }
  const nlohmann::json& manifest = *parsed;
  const auto version_text = text_member(manifest, "version");
  if (!version_text) {
    return std::unexpected(std::string("the `version` field was not set on the updater response"));
  }
  const auto version = parse_semantic_version(*version_text);
  if (!version) {
    return std::unexpected("invalid value for `version`: " + *version_text);
  }
  const auto current = parse_semantic_version(current_version);
  // The same version or an older one is no update: with 1.4.0 running, 1.4.0-rc.1 is not offered.
  // If the running version cannot be parsed, whatever valid version the manifest names is offered.
  if (current && compare_versions(*version, *current) <= 0) {
    return std::optional<AvailableUpdate>();
  }

  AvailableUpdate update;
  update.version = *version_text;
  update.body = text_member(manifest, "notes");
  if (const auto date = manifest.find("pub_date"); date != manifest.end() && !date->is_null()) {
    if (!date->is_string() || !is_rfc3339(date->get<std::string>())) {
      return std::unexpected("invalid value for `pub_date`: " +
                             (date->is_string() ? date->get<std::string>() : date->dump()));
    }
    update.date = date->get<std::string>();
  }

  // Signature and URL come from the top level only when there is no `platforms` member. Once it
  // exists, a missing entry for the target is an error, not a reason to fall back.
  const nlohmann::json* source = &manifest;
  if (const auto platforms = manifest.find("platforms"); platforms != manifest.end()) {
    const auto entry =
        platforms->is_object() ? platforms->find(std::string(target)) : platforms->end();
    if (!platforms->is_object() || entry == platforms->end() || !entry->is_object()) {
      return std::unexpected("the platform `" + std::string(target) +
                             "` was not found on the response `platforms` object");
    }
    source = &*entry;
  }
  auto signature = text_member(*source, "signature");
  if (!signature) {
    return std::unexpected(
        std::string("the `signature` field was not set on the updater response"));
  }
  auto url = text_member(*source, "url");
  if (!url) {
    return std::unexpected(std::string("the `url` field was not set on the updater response"));
  }
  update.signature = std::move(*signature);
  update.url = std::move(*url);
  update.raw = manifest;
  return std::optional<AvailableUpdate>(std::move(update));
}

}  // namespace zorvik::shell
