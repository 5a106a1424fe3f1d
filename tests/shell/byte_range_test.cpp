/*
 * Runs parse_byte_range over a table of Range headers and file sizes and checks the kind of
 * answer, plus both ends when part of the file is asked for.
 */
#include "shell/byte_range.hpp"

#include <gtest/gtest.h>

namespace zorvik::shell {
namespace {

TEST(ByteRange, Forms) {
  using Kind = ByteRange::Kind;
  struct Case {
    std::string_view header;
    std::uint64_t size;
    Kind kind;
    std::uint64_t first = 0;
    std::uint64_t last = 0;
  };
  // Both ends are inclusive, so 10-19 is ten bytes. A suffix counts from the end: 30 of 100 gives
  // 70 to 99, and 300 is cut to the whole length. A start at or past the end, or an empty file, is
  // unsatisfiable, while a malformed, reversed or multiple range falls back to the whole file.
  const Case cases[] = {
      {"", 100, Kind::whole},
      {"bytes=0-", 100, Kind::partial, 0, 99},
      {"bytes=10-19", 100, Kind::partial, 10, 19},
      {"bytes=90-200", 100, Kind::partial, 90, 99},
      {"bytes=-30", 100, Kind::partial, 70, 99},
      {"bytes=-300", 100, Kind::partial, 0, 99},
      {"bytes=100-", 100, Kind::unsatisfiable},
      {"bytes=-0", 100, Kind::unsatisfiable},
      {"bytes=0-", 0, Kind::unsatisfiable},
      {"bytes=5-4", 100, Kind::whole},
      {"bytes=0-1,5-6", 100, Kind::whole},
      {"items=0-1", 100, Kind::whole},
      {"bytes=a-b", 100, Kind::whole},
  };
  for (const auto& c : cases) {
    const auto range = parse_byte_range(c.header, c.size);
    EXPECT_EQ(range.kind, c.kind) << c.header;
    // The ends are compared for partial ranges alone, since the other rows leave them at their
    // default of 0.
    if (c.kind == Kind::partial) {
      EXPECT_EQ(range.first, c.first) << c.header;
      EXPECT_EQ(range.last, c.last) << c.header;
    }
  }
}

}  // namespace
}  // namespace zorvik::shell
