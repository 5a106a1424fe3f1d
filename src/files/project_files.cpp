/*
 * Makes folders and saves PNG images inside a project for the front end. Both commands first take
 * the project with its hold, then clean the relative path, and answer the full path as text;
 * nothing is made on disk before the checks have passed.
 */
#include "files/project_files.hpp"

#include "core/base64.hpp"
#include "core/try.hpp"
#include "files/beneath.hpp"
#include "files/file_errors.hpp"
#include "files/write_beneath.hpp"
#include "storage/path_text.hpp"

#include <array>

namespace zorvik::files {
namespace {

constexpr std::string_view kPngDataUrlPrefix = "data:image/png;base64,";
// The eight bytes that open every PNG file.
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1A\n";

}  // namespace

TextResult<std::string> files_ensure_dir(std::string_view project_dir, std::string_view rel_path) {
  // `in_use` stays alive to the end of the call because it owns the hold; `project` is only a
  // reference into it.
  auto in_use = TRY(resolve_in_project(project_dir));
  const auto& project = in_use.folder;
  auto cleaned = TRY(validate_rel_path(rel_path));
  auto folder = TRY(folder_beneath_or_text(project, cleaned, true));
  return storage::path_text(folder.path());
}

TextResult<std::string> files_write_png(std::string_view project_dir, std::string_view rel_path,
                                        std::string_view base64) {
  auto in_use = TRY(resolve_in_project(project_dir));
  const auto& project = in_use.folder;
  auto cleaned = TRY(validate_rel_path(rel_path));
  if (path_ext_lower(cleaned) != "png") {
    return std::unexpected(std::string(kPngNameRequired));
  }
  // The prefix is optional: bare base64 is taken as it is.
  if (base64.starts_with(kPngDataUrlPrefix)) {
    base64.remove_prefix(kPngDataUrlPrefix.size());
  }
  const auto image = core::base64_decode(base64);
  if (!image) {
    return std::unexpected(std::string(kPngBadBase64));
  }
  // The limit is on the decoded bytes, so exactly 32 MiB still passes.
  if (image->size() > kMaxPngBytes) {
    return std::unexpected(std::string(kPngTooLarge));
  }
  if (!std::string_view(*image).starts_with(kPngSignature)) {
    return std::unexpected(std::string(kNotPng));
  }
  TRY(write_file_beneath(project, cleaned, *image));
  return storage::path_text(project / cleaned);
}

}  // namespace zorvik::files
