/*
 * Covers parsing, writing and error wording for JSON. The sorted and the ordered parser are given
 * the same bad input and must agree, since both return a refusal as text instead of throwing.
 * Options decide whether repeated keys and a byte order mark are refused, and a callback can be
 * told of each repeated key while parsing goes on.
 */
#include "core/json.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::core {
namespace {

TEST(Json, GenericObjectsComeBackWithSortedKeys) {
  const auto value = parse_json(R"({"b":1,"a":{"z":1,"y":2}})");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->dump(), R"({"a":{"y":2,"z":1},"b":1})");
}

TEST(Json, NonNegativeWholeNumbersHoweverHeld) {
  using nlohmann::json;
  // Built in code, 7 is held signed; parsed, unsigned. Both read; nothing else does.
  EXPECT_EQ(json_non_negative(json(7)), 7u);
  // The largest 64-bit unsigned value, which a route through a signed integer or a double would
  // not preserve.
  EXPECT_EQ(json_non_negative(json::parse("18446744073709551615")), 18446744073709551615u);
  EXPECT_EQ(json_non_negative(json(0)), 0u);
  // 2.0 is refused although it is whole: the kind of number held decides, not its value.
  for (const json& other : {json(-1), json(2.0), json(2.5), json("3"), json(nullptr), json(true)}) {
    EXPECT_EQ(json_non_negative(other), std::nullopt) << other.dump();
  }
}

TEST(Json, DuplicateKeysAndBomRefusedOnlyWhenAsked) {
  // `a` appears both outside and inside `b`, which is no repeat because the objects differ. Only
  // `c` occurs twice in one object, so the refusal has to name `c`.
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

// Repeats `open` and `close` `depth` times around `inner`. An empty `close` gives a text that
// breaks off while everything is still open.
std::string nested(std::size_t depth, std::string_view open, std::string_view inner,
                   std::string_view close) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) {
    text += open;
  }
  text += inner;
  for (std::size_t i = 0; i < depth; ++i) {
    text += close;
  }
  return text;
}

TEST(Json, NestingIsRefusedPastTheLimitWithoutExhaustingTheStack) {
  EXPECT_TRUE(parse_json(nested(kMaxJsonDepth, "[", "1", "]")));
  // The innermost array is a level too, so 511 objects around it reach exactly the limit of 512.
  // In the refused list, 512 objects around `{}` make 513.
  EXPECT_TRUE(parse_ordered_json(nested(kMaxJsonDepth - 1, R"({"a":)", "[]", "}")));
  const struct {
    std::string text;
  } deep[] = {
      {nested(kMaxJsonDepth + 1, "[", "", "]")},
      {nested(kMaxJsonDepth, R"({"a":)", "{}", "}")},
      // Far deeper than any stack could recurse, and cut off before its end.
      {nested(100'000, "[", "", "")},
      {R"({"schemaVersion":4,"data":)" + nested(100'000, "[", "", "]") + "}"},
  };
  for (const auto& c : deep) {
    const auto json = parse_json(c.text);
    ASSERT_FALSE(json);
    // The unclosed text gets this same message, so the depth is refused before the missing end is
    // noticed.
    EXPECT_EQ(json.error(), "the value nests deeper than 512 levels");
    EXPECT_FALSE(parse_ordered_json(c.text));
  }
  EXPECT_EQ(parse_call_arguments(nested(100'000, R"({"a":)", "1", "}")).error(),
            "the arguments are not JSON: the value nests deeper than 512 levels");
}

// The reader's faults are told in its own words with the place, never in the library's.
TEST(Json, ReaderTextsForWhatIsNotJson) {
  // Columns count from 1. A number that is too large is placed at its last character: in `[1e400]`
  // the number fills columns 2 to 6. A text that ends early is placed one past its end, so a
  // bracket, a quote and a million letters give column 1000003.
  const struct {
    std::string text;
    std::string refusal;
  } cases[] = {
      {"[1e400]", "the number `1e400` at line 1, column 6 is too large"},
      {"-1e400", "the number `-1e400` at line 1, column 6 is too large"},
      {"not json", "unexpected `o` at line 1, column 2"},
      {"{} x", "unexpected `x` at line 1, column 4"},
      {"{\n  \"a\": tru}", "unexpected `}` at line 2, column 11"},
      {"{\"a\":\"\x01\"}", "unexpected `<U+0001>` at line 1, column 7"},
      {"[\"a\"\xff]", "unexpected `\\xFF` at line 1, column 5"},
      {"[1 \u0e01]", "unexpected `\u0e01` at line 1, column 4"},
      {R"({"jobId":"x")", "the text ends before the JSON value is complete, at line 1, column 13"},
      {"[\"" + std::string(1'000'000, 'a'),
       "the text ends before the JSON value is complete, at line 1, column 1000003"},
      {"", "the text ends before the JSON value is complete, at line 1, column 1"},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_json(c.text);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error(), c.refusal) << c.text;
    EXPECT_EQ(parse_ordered_json(c.text).error(), c.refusal) << c.text;
  }
  EXPECT_EQ(parse_call_arguments("[1e400]").error(),
            "the arguments are not JSON: the number `1e400` at line 1, column 6 is too large");
}

// What the library throws elsewhere (a conversion, the writer) is worded by core too.
TEST(Json, LibraryFailuresAreToldInTheReadersWords) {
  // The fallback text makes a call that fails to throw show up as a mismatch, not pass unnoticed.
  const auto thrown = [](auto work) -> std::string {
    try {
      work();
    } catch (const std::exception& error) {
      return failure_text(error);
    }
    return "nothing thrown";
  };
  const nlohmann::json number = 1;
  // The byte 0xFF never occurs in UTF-8. Storing it succeeds; the failure comes only when the
  // value is written out.
  const nlohmann::json text = std::string("a\xff");
  const nlohmann::json object = nlohmann::json::object();
  EXPECT_EQ(thrown([&] { (void)number.get<std::string>(); }), "a value has the wrong type");
  EXPECT_EQ(thrown([&] { (void)text.dump(); }), "a text is not valid UTF-8");
  EXPECT_EQ(thrown([&] { (void)object.at("missing"); }), "a required member is missing");
  // An exception that is not the JSON library's keeps its own text.
  EXPECT_EQ(thrown([] { throw std::runtime_error("disk full"); }), "disk full");
}

TEST(Json, RepeatedKeysKeepTheLaterValueAndAreToldWithTheirPlace) {
  std::vector<std::string> told;
  const auto handler = [&](const JsonPathView& object, std::string_view key) {
    told.push_back(object.pointer_to(key));
  };
  const auto value =
      parse_json(R"({"a":{"b":[0,{"c":1,"c":2}]},"x/~":1,"x/~":{"d":[]},"a":{"b":3,"b":4}})",
                 {.on_repeated_key = handler});
  ASSERT_TRUE(value) << value.error();
  // The later `a` replaces the earlier one whole, so the array under the first `b` is gone and not
  // merged.
  EXPECT_EQ(value->dump(), R"({"a":{"b":4},"x/~":{"d":[]}})");
  // Told in reading order: `/a` comes before the `/a/b` inside its second value. The `b` of the
  // first `a` does not count against the second, so `/a/b` is told once, for 3 and 4. In a pointer
  // `~` is written `~0` and `/` is written `~1`.
  EXPECT_EQ(told, (std::vector<std::string>{"/a/b/1/c", "/x~1~0", "/a", "/a/b"}));
  EXPECT_EQ(json_pointer_tokens("/a/b/1/c"), (std::vector<std::string>{"a", "b", "1", "c"}));
  // `~01` must become `~1`. Decoding `~0` first and then `~1` over the result would wrongly turn
  // it into `/`.
  EXPECT_EQ(json_pointer_tokens("/x~1~0/~01"), (std::vector<std::string>{"x/~", "~1"}));
  EXPECT_EQ(json_pointer_tokens(""), std::vector<std::string>{});

  // Ordered objects keep the first place and the later value.
  const auto ordered = parse_ordered_json(R"({"b":1,"a":2,"b":3})");
  ASSERT_TRUE(ordered);
  EXPECT_EQ(ordered->dump(), R"({"b":3,"a":2})");
}

TEST(Json, PrettyFormHasTwoSpacesAndNoFinalNewline) {
  EXPECT_EQ(to_pretty(nlohmann::json{{"a", 1}}), "{\n  \"a\": 1\n}");
}

}  // namespace
}  // namespace zorvik::core
