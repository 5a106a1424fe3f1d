// The built-in sound pack (the resource folder's `sfx`, described by its `manifest.json`), its
// listing for the page, and the resolution of an edit's sound reference to a file: "bundled:"
// and a pack sound's identifier, a path (absolute, or relative to the caller's base), or an
// absolute path of a missing file in a folder named `sfx`, found in the pack by its file name.
// The render, the editor export and the local sound preparation resolve through here.
#pragma once

#include "core/app_error.hpp"
#include "core/record.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::sound {

// Records `<resource folder>/sfx` as the pack's folder for the rest of the run when it holds a
// regular file `manifest.json`; answers whether it does. Only the first recording counts: the
// setup step makes it once, before commands are served.
bool record_builtin_sound_pack(const std::filesystem::path& resource_folder);

// The recorded pack folder, or none (the run has no built-in pack).
std::optional<std::filesystem::path> builtin_sfx_dir();

// 1 to 64 characters, each a-z, 0-9 or "-".
bool is_valid_sound_id(std::string_view text);

struct SoundName {
  std::string th;
  std::string en;
  static const core::record::Table& fields();
};

// One sound of the pack as `manifest.json` describes it.
struct ManifestEntry {
  std::string id;
  std::string file;  // a bare file name in the pack folder
  SoundName name;
  std::string category;  // transition, ui, notify, impact, funny or other
  std::string license;
  std::string source;
  std::optional<double> duration_sec;
  static const core::record::Table& fields();
};

struct SoundPackManifest {
  std::uint32_t version = 0;  // read, not used
  std::vector<ManifestEntry> sounds;
  static const core::record::Table& fields();
};

// The valid entries of `<folder>/manifest.json` in file order (the first of an identifier
// wins); empty when the file cannot be read or is not a manifest. Read afresh at every call.
std::vector<ManifestEntry> sfx_read_manifest(const std::filesystem::path& folder);

// One pack sound as the page lists it.
struct BundledSound {
  std::string id;
  std::string path;
  std::string name_th;
  std::string name_en;
  std::string category;
  std::string license;
  std::string source;
  std::optional<double> duration_sec;  // left out when none
  static const core::record::Table& fields();
};

// `sfx_bundled_list`: every valid entry whose file is there, in manifest order; empty without a
// pack.
std::vector<BundledSound> sfx_bundled_list();

// The file a sound reference names. The one failure is `not_found` for a pack sound that is not
// there ("ไม่พบเสียงมาตรฐานของแอป "{id}" ..."); other paths come back unchecked, joined with
// `base` when relative and a base is given.
core::Result<std::filesystem::path> sfx_resolve_file(
    std::string_view reference, const std::optional<std::filesystem::path>& base = std::nullopt);

}  // namespace zorvik::sound
