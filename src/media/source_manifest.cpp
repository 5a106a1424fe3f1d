#include "media/source_manifest.hpp"
#include "media/media_errors.hpp"

#include "core/json.hpp"
#include "core/write_atomic.hpp"
#include "storage/read_file.hpp"

#include <nlohmann/json.hpp>

#include <limits>

namespace zorvik::media {
namespace {

using nlohmann::json;

template <typename T>
std::expected<T, std::string> unsigned_member(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) {
    return std::unexpected(std::string("missing ") + key);
  }
  // Only JSON integers: a size written as text or with a fraction makes the record unreadable.
  if (it->is_number_unsigned()) {
    const auto value = it->get<std::uint64_t>();
    if (value <= std::numeric_limits<T>::max()) {
      return static_cast<T>(value);
    }
  } else if (it->is_number_integer() && it->get<std::int64_t>() >= 0) {
    const auto value = static_cast<std::uint64_t>(it->get<std::int64_t>());
    if (value <= std::numeric_limits<T>::max()) {
      return static_cast<T>(value);
    }
  }
  return std::unexpected(std::string("bad ") + key);
}

std::expected<std::string, std::string> text_member(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) {
    return std::unexpected(std::string("missing or bad ") + key);
  }
  return it->get<std::string>();
}

// Missing or null mean none; anything but a text makes the record unreadable.
std::expected<std::optional<std::string>, std::string> optional_text(const json& object,
                                                                     const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) {
    return std::optional<std::string>();
  }
  if (!it->is_string()) {
    return std::unexpected(std::string("bad ") + key);
  }
  return std::optional<std::string>(it->get<std::string>());
}

}  // namespace

nlohmann::ordered_json to_json(const Manifest& manifest) {
  nlohmann::ordered_json out;
  out["version"] = manifest.version;
  out["hash"] = manifest.hash;
  out["originalPath"] = manifest.original_path;
  out["size"] = manifest.size;
  out["mtimeMs"] = manifest.mtime_ms;
  out["importedAt"] = manifest.imported_at;
  out["info"] = to_json(manifest.info);
  out["poster"] = core::value_or_null(manifest.poster);
  out["filmstrip"] = manifest.filmstrip;
  out["audio"] = core::value_or_null(manifest.audio);
  if (manifest.still) {
    out["still"] = *manifest.still;
  }
  if (manifest.middle_hash) {
    out["middleHash"] = *manifest.middle_hash;
  }
  return out;
}

std::expected<Manifest, std::string> parse_manifest(std::string_view text) {
  auto parsed = core::parse_json(text, {.refuse_duplicate_keys = true});
  if (!parsed) {
    return std::unexpected(parsed.error());
  }
  const json& root = *parsed;
  if (!root.is_object()) {
    return std::unexpected("not an object");
  }
  Manifest manifest;
  auto version = unsigned_member<std::uint32_t>(root, "version");
  auto hash = text_member(root, "hash");
  auto original_path = text_member(root, "originalPath");
  auto size = unsigned_member<std::uint64_t>(root, "size");
  auto mtime_ms = unsigned_member<std::uint64_t>(root, "mtimeMs");
  auto imported_at = unsigned_member<std::uint64_t>(root, "importedAt");
  auto poster = optional_text(root, "poster");
  auto audio = optional_text(root, "audio");
  auto still = optional_text(root, "still");
  for (const auto* failure :
       {version ? nullptr : &version.error(), hash ? nullptr : &hash.error(),
        original_path ? nullptr : &original_path.error(), size ? nullptr : &size.error(),
        mtime_ms ? nullptr : &mtime_ms.error(), imported_at ? nullptr : &imported_at.error(),
        poster ? nullptr : &poster.error(), audio ? nullptr : &audio.error(),
        still ? nullptr : &still.error()}) {
    if (failure != nullptr) {
      return std::unexpected(*failure);
    }
  }
  const auto info_it = root.find("info");
  if (info_it == root.end()) {
    return std::unexpected("missing info");
  }
  auto info = read_media_info(*info_it);
  if (!info) {
    return std::unexpected("info: " + info.error());
  }
  const auto filmstrip_it = root.find("filmstrip");
  if (filmstrip_it == root.end() || !filmstrip_it->is_array()) {
    return std::unexpected("missing or bad filmstrip");
  }
  for (const auto& name : *filmstrip_it) {
    if (!name.is_string()) {
      return std::unexpected("bad filmstrip entry");
    }
    manifest.filmstrip.push_back(name.get<std::string>());
  }
  // A key of our own that older records lack; a value that is not a text counts as absent.
  if (const auto it = root.find("middleHash"); it != root.end() && it->is_string()) {
    manifest.middle_hash = it->get<std::string>();
  }
  manifest.version = *version;
  manifest.hash = std::move(*hash);
  manifest.original_path = std::move(*original_path);
  manifest.size = *size;
  manifest.mtime_ms = *mtime_ms;
  manifest.imported_at = *imported_at;
  manifest.info = std::move(*info);
  manifest.poster = std::move(*poster);
  manifest.audio = std::move(*audio);
  manifest.still = std::move(*still);
  return manifest;
}

std::filesystem::path media_source_dir(const std::filesystem::path& project,
                                       std::string_view source_id) {
  return project / "media" / std::string(source_id);
}

bool is_source_id(std::string_view text) {
  return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::optional<Manifest> read_source_manifest(const std::filesystem::path& source_folder) {
  const auto text = storage::read_whole_file(source_folder / kManifestFileName);
  if (!text) {
    return std::nullopt;
  }
  auto manifest = parse_manifest(*text);
  if (!manifest) {
    return std::nullopt;
  }
  return std::move(*manifest);
}

core::Status write_source_manifest(const std::filesystem::path& source_folder,
                                   const Manifest& manifest) {
  std::string bytes;
  bytes.reserve(128);
  try {
    bytes = core::to_pretty(to_json(manifest));
  } catch (const nlohmann::json::exception& error) {
    return std::unexpected(app_error_io_path(kSaveManifestContext, error.what()));
  }
  return core::write_atomic(source_folder / kManifestFileName, bytes);
}

core::AppError app_error_io_path(std::string_view context, std::string json_error_text) {
  return core::app_error_io(context, std::move(json_error_text));
}

}  // namespace zorvik::media
