/*
 * Keeps a small settings record in one JSON file that is replaced whole at each save. Reading is
 * lenient: a file that can't be read or parsed gives the defaults, and only failing to get its
 * path is an error. Saving fills a separate cleaned record, refusing the request or dropping
 * entries on the way, and touches the file only after the checks have passed. Folders are compared
 * by the key `to_forward_slashes` makes, but stored in the user's spelling.
 */
#include "sound/local_settings.hpp"

#include "core/utf8.hpp"
#include "core/write_atomic.hpp"
#include "sound/sound_folders.hpp"
#include "sound/sound_texts.hpp"

#include <algorithm>

namespace zorvik::sound {
namespace {

// 20 folders and 6000 corrections of at most 399 bytes each fit well within this.
constexpr std::size_t kMaxSettingsBytes = 8 * 1024 * 1024;

// The first spelling of a folder wins and the order is kept. "/a/Sounds" followed by " /a/./Sounds
// " gives the key "/a/Sounds" twice, so only the first stays. Blank entries vanish without an
// error.
std::vector<std::string> normalised_folders(const std::vector<std::string>& folders) {
  std::vector<std::string> kept;
  std::vector<std::string> keys;
  for (const auto& folder : folders) {
    std::string trimmed = core::trim_unicode(folder);
    if (trimmed.empty()) {
      continue;
    }
    std::string key = to_forward_slashes(trimmed);
    if (std::ranges::find(keys, key) != keys.end()) {
      continue;
    }
    keys.push_back(std::move(key));
    kept.push_back(std::move(trimmed));
  }
  return kept;
}

}  // namespace

const core::record::Table& LocalSfxSettings::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::defaulted<&LocalSfxSettings::folders>("folders"),
      record::defaulted<&LocalSfxSettings::overrides>("overrides"),
      record::defaulted<&LocalSfxSettings::ai_voice>("aiVoice"),
  };
  static constexpr record::Table kTable{"LocalSfxSettings", kFields};
  return kTable;
}

bool is_sound_folder_text(std::string_view folder) {
  return !core::holds_nul(folder) && std::filesystem::path(folder).is_absolute();
}

std::string to_forward_slashes(std::string_view path) {
  std::string key = core::trim_unicode(path);
  // Must come before the search below, which looks for forward slashes only: "a\.\b" becomes
  // "a/./b" and then "a/b".
  std::ranges::replace(key, '\\', '/');
  for (std::size_t at = key.find("/./"); at != std::string::npos; at = key.find("/./", at + 1)) {
    key.replace(at, 3, "/");
  }
  return key;
}

LocalSfxSettings local_sfx_settings_from_json(const std::filesystem::path& path) {
  const auto text = read_small_file(path, kMaxSettingsBytes);
  if (!text) {
    return {};
  }
  auto settings = core::record::read_text<LocalSfxSettings>(*text);
  return settings ? std::move(*settings) : LocalSfxSettings{};
}

core::Result<LocalSfxSettings> sfx_local_get() {
  auto path = sfx_local_settings_path();
  if (!path) {
    return std::unexpected(std::move(path.error()));
  }
  return local_sfx_settings_from_json(*path);
}

core::Result<LocalSfxSettings> sfx_local_set(const LocalSfxSettings& settings) {
  LocalSfxSettings saved;
  saved.folders = normalised_folders(settings.folders);
  // Tests the trimmed texts, so white space around an absolute path does not get it refused.
  if (!std::ranges::all_of(saved.folders, is_sound_folder_text)) {
    return std::unexpected(
        core::app_error_new("invalid_request", std::string(texts::kFolderNotAbsolute)));
  }
  // Counted after the clean-up: 21 received folders with one repeated make 20 and pass.
  if (saved.folders.size() > kMaxSoundFolders) {
    return std::unexpected(
        core::app_error_new("invalid_request", std::string(texts::kTooManyFoldersBefore) +
                                                   std::to_string(kMaxSoundFolders) +
                                                   std::string(texts::kTooManyFoldersAfter)));
  }
  // Counted as received, unlike the folders: 6001 corrections are refused even if some of them
  // would be dropped below.
  if (settings.overrides.size() > kMaxSoundOverrides) {
    return std::unexpected(
        core::app_error_new("invalid_request", std::string(texts::kTooManyOverrides)));
  }
  for (const auto& [key, value] : settings.overrides) {
    // The size is that of the compact JSON in bytes, so {"a":1} counts as 7. A dropped correction
    // raises no error; the caller notices it only in the settings returned.
    if (core::is_blank(key) || !value.is_object() || value.dump().size() > kMaxOverrideBytes) {
      continue;
    }
    saved.overrides.emplace(key, value);
  }
  saved.ai_voice = settings.ai_voice;

  auto path = sfx_local_settings_path();
  if (!path) {
    return std::unexpected(std::move(path.error()));
  }
  // Without a cap on its length the text is always made.
  const auto text =
      core::record::write_text(saved, core::record::TextForm{.indent = 2, .replace_invalid = true});
  if (auto written = core::write_atomic(*path, text.value_or("")); !written) {
    return std::unexpected(std::move(written.error()));
  }
  return saved;
}

}  // namespace zorvik::sound
