// Reading a brand-kit office document: the pictures it holds (listed from the ZIP table alone,
// one read under the image limits) and the whole reading of its format, text, pages, theme,
// colours, fonts and pictures. Refusals are Thai texts.
#pragma once

#include "brandkit/brand_folder.hpp"
#include "brandkit/doc_scan.hpp"
#include "core/record.hpp"
#include "storage/text_result.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::brandkit {

class DocZip;

struct DocImage {
  std::string entry;
  std::uint64_t size = 0;  // declared uncompressed
  std::string ext;
  // entry, size, ext.
  static const core::record::Table& fields();
};

struct DocImages {
  std::vector<DocImage> images;  // at most 40
  std::uint32_t skipped = 0;     // emf, wmf, tif, tiff, pdf in the media folder
};

DocImages collect_doc_images(const DocZip& zip, std::string_view media_prefix);
std::optional<DocImage> find_doc_thumbnail(const DocZip& zip,
                                           std::span<const std::string_view> candidates);

// One picture of a brand document, read under the image limits; the entry name is judged before
// the file is opened.
storage::TextResult<std::string> doc_extract_image(const std::filesystem::path& data,
                                                   const std::filesystem::path& path,
                                                   std::string_view entry);

// The picture stored in the channel's brand kit.
storage::TextResult<BrandFile> doc_save_image(const std::filesystem::path& data,
                                              std::string_view channel,
                                              const std::filesystem::path& path,
                                              std::string_view entry);

struct DocReadResult {
  std::string format;
  std::string text;
  std::uint32_t pages = 0;
  std::optional<std::string> theme_name;
  bool default_theme = false;
  std::vector<DocThemeColor> theme_colors;
  std::vector<DocUsedColor> used_colors;
  std::vector<DocFont> fonts;
  std::vector<DocImage> images;
  std::optional<DocImage> thumbnail;
  std::uint32_t skipped_images = 0;
  bool text_unreadable = false;

  // format, text, pages, themeName, defaultTheme, themeColors, usedColors, fonts, images,
  // thumbnail, skippedImages, textUnreadable; none as null.
  static const core::record::Table& fields();
};

storage::TextResult<DocReadResult> brandkit_doc_read(const std::filesystem::path& data,
                                                     const std::filesystem::path& path);

}  // namespace zorvik::brandkit
