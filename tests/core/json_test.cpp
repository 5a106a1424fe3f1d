#include "core/json.hpp"

#include <gtest/gtest.h>

namespace zorvik::core {
namespace {

TEST(Json, GenericObjectsComeBackWithSortedKeys) {
  const auto value = parse_json(R"({"b":1,"a":{"z":1,"y":2}})");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->dump(), R"({"a":{"y":2,"z":1},"b":1})");
}

TEST(Json, DuplicateKeysAndBomRefusedOnlyWhenAsked) {
  const std::string dup = R"({"a":1,"b":{"a":2,"c":1,"c":3}})";
  EXPECT_TRUE(parse_json(dup));
  const auto refused = parse_json(dup, {.refuse_duplicate_keys = true});
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("`c`"), std::string::npos);
  // The same key in sibling objects is not a duplicate.
  EXPECT_TRUE(parse_json(R"([{"a":1},{"a":2}])", {.refuse_duplicate_keys = true}));

  const std::string bom = "\xEF\xBB\xBF{\"a\":1}";
  EXPECT_TRUE(parse_json(bom));
  EXPECT_FALSE(parse_json(bom, {.refuse_bom = true}));
}

TEST(Json, PrettyFormHasTwoSpacesAndNoFinalNewline) {
  EXPECT_EQ(to_pretty(nlohmann::json{{"a", 1}}), "{\n  \"a\": 1\n}");
}

}  // namespace
}  // namespace zorvik::core
