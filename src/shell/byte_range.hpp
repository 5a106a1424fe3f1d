// Reading a "Range" request header, for the servers that stream files to the page.
#pragma once

#include <cstdint>
#include <string_view>

namespace zorvik::shell {

// What to send for a "Range" request header on a file of `size` bytes.
struct ByteRange {
  enum class Kind { whole = 1, partial, unsatisfiable };
  Kind kind = Kind::whole;
  std::uint64_t first = 0;  // for partial: first and last byte, inclusive
  std::uint64_t last = 0;
};

// One range of the forms "bytes=a-b", "bytes=a-" and "bytes=-n"; a header that is absent,
// malformed or asks for several ranges is served whole; a range that starts past the end (or a
// suffix of 0 bytes) is unsatisfiable. The last byte is clamped to the file's end.
ByteRange parse_byte_range(std::string_view header, std::uint64_t size);

}  // namespace zorvik::shell
