/*
 * Keeps the folder of the built-in sound pack, reads its manifest and turns sound references into
 * file paths. record_builtin_sound_pack has to run first: until then the listing is empty and
 * every "bundled:" reference fails. Listing and resolving both go through sfx_read_manifest, so an
 * entry that its checks drop can be neither shown nor resolved. The recorded folder is the only
 * shared state, and the manifest is not cached.
 */
#include "sound/sound_pack.hpp"

#include "core/ascii_text.hpp"
#include "core/quiet_fs.hpp"
#include "sound/sound_folders.hpp"
#include "sound/sound_texts.hpp"
#include "storage/path_text.hpp"

#include <algorithm>
#include <array>
#include <mutex>

namespace zorvik::sound {
namespace {

namespace fs = std::filesystem;

// A manifest of a few hundred sounds is a few dozen kilobytes.
constexpr std::size_t kMaxManifestBytes = 4 * 1024 * 1024;
constexpr std::string_view kPackPrefix = "bundled:";
constexpr std::array<std::string_view, 6> kCategories = {"transition", "ui",    "notify",
                                                         "impact",     "funny", "other"};

struct SoundPackSlot {
  std::mutex mutex;
  std::optional<fs::path> folder;  // guarded by mutex; set at most once
};

// The slot is allocated once and never destroyed, so a thread still running during static teardown
// can lock its mutex.
SoundPackSlot& sound_pack_slot() {
  static auto* slot = new SoundPackSlot();
  return *slot;
}

// The name is joined to the pack folder, so it must not lead out of it: separators are refused,
// and the leading dot rule also refuses "..". The manifest itself cannot be listed as a sound.
bool valid_entry_file(std::string_view file) {
  return !file.empty() && file.find_first_of("/\\") == std::string_view::npos &&
         !file.starts_with('.') && file != "manifest.json";
}

core::AppError pack_sound_missing(std::string_view id) {
  std::string message(texts::kPackSoundMissingBefore);
  message += id;
  message += texts::kPackSoundMissingAfter;
  return core::app_error_new("not_found", std::move(message));
}

// The pack's file of the first entry with this identifier, when it is there.
std::optional<fs::path> pack_file_of_id(const fs::path& folder, std::string_view id) {
  // The search ends at the first match even when its file is missing; identifiers are unique in
  // the list, so no later entry could match.
  for (const auto& entry : sfx_read_manifest(folder)) {
    if (entry.id == id) {
      const fs::path file = folder / entry.file;
      return core::is_file(file) ? std::optional<fs::path>(file) : std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

const core::record::Table& SoundName::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&SoundName::th>("th"),
      record::required<&SoundName::en>("en"),
  };
  static constexpr record::Table kTable{"SoundName", kFields};
  return kTable;
}

// Only the duration may be absent from an entry; the other fields are declared required.
const core::record::Table& ManifestEntry::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&ManifestEntry::id>("id"),
      record::required<&ManifestEntry::file>("file"),
      record::required<&ManifestEntry::name>("name"),
      record::required<&ManifestEntry::category>("category"),
      record::required<&ManifestEntry::license>("license"),
      record::required<&ManifestEntry::source>("source"),
      record::optional<&ManifestEntry::duration_sec>("durationSec"),
  };
  static constexpr record::Table kTable{"ManifestEntry", kFields};
  return kTable;
}

const core::record::Table& SoundPackManifest::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&SoundPackManifest::version>("version"),
      record::required<&SoundPackManifest::sounds>("sounds"),
  };
  static constexpr record::Table kTable{"SoundPackManifest", kFields};
  return kTable;
}

// Written for the page only, with the two names flattened into nameTh and nameEn.
const core::record::Table& BundledSound::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&BundledSound::id>("id"),
      record::written<&BundledSound::path>("path"),
      record::written<&BundledSound::name_th>("nameTh"),
      record::written<&BundledSound::name_en>("nameEn"),
      record::written<&BundledSound::category>("category"),
      record::written<&BundledSound::license>("license"),
      record::written<&BundledSound::source>("source"),
      record::written<&BundledSound::duration_sec>("durationSec", record::Empty::omit),
  };
  static constexpr record::Table kTable{"BundledSound", kFields};
  return kTable;
}

bool record_builtin_sound_pack(const fs::path& resource_folder) {
  const fs::path folder = resource_folder / "sfx";
  if (!core::is_file(folder / "manifest.json")) {
    return false;
  }
  auto& slot = sound_pack_slot();
  std::lock_guard lock(slot.mutex);
  // A later call with another valid folder still answers true but leaves the first folder in
  // place, so paths already handed out keep matching the pack.
  if (!slot.folder) {
    slot.folder = folder;
  }
  return true;
}

// Returns a copy made under the lock, so callers can use it without holding the mutex.
std::optional<fs::path> builtin_sfx_dir() {
  auto& slot = sound_pack_slot();
  std::lock_guard lock(slot.mutex);
  return slot.folder;
}

bool is_valid_sound_id(std::string_view text) {
  return !text.empty() && text.size() <= 64 && std::ranges::all_of(text, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
}

std::vector<ManifestEntry> sfx_read_manifest(const fs::path& folder) {
  const auto text = read_small_file(folder / "manifest.json", kMaxManifestBytes);
  if (!text) {
    return {};
  }
  // Text that does not read as a manifest loses the whole pack, whereas an entry that fails the
  // checks below loses only itself.
  auto manifest = core::record::read_text<SoundPackManifest>(*text);
  if (!manifest) {
    return {};
  }
  std::vector<ManifestEntry> kept;
  for (auto& entry : manifest->sounds) {
    // The Thai name and the licence must not be blank; the English name and the source are not
    // checked.
    const bool valid = is_valid_sound_id(entry.id) && valid_entry_file(entry.file) &&
                       std::ranges::find(kCategories, entry.category) != kCategories.end() &&
                       !core::is_blank(entry.name.th) && !core::is_blank(entry.license) &&
                       std::ranges::none_of(kept, [&](const ManifestEntry& earlier) {
                         // Compares with kept entries only, so a refused entry does not reserve
                         // its identifier: if the first "pop" has a blank licence and the second
                         // is valid, the second is kept.
                         return earlier.id == entry.id;
                       });
    if (valid) {
      kept.push_back(std::move(entry));
    }
  }
  return kept;
}

std::vector<BundledSound> sfx_bundled_list() {
  const auto folder = builtin_sfx_dir();
  if (!folder) {
    return {};
  }
  std::vector<BundledSound> sounds;
  for (auto& entry : sfx_read_manifest(*folder)) {
    const fs::path file = *folder / entry.file;
    // An entry without its file is left out, so the page is not offered a sound that was missing
    // when the list was made.
    if (!core::is_file(file)) {
      continue;
    }
    sounds.push_back({.id = std::move(entry.id),
                      .path = storage::path_text(file),
                      .name_th = std::move(entry.name.th),
                      .name_en = std::move(entry.name.en),
                      .category = std::move(entry.category),
                      .license = std::move(entry.license),
                      .source = std::move(entry.source),
                      .duration_sec = entry.duration_sec});
  }
  return sounds;
}

// Tries the pack identifier first, then the file name of a missing path, and last the plain path.
// Pack matching uses the trimmed text.
core::Result<fs::path> sfx_resolve_file(std::string_view reference,
                                        const std::optional<fs::path>& base) {
  const std::string trimmed = core::trim_unicode(reference);
  if (const auto folder = builtin_sfx_dir()) {
    if (trimmed.starts_with(kPackPrefix)) {
      // Trimmed again after the prefix, so "bundled: pop" names the sound "pop".
      const std::string id =
          core::trim_unicode(std::string_view(trimmed).substr(kPackPrefix.size()));
      if (is_valid_sound_id(id)) {
        if (auto file = pack_file_of_id(*folder, id)) {
          return std::move(*file);
        }
      }
      // A malformed identifier, an unknown one and one whose file is gone all end here; a
      // "bundled:" reference never falls through to be read as a path.
      return std::unexpected(pack_sound_missing(id));
    }
    // A pack sound named by where an older install kept it: matched by its file name.
    const fs::path named(trimmed);
    // A file that still exists at the given path wins over the pack. For a missing
    // "/old/SFX/Pop.wav", both the folder name and the file name are compared without ASCII case,
    // so an entry with the file "pop.wav" matches.
    if (named.is_absolute() && !core::is_file(named) && named.has_filename() &&
        core::ascii_equal_nocase(named.parent_path().filename().native(), "sfx")) {
      const std::string file_name = named.filename().native();
      for (const auto& entry : sfx_read_manifest(*folder)) {
        if (core::ascii_equal_nocase(entry.file, file_name)) {
          const fs::path file = *folder / entry.file;
          if (core::is_file(file)) {
            return file;
          }
          // The first entry with this file name decides; if its file is missing, the path given is
          // returned as it stands.
          break;
        }
      }
    }
  }
  // Reached only when no pack is recorded. Without this check the reference would be treated as a
  // relative file name.
  if (trimmed.starts_with(kPackPrefix)) {
    return std::unexpected(pack_sound_missing(
        core::trim_unicode(std::string_view(trimmed).substr(kPackPrefix.size()))));
  }
  // Built from the untrimmed reference, because spaces at either end can be part of a real file
  // name.
  const fs::path given{std::string(reference)};
  if (!base || given.is_absolute()) {
    return given;
  }
  return *base / given;
}

}  // namespace zorvik::sound
