// Speech to text's own state: its folders, the settings file `stt-settings.json` with the one
// lock that serialises its changes, the ElevenLabs key, engine names, the vocabulary prompt and
// the rule that turns the chosen engine into the one that runs.
#pragma once

#include "core/app_error.hpp"
#include "core/record.hpp"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::stt {

struct SttPaths {
  std::filesystem::path stt_folder;  // <data folder>/stt: models, engine packs, last-run.json
  std::optional<std::filesystem::path> resource_folder;
  std::optional<std::filesystem::path> executable_folder;
  std::filesystem::path settings_file;  // <configuration folder>/stt-settings.json
};

// Resolved anew at every call; nothing is created. The configuration folder is the data folder.
core::Result<SttPaths> stt_paths();

enum class SttEngine { auto_ = 1, elevenlabs, whisper };

// "auto", "elevenlabs", "whisper": the names stored and shown.
std::string_view engine_name(SttEngine engine);
core::record::Words record_words(SttEngine);

struct SttSettings {
  SttEngine engine = SttEngine::auto_;
  std::optional<std::string> model;
  bool use_gpu = true;

  bool operator==(const SttSettings&) const = default;
  // engine, model (null when none), useGpu; a missing engine or useGpu keeps its default.
  static const core::record::Table& fields();
};

// The defaults for a missing, unreadable or malformed file (any bad field spoils all three).
SttSettings read_stt_settings(const std::filesystem::path& settings_file);
SttSettings parse_stt_settings(std::string_view text);

// Creates the folder and replaces the file whole (a temporary sibling renamed over it). The error
// is the system's or the JSON writer's text; the previous file then stays.
std::expected<void, std::string> save_stt_settings(const std::filesystem::path& settings_file,
                                                   const SttSettings& settings);

// Held by every read-modify-write of the settings file, from the read to the end of the save.
std::mutex& stt_settings_lock();

// `internal` "หาโฟลเดอร์ข้อมูลของแอปไม่พบ" and friends; `io` "บันทึกการตั้งค่าไม่สำเร็จ".
core::AppError settings_save_error(std::string detail);

// Trimmed, ASCII lower-cased: "auto"; "whisper" or "local"; "elevenlabs" or "scribe".
std::optional<SttEngine> parse_engine_name(std::string_view text);

// Control characters to spaces, runs of white space to one space, trimmed, at most 220 code
// points; none when nothing is left.
std::optional<std::string> normalize_prompt(std::string_view text);

// `key.elevenlabs` without surrounding white space; `keychain` when the store cannot be read,
// `no_key` when there is no entry or only white space.
core::Result<std::string> read_elevenlabs_key();

// An explicit choice wins; auto: the cloud when a key is stored, else the local engine when it
// is ready, else `no_stt`.
core::Result<SttEngine> resolve_effective_engine(SttEngine setting, bool key_present,
                                                 bool local_ready);

core::AppError no_stt_error();
core::AppError unknown_engine_error();

}  // namespace zorvik::stt
