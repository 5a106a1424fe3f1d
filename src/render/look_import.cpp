/*
 * Imports a `.cube` file by checking its extension and size, parsing it, hashing its bytes and
 * storing a copy named after the hash. The cheap checks come first, and the folder is not touched
 * until the parse has succeeded. color_lut_import finds the data folder, calls lut_import_task
 * with the looks folder inside it, and turns exceptions from that call into an error result.
 */
#include "render/look_import.hpp"

#include "core/ascii_text.hpp"
#include "core/read_file.hpp"
#include "core/sha256.hpp"
#include "core/utf8.hpp"
#include "core/write_atomic.hpp"
#include "storage/data_dir.hpp"

#include <exception>
#include <system_error>

namespace zorvik::render {

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMaxCubeBytes = 16ull * 1024 * 1024;
constexpr std::size_t kNameChars = 40;
constexpr std::string_view kLooksFolder = "looks";

constexpr std::string_view kPickCube = "เลือกไฟล์ .cube";
constexpr std::string_view kMissing = "ไม่พบไฟล์";
constexpr std::string_view kTooLarge = "ไฟล์สีใหญ่เกินไป (เกิน 16 MB)";
constexpr std::string_view kReadContext = "อ่านไฟล์สี";
constexpr std::string_view kFolderContext = "สร้างโฟลเดอร์ไฟล์สี";
constexpr std::string_view kCopyContext = "คัดลอกไฟล์สี";
constexpr std::string_view kNoDataFolder = "หาโฟลเดอร์ข้อมูลแอปไม่พบ";
constexpr std::string_view kImportFailed = "นำเข้าไฟล์สีไม่สำเร็จ";

// The stem's first 40 characters; "LUT" without one or when it is not UTF-8.
std::string look_name(const fs::path& path) {
  const std::string stem = path.stem().string();
  if (stem.empty() || !core::is_valid_utf8(stem)) {
    return "LUT";
  }
  std::size_t i = 0;
  // Counts code points rather than bytes, so the cut never falls inside a character: 40 Thai
  // letters take 120 bytes.
  for (std::size_t chars = 0; i < stem.size() && chars < kNameChars; ++chars) {
    core::next_code_point(stem, i);
  }
  return stem.substr(0, i);
}

}  // namespace

// The table and its fields are static, so the returned reference stays valid for the life of the
// program.
const core::record::Table& LookImport::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&LookImport::id>("id"),           record::written<&LookImport::name>("name"),
      record::written<&LookImport::path>("path"),       record::written<&LookImport::size>("size"),
      record::written<&LookImport::preview>("preview"),
  };
  static constexpr record::Table kTable{"LookImport", kFields};
  return kTable;
}

core::Result<LookImport> lut_import_task(const fs::path& path, const fs::path& looks_dir) {
  // The has_extension test keeps substr(1) away from an empty string, where it would throw.
  // "Warm.CUBE" passes as "cube", while a file named just ".cube" has no extension by the
  // library's rules and is refused.
  const std::string extension = path.has_extension() ? path.extension().string().substr(1) : "";
  if (core::ascii_lower(extension) != "cube") {
    return std::unexpected(core::app_error_new("invalid_request", std::string(kPickCube)));
  }
  std::error_code error;
  // Whatever makes the size unreadable is reported as `not_found`, including a path that is a
  // folder.
  const auto size = fs::file_size(path, error);
  if (error) {
    return std::unexpected(core::app_error_new("not_found", std::string(kMissing)));
  }
  if (size > kMaxCubeBytes) {
    return std::unexpected(core::app_error_new("invalid_request", std::string(kTooLarge)));
  }
  // The limit is passed again because the file can grow between the size check and the read.
  auto bytes = core::read_file(path, kMaxCubeBytes, core::LastLink::follow);
  if (!bytes) {
    return std::unexpected(core::app_error_io(kReadContext, bytes.error()));
  }
  // Only the parser sees the converted text. The hash and the stored copy below use the bytes as
  // read, so the identifier stands for the exact file content.
  auto cube = parse_cube(core::utf8_lossy(*bytes));
  if (!cube) {
    return std::unexpected(core::app_error_new("invalid_request", std::move(cube.error())));
  }
  core::Sha256 digest;
  digest.update(*bytes);
  const std::string id = digest.hex().substr(0, 32);

  if (const auto made = storage::create_folder_all(looks_dir)) {
    return std::unexpected(core::app_error_io(kFolderContext, made));
  }
  const fs::path stored = looks_dir / (id + ".cube");
  // With the error argument exists does not throw, and a failed check answers false, so the write
  // is then tried and reports the real problem.
  if (!fs::exists(stored, error)) {
    // The writer's temporary name is unique to this run, so two imports of one file never
    // move each other's half-written copy into place; the last rename wins with equal bytes.
    if (auto written = core::write_atomic(stored, *bytes, kCopyContext); !written) {
      return std::unexpected(std::move(written.error()));
    }
  }
  // The name comes from the picked file, not from the stored copy: importing the same bytes under
  // a second name gives the same id and path with the new name.
  return LookImport{.id = id,
                    .name = look_name(path),
                    .path = stored.string(),
                    .size = cube->size,
                    .preview = look_preview(*cube)};
}

core::Result<LookImport> color_lut_import(const fs::path& path) {
  const auto data_folder = storage::resolve_app_data_dir();
  if (!data_folder) {
    auto failed = core::app_error_new("internal", std::string(kNoDataFolder));
    return std::unexpected(core::error_with_detail(std::move(failed), data_folder.error()));
  }
  // Covers exceptions such as a failed allocation or a path conversion, so the caller gets an
  // error result in those cases too.
  try {
    return lut_import_task(path, *data_folder / kLooksFolder);
  } catch (const std::exception& failure) {
    return std::unexpected(core::error_with_detail(
        core::app_error_new("internal", std::string(kImportFailed)), failure.what()));
  }
}

}  // namespace zorvik::render
