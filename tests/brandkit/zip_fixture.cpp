/*
 * Builds ZIP archives for tests through libzip, and then edits their raw bytes where a test needs
 * a header that does not match its data. write_zip turns a list of entries into a file on disk.
 * declare_size reads such a finished file back as plain bytes, so it can only follow a completed
 * write_zip. The other functions make content alone, such as padded bodies and XML parts, and
 * return it by value for the caller to hand to write_zip. Failures to build or patch an archive
 * come out as std::runtime_error.
 */
#include "brandkit/zip_fixture.hpp"

#include <zip.h>

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace zorvik::brandkit::testing {
namespace {

// A path that cannot be opened gives an empty string, in which declare_size finds no header and so
// throws.
std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ZIP header fields are little-endian, so the low byte goes first: 0x01020304 is stored as 04 03
// 02 01. The four bytes must already exist.
void put_u32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

// Goes through unsigned char because a plain char of 0x80 or more may be negative, and its sign
// bits would spoil the upper byte.
std::uint16_t get_u16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

}  // namespace

void write_zip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
  int error = 0;
  // ZIP_TRUNCATE drops the entries of an archive already at this path.
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (zip == nullptr) {
    throw std::runtime_error("zip_open failed");
  }
  for (const auto& entry : entries) {
    // A folder entry carries no data, so its bytes and deflate flag are ignored.
    if (entry.name.ends_with('/')) {
      if (zip_dir_add(zip, entry.name.c_str(), ZIP_FL_ENC_UTF_8) < 0) {
        throw std::runtime_error("zip_dir_add failed");
      }
      continue;
    }
    // libzip reads the buffer at zip_close, so it keeps its own copy of it.
    void* copy = ::malloc(entry.bytes.size() + 1);
    std::copy(entry.bytes.begin(), entry.bytes.end(), static_cast<char*>(copy));
    // The final 1 hands the buffer to libzip, which releases it with free; that is why it comes
    // from malloc. The spare byte keeps the allocation above zero for an empty entry and is not
    // part of the data.
    zip_source_t* source = zip_source_buffer(zip, copy, entry.bytes.size(), 1);
    const zip_int64_t index =
        zip_file_add(zip, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    // The archive owns the source only once the add succeeds, so after a failure it is still freed
    // here.
    if (index < 0) {
      zip_source_free(source);
      throw std::runtime_error("zip_file_add failed: " + entry.name);
    }
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index),
                             entry.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 9);
  }
  // Nothing reaches the disk before this call. A failed close leaves the handle open, hence the
  // discard.
  if (zip_close(zip) != 0) {
    zip_discard(zip);
    throw std::runtime_error("zip_close failed");
  }
}

void declare_size(const std::filesystem::path& path, const std::string& name,
                  std::uint32_t declared) {
  std::string bytes = read_all(path);
  bool local = false;
  bool central = false;
  // Tries every offset instead of following the directory. The 46 is the fixed length of a central
  // header, which keeps the field reads and the name comparison inside the string.
  for (std::size_t at = 0; at + 46 < bytes.size(); ++at) {
    if (bytes.compare(at, 4, "PK\x03\x04") == 0 && get_u16(bytes, at + 26) == name.size() &&
        bytes.compare(at + 30, name.size(), name) == 0) {
      put_u32(bytes, at + 22, declared);
      local = true;
    } else if (bytes.compare(at, 4, "PK\x01\x02") == 0 && get_u16(bytes, at + 28) == name.size() &&
               bytes.compare(at + 46, name.size(), name) == 0) {
      put_u32(bytes, at + 24, declared);
      central = true;
    }
  }
  // Both headers must have been patched, or the archive would state two different sizes.
  if (!local || !central) {
    throw std::runtime_error("declare_size: no entry " + name);
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The ratio must not be zero. With count 1000 and ratio 10, 100 random bytes are followed by 900
// zeros; the fixed seed makes each run give the same bytes.
std::string compressible(std::size_t count, std::size_t ratio) {
  std::string bytes(count, '\0');
  std::mt19937 random(7);
  for (std::size_t i = 0; i < count / ratio; ++i) {
    bytes[i] = static_cast<char>(random() & 0xFF);
  }
  return bytes;
}

// An empty styles or theme argument leaves the part out altogether, so a reader meets a missing
// part and not an empty one.
std::vector<ZipEntry> docx_entries(const std::string& body_xml, const std::string& styles_xml,
                                   const std::string& theme_xml) {
  std::vector<ZipEntry> entries = {
      {"[Content_Types].xml", "<Types/>"},
      {"word/document.xml", "<?xml version=\"1.0\"?><w:document xmlns:w=\"w\"><w:body>" + body_xml +
                                "</w:body></w:document>"},
  };
  if (!styles_xml.empty()) {
    entries.push_back({"word/styles.xml", styles_xml});
  }
  if (!theme_xml.empty()) {
    entries.push_back({"word/theme/theme1.xml", theme_xml});
  }
  return entries;
}

// Colours fill the slots by position: two colours give dk1 and lt1 only, and those after the tenth
// are ignored. Names, colours and fonts go in unescaped.
std::string theme_xml(const std::string& name, const std::vector<std::string>& colours,
                      const std::string& major_font, const std::string& minor_font) {
  static const char* const kSlots[] = {"dk1",     "lt1",     "dk2",     "lt2",     "accent1",
                                       "accent2", "accent3", "accent4", "accent5", "accent6"};
  std::string xml = "<a:theme xmlns:a=\"a\"><a:themeElements><a:clrScheme name=\"" + name + "\">";
  for (std::size_t i = 0; i < colours.size() && i < 10; ++i) {
    xml += std::string("<a:") + kSlots[i] + "><a:srgbClr val=\"" + colours[i] +
           "\"/></a:" + kSlots[i] + ">";
  }
  xml += "<a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink></a:clrScheme><a:fontScheme name=\"f\">";
  xml +=
      "<a:majorFont><a:latin typeface=\"" + major_font + "\"/><a:ea typeface=\"\"/></a:majorFont>";
  xml += "<a:minorFont><a:latin typeface=\"" + minor_font + "\"/></a:minorFont>";
  xml += "</a:fontScheme></a:themeElements></a:theme>";
  return xml;
}

}  // namespace zorvik::brandkit::testing
