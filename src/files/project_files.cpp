#include "files/project_files.hpp"

#include "files/beneath.hpp"
#include "files/write_beneath.hpp"
#include "storage/path_text.hpp"

#include <fmt/format.h>

#include <array>

namespace zorvik::files {
namespace {

constexpr std::string_view kPngDataUrlPrefix = "data:image/png;base64,";
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1A\n";

constexpr std::array<int, 256> base64_values() {
  std::array<int, 256> values{};
  values.fill(-1);
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    values[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
  }
  return values;
}

}  // namespace

std::optional<std::string> decode_base64_strict(std::string_view text) {
  static constexpr auto kValues = base64_values();
  if (text.size() % 4 != 0) {
    return std::nullopt;
  }
  std::size_t padding = 0;
  if (text.ends_with("==")) {
    padding = 2;
  } else if (text.ends_with('=')) {
    padding = 1;
  }
  std::string out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int value = 0;
  const std::size_t digits = text.size() - padding;
  for (std::size_t i = 0; i < digits; ++i) {
    value = kValues[static_cast<unsigned char>(text[i])];
    if (value < 0) {
      return std::nullopt;  // "=" inside the text lands here too
    }
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    if (i % 4 == 3) {
      out.push_back(static_cast<char>(bits >> 16));
      out.push_back(static_cast<char>(bits >> 8));
      out.push_back(static_cast<char>(bits));
      bits = 0;
    }
  }
  // The last group: two digits carry one byte and four spare bits, three carry two bytes and two
  // spare bits; a set spare bit means the text was not made by a standard encoder.
  if (padding == 2) {
    if ((value & 0x0F) != 0) {
      return std::nullopt;
    }
    out.push_back(static_cast<char>(bits >> 4));
  } else if (padding == 1) {
    if ((value & 0x03) != 0) {
      return std::nullopt;
    }
    out.push_back(static_cast<char>(bits >> 10));
    out.push_back(static_cast<char>(bits >> 2));
  }
  return out;
}

TextResult<std::string> files_ensure_dir(std::string_view project_dir, std::string_view rel_path) {
  auto project = resolve_in_project(project_dir);
  if (!project) {
    return std::unexpected(project.error());
  }
  auto cleaned = validate_rel_path(rel_path);
  if (!cleaned) {
    return std::unexpected(cleaned.error());
  }
  auto folder = folder_beneath_or_text(*project, *cleaned, true);
  if (!folder) {
    return std::unexpected(folder.error());
  }
  return storage::path_text(folder->path());
}

TextResult<std::string> files_write_png(std::string_view project_dir, std::string_view rel_path,
                                        std::string_view base64) {
  auto project = resolve_in_project(project_dir);
  if (!project) {
    return std::unexpected(project.error());
  }
  auto cleaned = validate_rel_path(rel_path);
  if (!cleaned) {
    return std::unexpected(cleaned.error());
  }
  if (path_ext_lower(*cleaned) != "png") {
    return std::unexpected(std::string("ไฟล์ต้องลงท้ายด้วย .png"));
  }
  if (base64.starts_with(kPngDataUrlPrefix)) {
    base64.remove_prefix(kPngDataUrlPrefix.size());
  }
  const auto image = decode_base64_strict(base64);
  if (!image) {
    return std::unexpected(std::string("ข้อมูลรูปไม่ถูกต้อง (base64)"));
  }
  if (image->size() > kMaxPngBytes) {
    return std::unexpected(std::string("รูปใหญ่เกินไป"));
  }
  if (!std::string_view(*image).starts_with(kPngSignature)) {
    return std::unexpected(std::string("ข้อมูลไม่ใช่ไฟล์ PNG"));
  }
  if (auto written = write_file_beneath(*project, *cleaned, *image); !written) {
    return std::unexpected(written.error());
  }
  return storage::path_text(*project / *cleaned);
}

}  // namespace zorvik::files
