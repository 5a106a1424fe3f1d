/*
 * Turns an office document into one DocReadResult, or hands out a single picture from it.
 * brandkit_doc_read checks the path, opens the ZIP and picks a reader by kind. The readers put
 * pages, theme and pictures straight into the result, while text, colours and fonts gather in a
 * shared DocScan that finish_doc_scan sums up at the end. The XML reads of one document draw on a
 * single byte budget passed by reference, so parts read first have first claim on it. Extracting
 * and saving a picture take a separate path with a budget of their own.
 */
#include "brandkit/doc_read.hpp"

#include "brandkit/brandkit_texts.hpp"
#include "brandkit/doc_zip.hpp"
#include "core/ascii_text.hpp"
#include "core/try.hpp"

#include <algorithm>
#include <array>

namespace zorvik::brandkit {
namespace {

// The bound is inclusive: a picture declaring 1500 bytes is listed, one of 1499 is left out and
// not counted as skipped.
constexpr std::uint64_t kMinListedImage = 1'500;
constexpr std::size_t kMaxListedImages = 40;
constexpr std::size_t kMaxSlides = 300;
constexpr std::array<std::string_view, 7> kPictureKinds = {"png", "jpg",  "jpeg", "gif",
                                                           "bmp", "webp", "svg"};
constexpr std::array<std::string_view, 5> kCountedKinds = {"emf", "wmf", "tif", "tiff", "pdf"};
// These are case-sensitive prefixes, so "docProps/thumbnail." takes any ending and the kind test
// in doc_extract_image narrows it. A folder or thumbnail name that a reader starts listing must be
// covered here too, or its pictures cannot be extracted.
constexpr std::array<std::string_view, 9> kExtractable = {
    "ppt/media/",  "word/media/",         "Pictures/",
    "Data/",       "docProps/thumbnail.", "Thumbnails/thumbnail.png",
    "preview.jpg", "preview-web.jpg",     "QuickLook/Thumbnail.jpg"};
constexpr std::array<std::string_view, 3> kOfficeThumbs = {
    "docProps/thumbnail.jpeg", "docProps/thumbnail.jpg", "docProps/thumbnail.png"};
constexpr std::array<std::string_view, 1> kOdfThumbs = {"Thumbnails/thumbnail.png"};
constexpr std::array<std::string_view, 3> kKeynoteThumbs = {
    "preview.jpg", "QuickLook/Thumbnail.jpg", "preview-web.jpg"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Returns a view into the argument, which must outlive it. "ppt/media/a.png" gives "a.png"; a name
// without a slash comes back whole.
std::string_view last_component(std::string_view name) {
  const auto slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

std::unexpected<std::string> refuse_doc(std::string_view text) {
  return std::unexpected(std::string(text));
}

void fill_images(DocReadResult& result, const DocZip& zip, std::string_view prefix,
                 std::span<const std::string_view> thumbs) {
  auto found = collect_doc_images(zip, prefix);
  result.images = std::move(found.images);
  result.skipped_images = found.skipped;
  result.thumbnail = find_doc_thumbnail(zip, thumbs);
}

// Overwrites the result's fonts instead of adding to them, so it has to run before
// brandkit_doc_read appends the used fonts. A theme part that can't be read leaves the theme
// fields at their defaults and does not fail the document.
void apply_theme(DocReadResult& result, const DocZip& zip, std::string_view part,
                 std::uint64_t& budget) {
  const auto text = read_xml_entry(zip, part, budget);
  if (!text) {
    return;
  }
  auto theme = parse_theme_xml(*text);
  result.theme_name = std::move(theme.name);
  result.theme_colors = std::move(theme.colors);
  result.fonts = std::move(theme.fonts);
  result.default_theme = theme.stock;
}

bool has_entry(const DocZip& zip, std::string_view name) {
  return !zip.entries().empty() && zip.find(name) != nullptr;
}

}  // namespace

const core::record::Table& DocImage::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&DocImage::entry>("entry"),
      record::written<&DocImage::size>("size"),
      record::written<&DocImage::ext>("ext"),
  };
  static constexpr record::Table kTable{"DocImage", kFields};
  return kTable;
}

const core::record::Table& DocReadResult::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&DocReadResult::format>("format"),
      record::written<&DocReadResult::text>("text"),
      record::written<&DocReadResult::pages>("pages"),
      record::written<&DocReadResult::theme_name>("themeName"),
      record::written<&DocReadResult::default_theme>("defaultTheme"),
      record::written<&DocReadResult::theme_colors>("themeColors"),
      record::written<&DocReadResult::used_colors>("usedColors"),
      record::written<&DocReadResult::fonts>("fonts"),
      record::written<&DocReadResult::images>("images"),
      record::written<&DocReadResult::thumbnail>("thumbnail"),
      record::written<&DocReadResult::skipped_images>("skippedImages"),
      record::written<&DocReadResult::text_unreadable>("textUnreadable"),
  };
  static constexpr record::Table kTable{"DocReadResult", kFields};
  return kTable;
}

// Filters, then sorts, then cuts, so the 40 pictures kept are the first in sorted order, not the
// first in the archive. Pictures dropped by name, by size or by the cut do not raise skipped.
DocImages collect_doc_images(const DocZip& zip, std::string_view prefix) {
  DocImages out;
  for (const auto& entry : zip.entries()) {
    // doc_extract_image refuses names with "..", so listing one would offer a picture that cannot
    // be fetched.
    if (entry.folder || !entry.name.starts_with(prefix) ||
        entry.name.find("..") != std::string::npos) {
      continue;
    }
    const std::string ext = entry_ext_lower(entry.name);
    if (listed(kPictureKinds, ext)) {
      const std::string base = core::ascii_lower(last_component(entry.name));
      if (base.find("-small") != std::string::npos || base.starts_with("mt-") ||
          base.starts_with("st-")) {
        continue;
      }
      if (entry.size >= kMinListedImage && entry.size <= kImageEntryLimit) {
        out.images.push_back({entry.name, entry.size, ext});
      }
    } else if (listed(kCountedKinds, ext)) {
      ++out.skipped;
    }
  }
  // The number is compared first because plain string order puts image10.png before image2.png.
  // Names break ties, so the archive's own order does not matter.
  std::stable_sort(out.images.begin(), out.images.end(), [](const DocImage& a, const DocImage& b) {
    const auto na = entry_number(a.entry);
    const auto nb = entry_number(b.entry);
    return na != nb ? na < nb : a.entry < b.entry;
  });
  if (out.images.size() > kMaxListedImages) {
    out.images.resize(kMaxListedImages);
  }
  return out;
}

std::optional<DocImage> find_doc_thumbnail(const DocZip& zip,
                                           std::span<const std::string_view> candidates) {
  for (const auto candidate : candidates) {
    const auto* entry = zip.find(candidate);
    // An empty or oversized candidate does not end the search; the next name is tried. The
    // 1500-byte minimum of the picture list does not apply here.
    if (entry != nullptr && !entry->folder && entry->size > 0 && entry->size <= kImageEntryLimit) {
      return DocImage{entry->name, entry->size, entry_ext_lower(entry->name)};
    }
  }
  return std::nullopt;
}

storage::TextResult<std::string> doc_extract_image(const std::filesystem::path& data,
                                                   const std::filesystem::path& path,
                                                   std::string_view entry) {
  const BrandDoc doc = TRY(check_brand_doc(data, path));
  const bool extractable = std::any_of(kExtractable.begin(), kExtractable.end(),
                                       [&](std::string_view p) { return entry.starts_with(p); });
  // The name has to pass every test: "ppt/media/Logo.PNG" does, since the ending is compared in
  // lower case, while "ppt/media/chart.emf" fails on its kind and "ppt/slides/a.png" on its
  // prefix.
  if (entry.find("..") != std::string_view::npos || entry.starts_with('/') ||
      !listed(kPictureKinds, entry_ext_lower(entry)) || !extractable) {
    return refuse_doc(texts::kNotPictureInFile);
  }
  const DocZip zip = TRY(open_doc_zip(doc));
  std::uint64_t budget = kImageEntryLimit;
  return read_zip_entry(zip, entry, kImageEntryLimit, budget);
}

storage::TextResult<BrandFile> doc_save_image(const std::filesystem::path& data,
                                              std::string_view channel,
                                              const std::filesystem::path& path,
                                              std::string_view entry) {
  // Extraction comes first, so a refused name or a failed read returns here and nothing is saved.
  const std::string bytes = TRY(doc_extract_image(data, path, entry));
  return save_brand_image(data, channel, last_component(entry), entry_ext_lower(entry), bytes);
}

namespace {

// A Word document: its body's text, colours and fonts, then its styles'.
storage::TextStatus read_docx(const DocZip& zip, DocReadResult& result, DocScan& scan,
                              std::uint64_t& budget) {
  // A missing body refuses the document. One that is present but can't be read only leaves the
  // text empty, and the styles, theme and pictures are still gathered.
  if (!has_entry(zip, "word/document.xml")) {
    return refuse_doc(texts::kBrokenDocx);
  }
  if (const auto body = read_xml_entry(zip, "word/document.xml", budget)) {
    parse_ooxml_part(*body, scan, true);
  }
  if (const auto styles = read_xml_entry(zip, "word/styles.xml", budget)) {
    parse_docx_styles(*styles, scan);
  }
  apply_theme(result, zip, "word/theme/theme1.xml", budget);
  // The count comes from the stored properties, not from laying out the text; 0 stands for no
  // usable count.
  result.pages = read_app_count(zip, budget, "Pages").value_or(0);
  fill_images(result, zip, "word/media/", kOfficeThumbs);
  return {};
}

// A PowerPoint deck: its slides' text in slide order (a line between slides), then the colours
// and fonts of its masters.
storage::TextStatus read_pptx(const DocZip& zip, DocReadResult& result, DocScan& scan,
                              std::uint64_t& budget) {
  if (!has_entry(zip, "ppt/presentation.xml")) {
    return refuse_doc(texts::kBrokenPptx);
  }
  std::vector<std::string> slides;
  std::vector<std::string> masters;
  for (const auto& entry : zip.entries()) {
    if (entry.name.starts_with("ppt/slides/slide") && entry.name.ends_with(".xml")) {
      slides.push_back(entry.name);
    } else if (entry.name.starts_with("ppt/slideMasters/slideMaster") &&
               entry.name.ends_with(".xml")) {
      masters.push_back(entry.name);
    }
  }
  // The archive may hold slides in any sequence, so the number in the name sets the order of the
  // text. Sorting before the cut keeps the first 300.
  std::stable_sort(slides.begin(), slides.end(),
                   [](const auto& a, const auto& b) { return entry_number(a) < entry_number(b); });
  if (slides.size() > kMaxSlides) {
    slides.resize(kMaxSlides);
  }
  for (const auto& slide : slides) {
    if (const auto text = read_xml_entry(zip, slide, budget)) {
      parse_ooxml_part(*text, scan, true);
      // Paragraphs already end in a newline, so this one leaves a blank line: slides "A" and "B"
      // read as "A", an empty line, then "B".
      append_doc_text(scan, "\n");
    }
  }
  for (const auto& master : masters) {
    if (const auto text = read_xml_entry(zip, master, budget)) {
      parse_ooxml_part(*text, scan, false);
    }
  }
  apply_theme(result, zip, "ppt/theme/theme1.xml", budget);
  // The fallback counts slides after the cut, so it is at most 300, while the stored count may be
  // higher.
  result.pages =
      read_app_count(zip, budget, "Slides").value_or(static_cast<std::uint32_t>(slides.size()));
  fill_images(result, zip, "ppt/media/", kOfficeThumbs);
  return {};
}

// An OpenDocument presentation or text.
storage::TextStatus read_open_document(const DocZip& zip, DocReadResult& result, DocScan& scan,
                                       std::uint64_t& budget) {
  if (!has_entry(zip, "content.xml")) {
    return refuse_doc(texts::kBrokenOpenDocument);
  }
  if (const auto styles = read_xml_entry(zip, "styles.xml", budget)) {
    // Master pages, headers and footers live here: their colours and fonts count, their
    // text does not.
    DocScan styles_scan;
    std::uint32_t ignored_pages = 0;
    parse_odf_xml(*styles, styles_scan, ignored_pages);
    // The scan is still empty here, so moving the maps in loses nothing and content.xml then adds
    // to them. Read the other way round, its counts would be overwritten.
    scan.colors = std::move(styles_scan.colors);
    scan.fonts = std::move(styles_scan.fonts);
  }
  if (const auto content = read_xml_entry(zip, "content.xml", budget)) {
    parse_odf_xml(*content, scan, result.pages);
  }
  fill_images(result, zip, "Pictures/", kOdfThumbs);
  return {};
}

// A Keynote deck: its text is not readable, only its slides are counted and its pictures listed.
// A deck of the old format, with no index and nothing to show, is refused.
storage::TextStatus read_keynote(const DocZip& zip, DocReadResult& result) {
  result.text_unreadable = true;
  bool has_index = false;
  for (const auto& entry : zip.entries()) {
    has_index |= entry.name.starts_with("Index/");
    if (entry.name.size() >= 11 && entry.name.starts_with("Index/Slide") &&
        entry.name.ends_with(".iwa")) {
      ++result.pages;
    }
  }
  fill_images(result, zip, "Data/", kKeynoteThumbs);
  // This test needs what fill_images has just found. An entry under Index/ is enough to accept a
  // deck that has neither pictures nor a thumbnail.
  if (result.images.empty() && !result.thumbnail && !has_index) {
    return refuse_doc(texts::kOldKeynote);
  }
  return {};
}

}  // namespace

storage::TextResult<DocReadResult> brandkit_doc_read(const std::filesystem::path& data,
                                                     const std::filesystem::path& path) {
  const BrandDoc doc = TRY(check_brand_doc(data, path));
  const DocZip zip = TRY(open_doc_zip(doc));
  DocReadResult result;
  result.format = doc.kind;
  DocScan scan;
  std::uint64_t budget = kDocReadBudget;
  const auto& kind = doc.kind;

  if (kind == "docx") {
    TRY(read_docx(zip, result, scan, budget));
  } else if (kind == "pptx") {
    TRY(read_pptx(zip, result, scan, budget));
  } else if (kind == "odp" || kind == "odt") {
    TRY(read_open_document(zip, result, scan, budget));
  } else if (kind == "key") {
    TRY(read_keynote(zip, result));
    // The Keynote reader never touches the scan, so there is nothing to finish.
    return result;
  } else {
    return refuse_doc(texts::kKindNotSupported);
  }
  // At this point result.fonts must hold the theme fonts and nothing else: they are passed in so
  // that a used font is not listed a second time. Used fonts then follow them, the most frequent
  // first.
  auto finished = finish_doc_scan(scan, result.fonts);
  result.text = std::move(finished.text);
  result.used_colors = std::move(finished.used_colors);
  result.fonts.insert(result.fonts.end(), std::make_move_iterator(finished.used_fonts.begin()),
                      std::make_move_iterator(finished.used_fonts.end()));
  return result;
}

}  // namespace zorvik::brandkit
