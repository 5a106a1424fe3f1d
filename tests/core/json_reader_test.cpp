/*
 * Checks the typed readers, which return either the value or a fault made of a place and a text. A
 * reader describes what it refused, and callers put the field name or index in front as the fault
 * travels outwards, so `message()` shows the full path.
 */
#include "core/json_reader.hpp"

#include <gtest/gtest.h>

namespace zorvik::core::json_reader {
namespace {

using nlohmann::json;

TEST(JsonReader, NamesTheValueItRefuses) {
  const struct {
    json value;
    std::string_view text;
  } cases[] = {
      {nullptr, "invalid type: null, expected a string"},
      {true, "invalid type: boolean `true`, expected a string"},
      {-5, "invalid type: integer `-5`, expected a string"},
      {1.5, "invalid type: floating point `1.5`, expected a string"},
      {json::array(), "invalid type: sequence, expected a string"},
      {json::object(), "invalid type: map, expected a string"},
  };
  for (const auto& c : cases) {
    const auto read = read_string(c.value);
    ASSERT_FALSE(read) << c.value;
    EXPECT_EQ(read.error().message(), c.text);
  }
  // A string is the one kind `read_string` cannot refuse, so its wording is checked through
  // `read_bool`.
  EXPECT_EQ(read_bool("yes").error().message(), "invalid type: string \"yes\", expected a boolean");
  EXPECT_EQ(read_string("x"), "x");
  EXPECT_EQ(read_bool(false), false);
}

// 4294967295 is the largest 32-bit value. One more, or -1, is an integer out of range and so an
// invalid value, while 2.0 is an invalid type even though it is whole.
TEST(JsonReader, KeepsUnsignedNumbersWithinTheirType) {
  EXPECT_EQ(read_unsigned<std::uint32_t>(4294967295u, "u32"), 4294967295u);
  EXPECT_EQ(read_unsigned<std::uint32_t>(4294967296u, "u32").error().message(),
            "invalid value: integer `4294967296`, expected u32");
  EXPECT_EQ(read_unsigned<std::uint32_t>(-1, "u32").error().message(),
            "invalid value: integer `-1`, expected u32");
  EXPECT_EQ(read_unsigned<std::uint32_t>(2.0, "u32").error().message(),
            "invalid type: floating point `2.0`, expected u32");
}

TEST(JsonReader, PlacesARefusalUnderItsFieldAndIndex) {
  const json list = {"a", "b", 3};
  // Indexes count from zero, so the third element is reported as `[2]`.
  const auto read = read_list<std::string>(list, read_string);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message(), "[2]: invalid type: integer `3`, expected a string");
  EXPECT_EQ(under("messages", read.error()).message(),
            "messages[2]: invalid type: integer `3`, expected a string");
  // Names are added from the inside out: `role` first, then `request` before it. Two names are
  // joined by a dot, but a name and an index, as above, are not.
  EXPECT_EQ(under("request", under("role", Fault{{}, missing_field_text("name")})).message(),
            "request.role: missing field `name`");
  EXPECT_EQ(read_list<std::string>(json::object(), read_string).error().message(),
            "invalid type: map, expected a sequence");
  // The library makes an object from braces only when every element is a pair starting with a
  // string, so this is an array of two strings.
  EXPECT_EQ(read_list<std::string>(json{"x", "y"}, read_string),
            (std::vector<std::string>{"x", "y"}));
}

}  // namespace
}  // namespace zorvik::core::json_reader
