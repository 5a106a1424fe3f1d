/*
 * Turns a source folder's record into JSON text and back, driven by one field table that serves
 * both directions. Reading goes from the size-capped file through the parser to a `Manifest`, and
 * the table's readers drop derived names that could point outside the folder. Writing builds the
 * whole text in memory before the file is touched. No state is kept between calls, and no lock is
 * taken here.
 */
#include "media/source_manifest.hpp"
#include "media/media_errors.hpp"

#include "core/json.hpp"
#include "core/read_file.hpp"
#include "core/try.hpp"
#include "core/write_atomic.hpp"

#include <nlohmann/json.hpp>

namespace zorvik::media {
namespace {

// A record is a probe result and a few names: a file far larger is no record of ours.
constexpr std::uint64_t kMaxManifestBytes = 4 * 1024 * 1024;

// A key of our own that older records lack; a value that is not a text counts as absent.
core::record::Read<std::optional<std::string>> read_middle_hash(const nlohmann::json& value) {
  if (!value.is_string()) {
    return std::nullopt;
  }
  return value.get<std::string>();
}

// A derived file's name: a text (another type makes the record unreadable, as for any key), none
// when it is not a plain file name.
core::record::Read<std::optional<std::string>> read_file_name(const nlohmann::json& value) {
  auto name = TRY(core::record::read_path(value));
  if (!is_plain_file_name(name)) {
    return std::nullopt;
  }
  return name;
}

// Filters name by name, keeping the order of the rest: ["a.jpg", "../b.jpg", ""] becomes
// ["a.jpg"]. A value of the wrong type stays an error.
core::record::Read<std::vector<std::string>> read_file_names(const nlohmann::json& value) {
  auto names = core::record::read_value<std::vector<std::string>>(value);
  if (names) {
    std::erase_if(*names, [](const std::string& name) { return !is_plain_file_name(name); });
  }
  return names;
}

}  // namespace

const core::record::Table& Manifest::fields() {
  namespace record = core::record;
  // A key added later has to be optional, as `middleHash` is, or records written before it would
  // no longer parse.
  static constexpr record::Field kFields[] = {
      record::required<&Manifest::version>("version"),
      record::required<&Manifest::hash>("hash"),
      record::required<&Manifest::original_path>("originalPath"),
      record::required<&Manifest::size>("size"),
      record::required<&Manifest::mtime_ms>("mtimeMs"),
      record::required<&Manifest::imported_at>("importedAt"),
      record::required<&Manifest::info>("info"),
      record::optional<&Manifest::poster, read_file_name>("poster"),
      record::required<&Manifest::filmstrip, read_file_names>("filmstrip"),
      record::optional<&Manifest::audio, read_file_name>("audio"),
      record::optional<&Manifest::still, read_file_name>("still", record::Empty::omit),
      record::optional<&Manifest::middle_hash, read_middle_hash>("middleHash", record::Empty::omit),
  };
  static constexpr record::Table kTable{"Manifest", kFields};
  return kTable;
}

std::expected<Manifest, std::string> parse_manifest(std::string_view text) {
  return core::record::message_of(core::record::read_text<Manifest>(text));
}

std::filesystem::path media_source_dir(const std::filesystem::path& project,
                                       std::string_view source_id) {
  // An absolute right-hand side would replace `project` altogether under this operator; an id that
  // passes `is_source_id` cannot be one.
  return project / "media" / std::string(source_id);
}

bool is_plain_file_name(std::string_view name) {
  // The explicit length 2 keeps the NUL in the searched set, since a view made from the bare
  // literal would end before it. Only the exact names "." and ".." are refused, so "..a.jpg"
  // passes.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool is_source_id(std::string_view text) {
  // Upper-case digits fail too.
  return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::optional<Manifest> read_source_manifest(const std::filesystem::path& source_folder) {
  const auto text = core::read_file(source_folder / kManifestFileName, kMaxManifestBytes);
  if (!text) {
    return std::nullopt;
  }
  // The parser's reason is dropped here; a caller that needs it has to use `parse_manifest`
  // itself.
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
    // Serialising can throw, by default in this library on a string that is not valid UTF-8. It
    // happens before the write, so a failure leaves an existing record as it was.
    bytes = core::to_pretty(core::record::write(manifest));
  } catch (const nlohmann::json::exception& error) {
    return std::unexpected(
        app_error_io_path(kSaveManifestContext, core::json_library_failure(error)));
  }
  return core::write_atomic(source_folder / kManifestFileName, bytes);
}

core::AppError app_error_io_path(std::string_view context, std::string json_error_text) {
  return core::app_error_io(context, std::move(json_error_text));
}

}  // namespace zorvik::media
