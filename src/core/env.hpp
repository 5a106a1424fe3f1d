// Environment-variable overrides of the program's own settings (a tool folder, a model file, a
// developer switch). An override named `FFMPEG_DIR` is read from `ZORVIK_FFMPEG_DIR`, or, when
// that variable does not exist at all, from `ROROV_PELLACOR_FFMPEG_DIR` (the former product
// name), so set-ups made for the former product keep working. Read at every call; nothing is
// cached. The desktop's base-folder variables (`HOME`, `XDG_DATA_HOME`…) are read here too.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::core {

inline constexpr std::string_view kEnvOverridePrefix = "ZORVIK_";
inline constexpr std::string_view kFormerEnvOverridePrefix = "ROROV_PELLACOR_";

// The raw value (bytes as the environment holds them). An existing empty `ZORVIK_` variable
// counts as set and hides the former-prefix one.
std::optional<std::string> env_override(std::string_view name);

// The same lookup, answered only when the value is valid UTF-8 text. An invalid value answers
// nothing; it does not send the lookup on to the former prefix.
std::optional<std::string> env_override_utf8(std::string_view name);

// The variable `name` (no prefix) as an absolute path. Unset, empty or relative gives nothing: a
// relative value is invalid by the base-directory rules and is ignored.
std::optional<std::filesystem::path> absolute_env_path(const char* name);

}  // namespace zorvik::core
