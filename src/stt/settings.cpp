/*
 * Finds the folders of speech to text, loads and saves its settings, and settles which engine
 * runs. Reading and writing share one field table, so the JSON names live in one place. Loading
 * falls back to the defaults instead of reporting an error, while saving does report one. Neither
 * takes the settings lock, so a caller that reads, changes and saves must hold it across all three
 * steps. The engine decision gets the key's presence and the local engine's readiness as flags and
 * looks up nothing itself.
 */
#include "stt/settings.hpp"

#include "core/ascii_text.hpp"
#include "core/atomic_file.hpp"
#include "core/current_executable.hpp"
#include "core/data_folder.hpp"
#include "core/json.hpp"
#include "core/read_file.hpp"
#include "secrets/keychain.hpp"
#include "stt/transcript.hpp"
#include "stt/unicode_text.hpp"

#include <nlohmann/json.hpp>

#include <array>

namespace zorvik::stt {
namespace {

constexpr std::size_t kPromptLimit = 220;
// Three settings: a file far larger is none of ours.
constexpr std::uint64_t kMaxSttSettingsBytes = 1024 * 1024;
// In the order of `SttEngine`, whose values start at 1: `whisper` is 3 and maps to index 2. A new
// engine needs its word at the matching place, or `engine_name` returns the wrong one or throws
// from `at`.
constexpr std::array<std::string_view, 3> kEngineWords = {"auto", "elevenlabs", "whisper"};

bool is_control(char32_t cp) {
  return cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F);
}

}  // namespace

core::Result<SttPaths> stt_paths() {
  const auto data = core::app_data_folder();
  if (!data) {
    return std::unexpected(
        core::error_with_detail(core::app_error_new("internal", "หาโฟลเดอร์ข้อมูลของแอปไม่พบ"),
                                "no usable XDG_DATA_HOME or HOME"));
  }
  SttPaths paths;
  paths.stt_folder = *data / "stt";
  paths.settings_file = *data / "stt-settings.json";
  // Unlike the data folder, these two may be missing without an error; the field then stays empty
  // and its users must check for that.
  if (auto resources = core::resource_folder("zorvik")) {
    paths.resource_folder = std::move(*resources);
  }
  if (auto executable = core::current_executable()) {
    paths.executable_folder = executable->parent_path();
  }
  return paths;
}

std::string_view engine_name(SttEngine engine) {
  return kEngineWords.at(static_cast<std::size_t>(engine) - 1);
}

core::record::Words record_words(SttEngine) {
  return {kEngineWords, 1};
}

const core::record::Table& SttSettings::fields() {
  namespace record = core::record;
  // Static, like the table below, so the returned reference stays valid after the call.
  static constexpr record::Field kFields[] = {
      record::defaulted<&SttSettings::engine>("engine"),
      record::optional<&SttSettings::model>("model"),
      record::defaulted<&SttSettings::use_gpu>("useGpu"),
  };
  static constexpr record::Table kTable{"SttSettings", kFields};
  return kTable;
}

SttSettings parse_stt_settings(std::string_view text) {
  // A repeated key is refused, so neither of two values wins silently. Any failure here yields
  // automatic choice, no model and GPU on.
  auto parsed = core::parse_json(text, {.refuse_duplicate_keys = true, .refuse_bom = true});
  if (!parsed) {
    return {};
  }
  auto settings = core::record::read<SttSettings>(*parsed);
  if (!settings) {
    return {};
  }
  return std::move(*settings);
}

SttSettings read_stt_settings(const std::filesystem::path& settings_file) {
  const auto bytes = core::read_file(settings_file, kMaxSttSettingsBytes);
  if (!bytes) {
    return {};
  }
  return parse_stt_settings(*bytes);
}

std::expected<void, std::string> save_stt_settings(const std::filesystem::path& settings_file,
                                                   const SttSettings& settings) {
  std::string text;
  // The text is complete before the file is touched, so a throw while building it becomes an error
  // with the old settings still in place.
  try {
    text = core::to_pretty(core::record::write(settings));
  } catch (const std::exception& failure) {
    return std::unexpected(std::string(failure.what()));
  }
  // The one whole-file writer: a uniquely named sibling renamed over the file, folder created.
  if (const auto written = core::write_file_replace(settings_file, text); !written) {
    return std::unexpected(written.error().os_text());
  }
  return {};
}

// Created at first use and shared by the whole process. The mutex is not recursive: a holder must
// not call anything that locks it again, such as the model download's selection step.
std::mutex& stt_settings_lock() {
  static std::mutex lock;
  return lock;
}

core::AppError settings_save_error(std::string detail) {
  return core::error_with_detail(core::app_error_new("io", "บันทึกการตั้งค่าไม่สำเร็จ"),
                                 std::move(detail));
}

std::optional<SttEngine> parse_engine_name(std::string_view text) {
  const std::string name = core::ascii_lower(core::trim_unicode(text));
  if (name == "auto") {
    return SttEngine::auto_;
  }
  if (name == "whisper" || name == "local") {
    return SttEngine::whisper;
  }
  if (name == "elevenlabs" || name == "scribe") {
    return SttEngine::elevenlabs;
  }
  return std::nullopt;
}

std::optional<std::string> normalize_prompt(std::string_view text) {
  std::u32string joined;
  bool pending_space = false;
  for (char32_t cp : utf8_code_points(text)) {
    if (is_control(cp)) {
      cp = U' ';
    }
    if (core::is_unicode_space(cp)) {
      // A gap is remembered, not written: it becomes one space when the next visible character
      // arrives. Leading gaps are dropped because `joined` is still empty, trailing ones because
      // nothing follows. Tab, `a`, newline, space, `b`, space gives `a b`.
      pending_space = !joined.empty();
      continue;
    }
    if (pending_space) {
      joined.push_back(U' ');
      pending_space = false;
    }
    joined.push_back(cp);
  }
  // Counted on decoded code points, so the cut cannot split a UTF-8 sequence: 220 Thai letters
  // stay whole at 660 bytes.
  if (joined.size() > kPromptLimit) {
    joined.resize(kPromptLimit);
  }
  if (joined.empty()) {
    return std::nullopt;
  }
  std::string out;
  for (const char32_t cp : joined) {
    append_utf8(out, cp);
  }
  return out;
}

core::Result<std::string> read_elevenlabs_key() {
  auto stored = secrets::keychain_get("key.elevenlabs");
  if (!stored) {
    return std::unexpected(core::error_with_detail(
        core::app_error_new("keychain", "อ่าน key จาก Keychain ไม่ได้"), stored.error()));
  }
  // The outer result tells whether the keychain could be read, the inner optional whether it holds
  // an entry; the tests must keep this order before the value is used.
  if (!*stored || core::is_blank(**stored)) {
    return std::unexpected(core::app_error_new(
        "no_key", "ยังไม่ได้บันทึก key ของ ElevenLabs ใส่ key ที่หน้าตั้งค่า AI ก่อนถอดเสียง"));
  }
  return core::trim_unicode(**stored);
}

core::AppError no_stt_error() {
  return core::app_error_new(
      "no_stt", "ยังไม่มีวิธีถอดเสียง ใส่ key ของ ElevenLabs หรือดาวน์โหลดโมเดล Whisper ในหน้าตั้งค่าก่อน");
}

core::AppError unknown_engine_error() {
  return core::app_error_new("invalid_request", "ไม่รู้จักตัวถอดเสียงที่เลือก");
}

core::Result<SttEngine> resolve_effective_engine(SttEngine setting, bool key_present,
                                                 bool local_ready) {
  // An explicit engine is returned without a look at either flag, so its key or model may still be
  // missing when it starts.
  switch (setting) {
    case SttEngine::elevenlabs:
    case SttEngine::whisper:
      return setting;
    case SttEngine::auto_:
      break;
  }
  if (key_present) {
    return SttEngine::elevenlabs;
  }
  if (local_ready) {
    return SttEngine::whisper;
  }
  return std::unexpected(no_stt_error());
}

}  // namespace zorvik::stt
