// Reading and writing sfnt files, and unwrapping the web containers. Every read of a font's
// structure is bounds-checked: the files come from the page or from a folder the user picked.
#include "export/font_tables.hpp"

#include "core/base64.hpp"
#include "core/utf8.hpp"
#include "export/export_texts.hpp"
#include "export/font_merge.hpp"
#include "export/font_style.hpp"

#include <fmt/format.h>
#include <woff2/decode.h>
#include <woff2/output.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

namespace zorvik::exports {

namespace {

constexpr std::uint32_t kSfntTrue = 0x74727565;  // "true": older Apple TrueType
constexpr std::uint32_t kWoff1 = 0x774F4646;     // "wOFF"
constexpr std::uint32_t kWoff2 = 0x774F4632;     // "wOF2"
// The one error text of the container decoders.
constexpr std::string_view kDecoderError = "GenericError";

// Appends the low 16 bits, high byte first; higher bits are dropped without an error, so a caller
// has to keep counts and lengths within 65,535.
void put_u16(FontBytes& out, std::uint32_t value) {
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
  out.push_back(static_cast<char>(value & 0xFF));
}

void put_u32(FontBytes& out, std::uint32_t value) {
  put_u16(out, value >> 16);
  put_u16(out, value & 0xFFFF);
}

// Overwrites four bytes in place without growing the buffer, so `offset + 4` must already lie
// within `out`.
void set_u32(FontBytes& out, std::size_t offset, std::uint32_t value) {
  out[offset] = static_cast<char>((value >> 24) & 0xFF);
  out[offset + 1] = static_cast<char>((value >> 16) & 0xFF);
  out[offset + 2] = static_cast<char>((value >> 8) & 0xFF);
  out[offset + 3] = static_cast<char>(value & 0xFF);
}

// Adds the bytes as big-endian 32-bit words, modulo 2^32. A tail of one to three bytes counts as
// if padded with zeros, so a table sums the same before and after its padding: 00 00 00 01 80
// gives 1 + 0x80000000 = 0x80000001.
std::uint32_t checksum(std::string_view bytes) {
  std::uint32_t sum = 0;
  std::size_t i = 0;
  for (; i + 4 <= bytes.size(); i += 4) {
    sum += (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 3]));
  }
  std::uint32_t last = 0;
  for (std::size_t k = 0; i + k < bytes.size(); ++k) {
    last |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + k])) << (24 - 8 * k);
  }
  return sum + last;
}

// The sfnt offset table's binary-search fields for `count` entries of `unit` bytes.
struct SearchFields {
  std::uint32_t range = 0;
  std::uint32_t selector = 0;
  std::uint32_t shift = 0;
};
// The range is the largest power of two not above `count`, times `unit`, and the shift is what
// remains. For 10 entries of 16 bytes: selector 3, range 128, shift 160 - 128 = 32. Zero entries
// return early because there is no such power and the selector would wrap.
SearchFields search_fields(std::uint32_t count, std::uint32_t unit) {
  if (count == 0) {
    return {};
  }
  const auto selector = static_cast<std::uint32_t>(std::bit_width(count) - 1);
  const std::uint32_t range = unit * (1u << selector);
  return {range, selector, unit * count - range};
}

std::expected<FontBytes, std::string> woff1_error() {
  return std::unexpected(fmt::format("woff: {}", kDecoderError));
}

// WOFF 1.0 (W3C): each table zlib-compressed when its compressed length is below its original
// length, stored as it is when equal; the sfnt is rebuilt with the tables in directory order.
std::expected<FontBytes, std::string> decode_woff1(std::string_view woff) {
  auto flavor = read_be_u32(woff, 4);
  auto count = read_be_u16(woff, 12);
  if (!flavor || !count || woff.size() < 44) {
    return woff1_error();
  }
  struct Entry {
    std::uint32_t tag, offset, comp_length, orig_length, orig_checksum;
  };
  std::vector<Entry> entries;
  // Size of the rebuilt file: a 12-byte header, 16 bytes per directory record, then each table
  // rounded up to four bytes (10 becomes 12). It is kept in 64 bits so that large declared lengths
  // cannot wrap past the size limit, which is tested before anything is allocated for the output.
  std::uint64_t total = 12 + 16ull * *count;
  for (std::uint32_t i = 0; i < *count; ++i) {
    // The WOFF header takes 44 bytes and each directory entry 20, so entry 2 starts at 84.
    const std::size_t at = 44 + 20 * static_cast<std::size_t>(i);
    auto tag = read_be_u32(woff, at);
    auto offset = read_be_u32(woff, at + 4);
    auto comp = read_be_u32(woff, at + 8);
    auto orig = read_be_u32(woff, at + 12);
    auto sum = read_be_u32(woff, at + 16);
    // Once this passes, the `substr` in the data loop below stays inside the file. The sum is made
    // in 64 bits because two 32-bit fields could wrap to a small number.
    if (!tag || !offset || !comp || !orig || !sum || *comp > *orig ||
        static_cast<std::uint64_t>(*offset) + *comp > woff.size()) {
      return woff1_error();
    }
    total += (static_cast<std::uint64_t>(*orig) + 3) & ~std::uint64_t{3};
    if (total > kMaxUnwrappedFontBytes) {
      return woff1_error();
    }
    entries.push_back({*tag, *offset, *comp, *orig, *sum});
  }
  FontBytes out;
  out.reserve(static_cast<std::size_t>(total));
  const SearchFields search = search_fields(*count, 16);
  put_u32(out, *flavor);
  put_u16(out, *count);
  put_u16(out, search.range);
  put_u16(out, search.selector);
  put_u16(out, search.shift);
  // Offset at which the next table's data will start. The directory is written before any data, so
  // this running sum has to use the same rounding as the padding in the data loop, or the records
  // would point at the wrong bytes.
  std::uint32_t data_at = 12 + 16 * static_cast<std::uint32_t>(*count);
  for (const Entry& entry : entries) {
    put_u32(out, entry.tag);
    put_u32(out, entry.orig_checksum);
    put_u32(out, data_at);
    put_u32(out, entry.orig_length);
    data_at += (entry.orig_length + 3) & ~3u;
  }
  for (const Entry& entry : entries) {
    const std::string_view packed = woff.substr(entry.offset, entry.comp_length);
    if (entry.comp_length == entry.orig_length) {
      out.append(packed);
    } else {
      const std::size_t start = out.size();
      out.resize(start + entry.orig_length);
      // zlib reads `length` as the room available and sets it to the bytes produced. A stream that
      // ends early still returns Z_OK, hence the second comparison with the declared length.
      auto length = static_cast<uLongf>(entry.orig_length);
      if (uncompress(reinterpret_cast<Bytef*>(out.data() + start), &length,
                     reinterpret_cast<const Bytef*>(packed.data()),
                     static_cast<uLong>(packed.size())) != Z_OK ||
          length != entry.orig_length) {
        return woff1_error();
      }
    }
    out.resize((out.size() + 3) & ~std::size_t{3}, '\0');
  }
  return out;
}

std::expected<FontBytes, std::string> decode_woff2(std::string_view woff) {
  FontBytes out;
  woff2::WOFF2StringOut sink(&out);
  // The limit makes the sink refuse further output, so a small file that expands enormously fails
  // in the conversion instead of filling memory.
  sink.SetMaxSize(kMaxUnwrappedFontBytes);
  if (!woff2::ConvertWOFF2ToTTF(reinterpret_cast<const std::uint8_t*>(woff.data()), woff.size(),
                                &sink)) {
    return std::unexpected(fmt::format("woff2: {}", kDecoderError));
  }
  out.resize(sink.Size());
  return out;
}

// Invalid UTF-8 is replaced first, so the loop only meets decodable text; `next_code_point` moves
// `i` forward. Code points above 0xFFFF become a surrogate pair: U+1F600 leaves v = 0xF600, giving
// D83D and DE00.
void append_utf16be(FontBytes& out, std::string_view utf8) {
  const std::string text = core::utf8_lossy(utf8);
  for (std::size_t i = 0; i < text.size();) {
    const char32_t cp = core::next_code_point(text, i);
    if (cp > 0xFFFF) {
      const char32_t v = cp - 0x10000;
      put_u16(out, 0xD800 + (v >> 10));
      put_u16(out, 0xDC00 + (v & 0x3FF));
    } else {
      put_u16(out, cp);
    }
  }
}

struct NameRecord {
  std::uint16_t platform = 0;
  std::uint16_t encoding = 0;
  std::uint16_t language = 0;
  std::uint16_t name_id = 0;
  FontBytes text;
};

}  // namespace

// Takes the four tag bytes from the highest down. They may come from a damaged file, so the result
// is made valid UTF-8 before it goes into an error text.
std::string font_tag_text(FontTag tag) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    text.push_back(static_cast<char>((tag >> shift) & 0xFF));
  }
  return core::utf8_lossy(text);
}

std::expected<std::uint16_t, std::string> read_be_u16(std::string_view bytes, std::size_t offset) {
  // The first test keeps the subtraction from wrapping, and subtracting instead of adding means
  // that a huge `offset` cannot overflow. An offset equal to the size fails too, as no bytes
  // remain.
  if (offset > bytes.size() || bytes.size() - offset < 2) {
    return std::unexpected("font truncated");
  }
  return static_cast<std::uint16_t>((static_cast<unsigned char>(bytes[offset]) << 8) |
                                    static_cast<unsigned char>(bytes[offset + 1]));
}

std::expected<std::uint32_t, std::string> read_be_u32(std::string_view bytes, std::size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 4) {
    return std::unexpected("font truncated");
  }
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + 1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + 2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + 3]));
}

// The view points into the table stored in `font`, so it must not be used after that table is
// replaced or the font is destroyed.
std::expected<std::string_view, std::string> require_table(const FontTables& font, FontTag tag) {
  const auto found = font.tables.find(tag);
  if (found == font.tables.end()) {
    return std::unexpected(fmt::format("no '{}' table", font_tag_text(tag)));
  }
  return std::string_view(found->second);
}

// Keeps the order of the texts, which matters later: `prepare_export_font` takes the first part as
// the base font and the second as the one to merge in. A single undecodable text fails the whole
// list.
std::expected<std::vector<FontBytes>, std::string> decode_font_parts(
    const std::vector<std::string>& texts) {
  std::vector<FontBytes> parts;
  parts.reserve(texts.size());
  for (const std::string& text : texts) {
    auto bytes = core::base64_decode(text);
    if (!bytes) {
      return std::unexpected(std::string(texts::kBadBase64));
    }
    parts.push_back(std::move(*bytes));
  }
  return parts;
}

// Chooses by the first four bytes alone. Plain sfnt data is copied unchanged, without checking its
// tables; that is left to `read_font_tables`. Input shorter than four bytes is reported as an
// unknown font file.
std::expected<FontBytes, std::string> unwrap_font_container(std::string_view bytes) {
  auto tag = read_be_u32(bytes, 0);
  if (!tag) {
    return std::unexpected(std::string(texts::kUnknownFontFile));
  }
  switch (*tag) {
    case kSfntTrueType:
    case kSfntOtto:
    case kSfntTrue:
      return FontBytes(bytes);
    case kWoff1:
      return decode_woff1(bytes);
    case kWoff2:
      return decode_woff2(bytes);
    default:
      return std::unexpected(std::string(texts::kUnknownFontFile));
  }
}

std::expected<FontTables, std::string> read_font_tables(std::string_view sfnt) {
  FontTables font;
  auto version = read_be_u32(sfnt, 0);
  auto count = read_be_u16(sfnt, 4);
  if (!version || !count) {
    return std::unexpected("font truncated");
  }
  font.version = *version;
  // Directory records are 16 bytes each after a 12-byte header. The checksum at `record + 4` is
  // not read, since `write_sfnt` computes it afresh.
  for (std::size_t i = 0; i < *count; ++i) {
    const std::size_t record = 12 + 16 * i;
    if (record + 16 > sfnt.size()) {
      return std::unexpected("font truncated");
    }
    auto tag = read_be_u32(sfnt, record);
    auto offset = read_be_u32(sfnt, record + 8);
    auto length = read_be_u32(sfnt, record + 12);
    if (!tag || !offset || !length) {
      return std::unexpected("font truncated");
    }
    if (static_cast<std::uint64_t>(*offset) + *length > sfnt.size()) {
      return std::unexpected("table outside the file");
    }
    // The bytes are copied, so the result does not depend on `sfnt` staying alive. If a tag occurs
    // twice, the later record replaces the earlier.
    font.tables.insert_or_assign(*tag, FontBytes(sfnt.substr(*offset, *length)));
  }
  return font;
}

// Builds header and data in separate buffers, then joins them. The map iterates in ascending tag
// order, which the directory needs for binary search. Every table starts on a four-byte boundary
// because `data_start` is a multiple of four and each table is padded, while the recorded length
// stays unpadded.
FontBytes write_sfnt(std::uint32_t version, const std::map<FontTag, FontBytes>& tables) {
  const auto count = static_cast<std::uint32_t>(tables.size());
  const SearchFields search = search_fields(count, 16);
  FontBytes head;
  put_u32(head, version);
  put_u16(head, count);
  put_u16(head, search.range);
  put_u16(head, search.selector);
  put_u16(head, search.shift);
  FontBytes data;
  std::optional<std::size_t> head_at;
  const std::size_t data_start = 12 + 16 * static_cast<std::size_t>(count);
  for (const auto& [tag, table] : tables) {
    const std::size_t at = data_start + data.size();
    std::uint32_t sum = 0;
    // Bytes 8 to 11 of `head` hold a checksum adjustment for the whole file. Both the table's own
    // checksum and the file's are defined with that field at zero, so it is cleared here and
    // filled in at the end.
    if (tag == font_tag("head") && table.size() >= 12) {
      FontBytes zeroed = table;
      set_u32(zeroed, 8, 0);
      sum = checksum(zeroed);
      head_at = at;
      data += zeroed;
    } else {
      sum = checksum(table);
      data += table;
    }
    put_u32(head, tag);
    put_u32(head, sum);
    put_u32(head, static_cast<std::uint32_t>(at));
    put_u32(head, static_cast<std::uint32_t>(table.size()));
    data.resize((data.size() + 3) & ~std::size_t{3}, '\0');
  }
  FontBytes file = std::move(head);
  file += data;
  if (head_at) {
    // This has to come last, when every other byte is final. The subtraction wraps modulo 2^32 and
    // makes the finished file sum to 0xB1B0AFBA: if the sum so far is 0x10000000, the field
    // becomes 0xA1B0AFBA.
    set_u32(file, *head_at + 8, 0xB1B0AFBAu - checksum(file));
  }
  return file;
}

// Rebuilds the `name` table from its platform 3 records plus a new family (ID 16) and style (ID
// 17). Other names, such as IDs 1 and 2, keep their text. The font is changed only by the last
// step, so any error leaves it as it was.
std::expected<void, std::string> rename_font_family(FontTables& font, std::string_view family,
                                                    std::string_view style) {
  auto table = require_table(font, font_tag("name"));
  if (!table) {
    return std::unexpected(std::move(table.error()));
  }
  const std::string_view name = *table;
  auto count = read_be_u16(name, 2);
  auto storage = read_be_u16(name, 4);
  if (!count || !storage) {
    return std::unexpected("font truncated");
  }
  std::vector<NameRecord> records;
  for (std::size_t i = 0; i < *count; ++i) {
    const std::size_t at = 6 + 12 * i;
    // In order: platform, encoding, language, name ID, string length, and string offset from the
    // start of the storage area.
    std::array<std::uint16_t, 6> field{};
    for (std::size_t k = 0; k < field.size(); ++k) {
      auto value = read_be_u16(name, at + 2 * k);
      if (!value) {
        return std::unexpected(std::move(value.error()));
      }
      field[k] = *value;
    }
    // Old records with IDs 16 and 17 are dropped in every language, so none can compete with the
    // new pair. Skipping comes before the bounds check, so a bad string range in a dropped record
    // does no harm.
    if (field[0] != 3 || field[3] == 16 || field[3] == 17) {
      continue;
    }
    const std::size_t start = std::size_t{*storage} + field[5];
    if (start + field[4] > name.size()) {
      return std::unexpected("name truncated");
    }
    // The text is copied because `name` is a view into the table that is replaced at the end.
    records.push_back(
        {field[0], field[1], field[2], field[3], FontBytes(name.substr(start, field[4]))});
  }
  // Platform 3, encoding 1, language 0x0409 is Windows, Unicode BMP, US English; its strings are
  // stored as big-endian UTF-16.
  NameRecord typographic_family{3, 1, 0x0409, 16, {}};
  append_utf16be(typographic_family.text, family);
  NameRecord typographic_style{3, 1, 0x0409, 17, {}};
  append_utf16be(typographic_style.text, style);
  records.push_back(std::move(typographic_family));
  records.push_back(std::move(typographic_style));
  // The name table must be sorted by these four fields, and the new records were appended at the
  // end. The stable sort leaves records with equal keys in file order.
  std::ranges::stable_sort(records, {}, [](const NameRecord& r) {
    return std::array{r.platform, r.encoding, r.language, r.name_id};
  });
  FontBytes out;
  put_u16(out, 0);
  put_u16(out, static_cast<std::uint32_t>(records.size()));
  // Start of the string storage, just after the records: four records give 6 + 48 = 54.
  put_u16(out, static_cast<std::uint32_t>(6 + 12 * records.size()));
  FontBytes strings;
  for (const NameRecord& r : records) {
    put_u16(out, r.platform);
    put_u16(out, r.encoding);
    put_u16(out, r.language);
    put_u16(out, r.name_id);
    put_u16(out, static_cast<std::uint32_t>(r.text.size()));
    // The offset is taken before the text is appended, so it marks where this string begins within
    // the storage.
    put_u16(out, static_cast<std::uint32_t>(strings.size()));
    strings += r.text;
  }
  out += strings;
  font.tables.insert_or_assign(font_tag("name"), std::move(out));
  return {};
}

// Only ASCII letters and digits survive: "Noto Sans-Bold 2" becomes "NotoSansBold2". A name
// written wholly in another script, such as Thai, gives an empty stem, which the caller has to
// allow for.
std::string font_file_stem(std::string_view text) {
  std::string stem;
  for (const char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      stem.push_back(c);
    }
  }
  return stem;
}

// Unwraps the first part, reads its tables, merges in a second part if there is one, renames the
// result and serialises it. Failures in the first part or in renaming end the call; a failed merge
// does not.
std::expected<PreparedFont, std::string> prepare_export_font(std::string family,
                                                             std::uint32_t weight,
                                                             std::vector<FontBytes> parts) {
  if (parts.empty()) {
    return std::unexpected(std::string(texts::kNoFontFile));
  }
  auto sfnt = unwrap_font_container(parts.front());
  if (!sfnt) {
    return std::unexpected(std::move(sfnt.error()));
  }
  auto first = read_font_tables(*sfnt);
  if (!first) {
    return std::unexpected(std::move(first.error()));
  }
  PreparedFont prepared;
  prepared.style = std::string(font_style_name(weight));
  // A copy, so that `first` stays intact for the merge and the output already holds a usable font
  // if the merge fails.
  FontTables output = *first;
  if (parts.size() >= 2) {
    auto merged = merge_font_pair(*first, parts[1]);
    if (merged) {
      output.tables = std::move(*merged);
      output.version = kSfntTrueType;
    } else {
      // The output is still the first font alone here, and the warning carries the reason to the
      // caller.
      prepared.warning = fmt::format(texts::kFontMergeFailed, family, merged.error());
    }
  }
  if (auto renamed = rename_font_family(output, family, prepared.style); !renamed) {
    return std::unexpected(std::move(renamed.error()));
  }
  prepared.data = write_sfnt(output.version, output.tables);
  // Decided after the merge, which may have changed the version; only an OTTO font gets "otf".
  prepared.extension = output.version == kSfntOtto ? "otf" : "ttf";
  // Moved last because the warning and the renaming above still read `family`.
  prepared.family = std::move(family);
  return prepared;
}

}  // namespace zorvik::exports
