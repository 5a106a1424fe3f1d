// The lenient readers of outside services' replies: a member of another kind reads as absent.
#include "core/reply_readers.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::core::reply {
namespace {

using nlohmann::json;

TEST(ReplyReaders, CountsAndTexts) {
  const auto value =
      nlohmann::json::parse(R"({"a":12.9,"b":-5,"c":"7","d":1e30,"e":7,"f":-2.5,"t":"","u":"x"})");
  // A fraction is cut, not rounded: 12.9 gives 12. Negative numbers, texts such as "7" and null
  // all count as 0.
  EXPECT_EQ(*read_count(value["a"]), 12u);
  EXPECT_EQ(*read_count(value["b"]), 0u);
  EXPECT_EQ(*read_count(value["c"]), 0u);
  // 1e30 is far beyond the 64-bit maximum, about 1.8e19, so the count stops at that maximum
  // instead of wrapping.
  EXPECT_EQ(*read_count(value["d"]), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(*read_count(value["e"]), 7u);
  EXPECT_EQ(*read_count(value["f"]), 0u);
  EXPECT_EQ(*read_count(nlohmann::json()), 0u);
  // The star opens the reader's own result; the optional inside it is none because an empty text
  // counts as no text.
  EXPECT_EQ(*read_some_text(value["t"]), std::nullopt);
  EXPECT_EQ(*read_some_text(value["u"]), "x");
}

// The two lists differ on a stray item: the text list skips it, the number list is refused whole.
TEST(ReplyReaders, TextAndNumberLists) {
  EXPECT_EQ(json_text_list(json::array({"a", 1, "b", nullptr})),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(json_number_list(json::array({1, 2.5, -3})), (std::vector<double>{1.0, 2.5, -3.0}));
  EXPECT_EQ(json_number_list(json::array({1, "2"})), std::nullopt);
  EXPECT_EQ(json_number_list(json::array({1, nullptr})), std::nullopt);
  EXPECT_EQ(json_text_list(json("a")), std::nullopt) << "not a list";
  // An empty list is still a list, so it gives an empty vector and not nullopt.
  EXPECT_EQ(json_number_list(json::array()), std::vector<double>{});
}

}  // namespace
}  // namespace zorvik::core::reply
