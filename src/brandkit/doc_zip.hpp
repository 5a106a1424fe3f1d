// Office documents of the brand kit (pptx, docx, odp, odt, key) as ZIP containers read under
// hard limits: at most 10,000 entries, each entry under a size limit and a compression-ratio
// check, all reads of one operation under a budget, so a damaged or hostile file costs bounded
// memory and time. Refusals are Thai texts.
#pragma once

#include "storage/text_result.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::brandkit {

inline constexpr std::size_t kMaxDocEntries = 10'000;
inline constexpr std::uint64_t kXmlEntryLimit = 26'214'400;
inline constexpr std::uint64_t kDocReadBudget = 209'715'200;
inline constexpr std::uint64_t kImageEntryLimit = 31'457'280;
inline constexpr std::uint64_t kRatioFloor = 1'048'576;
inline constexpr std::uint64_t kRatioLimit = 200;

struct DocEntry {
  std::string name;
  std::uint64_t size = 0;             // declared uncompressed
  std::uint64_t compressed_size = 0;  // declared
  bool folder = false;
};

struct BrandDoc;

// An open archive and its table of entries in stored order; owned by the one call that opened it.
class DocZip {
 public:
  ~DocZip();
  DocZip(DocZip&&) noexcept;
  DocZip& operator=(DocZip&&) noexcept;
  DocZip(const DocZip&) = delete;
  DocZip& operator=(const DocZip&) = delete;

  const std::vector<DocEntry>& entries() const { return entries_; }
  // The entry of that exact name, or null.
  const DocEntry* find(std::string_view name) const;

 private:
  friend storage::TextResult<DocZip> open_doc_zip(const BrandDoc& doc);
  friend storage::TextResult<std::string> read_zip_entry(const DocZip& zip, std::string_view name,
                                                         std::uint64_t limit,
                                                         std::uint64_t& budget);
  struct Archive;
  explicit DocZip(std::unique_ptr<Archive> archive);
  std::unique_ptr<Archive> archive_;
  std::vector<DocEntry> entries_;
};

// The brand document's canonical path and kind (its lower-cased extension), after
// `brandkit_check_file`; "ไฟล์นี้ไม่ใช่สไลด์หรือเอกสาร" for another kind.
struct BrandDoc {
  std::filesystem::path path;      // canonical
  std::filesystem::path channels;  // the data folder's channels folder, which holds it
  std::string kind;
};
storage::TextResult<BrandDoc> check_brand_doc(const std::filesystem::path& data,
                                              const std::filesystem::path& path);

// The document's container, opened through the channels folder (never through a link out).
storage::TextResult<DocZip> open_doc_zip(const BrandDoc& doc);

// The entry's bytes, at most `limit`, lowering `budget` by what was read; a refusal leaves the
// budget as it was.
storage::TextResult<std::string> read_zip_entry(const DocZip& zip, std::string_view name,
                                                std::uint64_t limit, std::uint64_t& budget);

// An XML part under the XML entry limit as text (invalid UTF-8 replaced), or none for every
// refusal (the budget then untouched).
std::optional<std::string> read_xml_entry(const DocZip& zip, std::string_view name,
                                          std::uint64_t& budget);

// The text after the name's last ".", ASCII lower case; empty without one.
std::string entry_ext_lower(std::string_view name);

// All decimal digits of the last path component read as one unsigned 32-bit number;
// 4294967295 when there are none or they exceed it.
std::uint32_t entry_number(std::string_view name);

}  // namespace zorvik::brandkit
