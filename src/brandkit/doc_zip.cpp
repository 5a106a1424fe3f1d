/*
 * Opens an office document as a read-only ZIP and hands out single entries under size limits.
 * check_brand_doc yields the BrandDoc that open_doc_zip needs; the resulting DocZip owns the
 * libzip handle and a table with one element per archive index. read_zip_entry finds a name in
 * that table, checks the declared sizes, then counts the bytes that really come out. The caller's
 * budget links separate reads, so one operation must pass the same variable to each of them.
 */
#include "brandkit/doc_zip.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include "brandkit/brand_files.hpp"
#include "brandkit/brandkit_texts.hpp"
#include "core/ascii_text.hpp"
#include "core/beneath.hpp"
#include "core/utf8.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace zorvik::brandkit {
namespace {

std::unexpected<std::string> refuse_zip(std::string_view text) {
  return std::unexpected(std::string(text));
}

struct FileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

// Closes with zip_discard, which drops the handle without writing anything back. The pointer stays
// null until zip_fdopen succeeds, hence the check.
struct DocZip::Archive {
  zip_t* zip = nullptr;
  ~Archive() {
    if (zip != nullptr) {
      zip_discard(zip);
    }
  }
};

DocZip::DocZip(std::unique_ptr<Archive> archive) : archive_(std::move(archive)) {}
// Defined here, where Archive is complete: unique_ptr cannot delete the type that the header only
// declares.
DocZip::~DocZip() = default;
DocZip::DocZip(DocZip&&) noexcept = default;
DocZip& DocZip::operator=(DocZip&&) noexcept = default;

const DocEntry* DocZip::find(std::string_view name) const {
  for (const auto& entry : entries_) {
    if (entry.name == name) {
      return &entry;
    }
  }
  return nullptr;
}

storage::TextResult<BrandDoc> check_brand_doc(const std::filesystem::path& data,
                                              const std::filesystem::path& path) {
  auto checked = brandkit_check_file(data, path);
  if (!checked) {
    return std::unexpected(checked.error());
  }
  const auto kind = path_ext_lower_utf8(path);
  if (!kind ||
      (*kind != "pptx" && *kind != "docx" && *kind != "odp" && *kind != "odt" && *kind != "key")) {
    return refuse_zip(texts::kNotSlidesOrDocument);
  }
  return BrandDoc{std::move(*checked), data / "channels", *kind};
}

storage::TextResult<DocZip> open_doc_zip(const BrandDoc& doc) {
  // O_NONBLOCK keeps the open from hanging if the path turns out to be a FIFO.
  auto opened = core::open_inside(doc.channels, doc.path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (!opened) {
    return refuse_zip(texts::kOpenFileFailed);
  }
  int error = 0;
  auto archive = std::make_unique<DocZip::Archive>();
  // libzip takes the descriptor over only on success. After a failure `opened` still has to close
  // it, so the release must stay below the null check.
  archive->zip = zip_fdopen(opened->fd.get(), ZIP_RDONLY, &error);
  if (archive->zip == nullptr) {
    return refuse_zip(texts::kDamagedFile);
  }
  (void)opened->fd.release();  // the archive owns the descriptor now
  const zip_int64_t count = zip_get_num_entries(archive->zip, 0);
  if (count < 0) {
    return refuse_zip(texts::kDamagedFile);
  }
  // Must come before the reserve, so that a huge count cannot drive the allocation.
  if (static_cast<std::uint64_t>(count) > kMaxDocEntries) {
    return refuse_zip(texts::kTooManyEntries);
  }
  DocZip zip(std::move(archive));
  zip.entries_.reserve(static_cast<std::size_t>(count));
  for (zip_int64_t index = 0; index < count; ++index) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    const auto i = static_cast<zip_uint64_t>(index);
    if (zip_stat_index(zip.archive_->zip, i, 0, &stat) != 0 || stat.name == nullptr) {
      // Kept under an empty name so indexes still match; nothing can ask for it.
      zip.entries_.push_back({});
      continue;
    }
    DocEntry entry;
    entry.name = core::utf8_lossy(stat.name);
    // A size libzip does not know becomes 0 and passes the declared-size checks; the counted read
    // loop then bounds the entry.
    entry.size = (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0;
    entry.compressed_size = (stat.valid & ZIP_STAT_COMP_SIZE) != 0 ? stat.comp_size : 0;
    entry.folder = entry.name.ends_with('/') || entry.name.ends_with('\\');
    zip.entries_.push_back(std::move(entry));
  }
  return zip;
}

storage::TextResult<std::string> read_zip_entry(const DocZip& zip, std::string_view name,
                                                std::uint64_t limit, std::uint64_t& budget) {
  const std::string missing = fmt::format(texts::kEntryMissing, name);
  // An empty name goes straight to "missing", because the placeholders for unreadable entries have
  // empty names. Among duplicates the first stored entry wins.
  const auto found = name.empty() ? zip.entries_.end()
                                  : std::find_if(zip.entries_.begin(), zip.entries_.end(),
                                                 [&](const DocEntry& e) { return e.name == name; });
  if (found == zip.entries_.end()) {
    return std::unexpected(missing);
  }
  if (found->folder) {
    return std::unexpected(fmt::format(texts::kEntryNotAFile, name));
  }
  const std::uint64_t declared = found->size;
  if (declared > limit) {
    return refuse_zip(texts::kEntryTooLarge);
  }
  // Small entries may compress at any ratio. Above the floor the division is whole: 2,009,999
  // bytes from 10,000 gives 200 and passes, 2,010,000 gives 201 and is refused. The zero test also
  // guards the division.
  if (declared > kRatioFloor &&
      (found->compressed_size == 0 || declared / found->compressed_size > kRatioLimit)) {
    return refuse_zip(texts::kZipBomb);
  }
  // The position in the table is the libzip index, which holds only while open_doc_zip adds one
  // element per index.
  const auto index = static_cast<zip_uint64_t>(found - zip.entries_.begin());
  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(zip.archive_->zip, index, 0));
  if (!file) {
    return std::unexpected(missing);
  }
  const std::uint64_t allowed = std::min(budget, limit);
  std::string out;
  out.reserve(static_cast<std::size_t>(std::min({budget, limit, declared})));
  char piece[65'536];
  for (;;) {
    // Asks for up to one byte more than allowed, so that an overrun shows: with 100 allowed, a
    // 101st byte means refusal, while exactly 100 bytes followed by a read of 0 is accepted.
    const std::uint64_t room = allowed + 1 - out.size();
    const zip_int64_t got = zip_fread(
        file.get(), piece, static_cast<zip_uint64_t>(std::min<std::uint64_t>(room, sizeof piece)));
    if (got < 0) {
      return refuse_zip(texts::kReadEntryFailed);
    }
    if (got == 0) {
      break;
    }
    out.append(piece, static_cast<std::size_t>(got));
    if (out.size() > allowed) {
      return refuse_zip(budget < limit ? std::string_view(texts::kTotalTooLarge)
                                       : texts::kEntryTooLarge);
    }
  }
  // Cannot wrap below zero, since the loop kept the size within `allowed`, which is at most the
  // budget.
  budget -= out.size();
  return out;
}

std::optional<std::string> read_xml_entry(const DocZip& zip, std::string_view name,
                                          std::uint64_t& budget) {
  auto bytes = read_zip_entry(zip, name, kXmlEntryLimit, budget);
  if (!bytes) {
    return std::nullopt;
  }
  if (core::is_valid_utf8(*bytes)) {
    return std::move(*bytes);
  }
  return core::utf8_lossy(*bytes);
}

std::string entry_ext_lower(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    return {};
  }
  return core::ascii_lower(name.substr(dot + 1));
}

// Digits need not be adjacent: "ppt/slides/slide12.xml" and "a1b2.xml" both give 12. Digits in
// folder names are ignored.
std::uint32_t entry_number(std::string_view name) {
  constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  const auto slash = name.rfind('/');
  const auto last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  std::uint64_t value = 0;
  bool any = false;
  for (const char c : last) {
    if (c < '0' || c > '9') {
      continue;
    }
    any = true;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Testing after each digit keeps the 64-bit value from overflowing, however long the name is.
    if (value > kNone) {
      return kNone;
    }
  }
  return any ? static_cast<std::uint32_t>(value) : kNone;
}

}  // namespace zorvik::brandkit
