// The user's own sound folders and the page's per-sound corrections: `LocalSfxSettings`, kept in
// `sfx-local.json` in the data folder, read and saved whole by `sfx_local_get` / `sfx_local_set`.
// The back end itself uses only the folder list (the local scan); the corrections and the AI
// switch are the page's, checked and stored without being interpreted.
#pragma once

#include "core/app_error.hpp"
#include "core/record.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::sound {

inline constexpr std::size_t kMaxSoundFolders = 20;
inline constexpr std::size_t kMaxSoundOverrides = 6000;
inline constexpr std::size_t kMaxOverrideBytes = 399;

struct LocalSfxSettings {
  std::vector<std::string> folders;                 // as the user chose them
  std::map<std::string, nlohmann::json> overrides;  // path key -> the page's correction
  bool ai_voice = false;
  static const core::record::Table& fields();
};

// The key of a local path whatever its surrounding white space, kind of slash or "/./"
// segments: trimmed, backslashes made "/", each "/./" made "/" in one pass. Letter case is kept:
// the file systems here tell "Sounds" from "sounds".
std::string to_forward_slashes(std::string_view path);

// A folder text that may be saved and scanned: an absolute path without a NUL. A relative one
// would be taken against whatever the working folder happens to be, and the system would cut a
// path at its NUL and list another folder than the one shown.
bool is_sound_folder_text(std::string_view folder);

// The settings in the file at `path`; the defaults when it is missing, unreadable or not valid
// settings (a key given twice included).
LocalSfxSettings local_sfx_settings_from_json(const std::filesystem::path& path);

// `sfx_local_get`.
core::Result<LocalSfxSettings> sfx_local_get();

// `sfx_local_set`: the folders trimmed and de-duplicated by path key (at most 20, each one that
// `is_sound_folder_text` accepts, else `invalid_request` and nothing written), the
// corrections checked (at most 6000 received; blank keys, values that are not objects or longer
// than 399 bytes dropped), written whole; answers what was saved.
core::Result<LocalSfxSettings> sfx_local_set(const LocalSfxSettings& settings);

}  // namespace zorvik::sound
