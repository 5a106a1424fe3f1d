// ZIP files made by the tests with libzip: office documents of every kind the brand kit reads,
// and hostile ones (bombs, too many entries, sizes that lie), written where a test says.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zorvik::brandkit::testing {

struct ZipEntry {
  std::string name;
  std::string bytes;
  bool deflate = true;
};

// Writes the entries in this order (a name ending in "/" is a folder entry).
void write_zip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries);

// Rewrites the declared uncompressed size of `name` in its local and central headers, so the
// archive states `declared` while its stream holds what it holds.
void declare_size(const std::filesystem::path& path, const std::string& name,
                  std::uint32_t declared);

// `count` bytes that deflate to about count / ratio bytes (random bytes, then zeros).
std::string compressible(std::size_t count, std::size_t ratio);

// A word processing document: the body's paragraphs, its styles and theme when given.
std::vector<ZipEntry> docx_entries(const std::string& body_xml, const std::string& styles_xml = {},
                                   const std::string& theme_xml = {});

// A theme part with a colour scheme named `name` and its ten slots, and the fonts given.
std::string theme_xml(const std::string& name, const std::vector<std::string>& colours,
                      const std::string& major_font, const std::string& minor_font);

}  // namespace zorvik::brandkit::testing
