/*
 * Checks how a card push is read from its two parts: the headers, which name the session and may
 * give a repeat count, and the body, which must be raw bytes. The session is required and its
 * absence refuses the push, while the repeat count may be missing.
 */
#include "commands/card_push.hpp"

#include <gtest/gtest.h>

namespace zorvik::commands {
namespace {

// Header names match in any letter case. An empty session value is accepted, as are tabs and
// printable ASCII; DEL, a newline or non-ASCII text gets the same refusal as a missing header.
TEST(CardPush, SessionHeader) {
  const struct {
    Headers headers;
    std::optional<std::string> session;  // none: refused
  } cases[] = {
      {{}, std::nullopt},
      {{{"x-card-repeat", "2"}}, std::nullopt},
      {{{"x-card-session", "abc-1"}}, "abc-1"},
      {{{"X-Card-Session", "abc-1"}}, "abc-1"},
      {{{"x-card-session", ""}}, ""},
      {{{"x-card-session", "a b\tc~"}}, "a b\tc~"},
      {{{"x-card-session", "a\x7f"}}, std::nullopt},
      {{{"x-card-session", "a\nb"}}, std::nullopt},
      {{{"x-card-session", "งาน"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto read = read_card_push_headers(c.headers);
    if (c.session) {
      ASSERT_TRUE(read);
      EXPECT_EQ(read->session, *c.session);
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error(), "ไม่ได้ระบุงานสร้างการ์ด");
    }
  }
}

TEST(CardPush, RepeatHeaderIsAnUnsigned32BitCountOrNothing) {
  const struct {
    std::string_view text;
    std::optional<std::uint32_t> count;
  } cases[] = {
      {"3", 3u},
      {"+3", 3u},
      {"0", 0u},
      {"007", 7u},
      {"4294967295", 4294967295u},
      {"4294967296", std::nullopt},
      {"-1", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"++3", std::nullopt},
      {" 3", std::nullopt},
      {"3 ", std::nullopt},
      {"3a", std::nullopt},
      {"1e3", std::nullopt},
  };
  // One leading plus and leading zeros are accepted, but spaces are not trimmed. 4294967295 is the
  // largest value that fits, so one more gives nothing instead of wrapping to 0.
  for (const auto& c : cases) {
    EXPECT_EQ(parse_card_repeat(c.text), c.count) << c.text;
  }
  const auto read = read_card_push_headers({{"x-card-session", "s"}, {"X-CARD-REPEAT", "+12"}});
  ASSERT_TRUE(read);
  EXPECT_EQ(read->repeat, 12u);
  // An unreadable count is dropped without refusing the headers.
  EXPECT_EQ(read_card_push_headers({{"x-card-session", "s"}, {"x-card-repeat", "x"}})->repeat,
            std::nullopt);
}

TEST(CardPush, FramesMustComeAsARawBody) {
  const CommandSpec* spec = find_command_spec("cards_encode_push");
  ASSERT_NE(spec, nullptr);
  CommandCall raw;
  // The length is given because the bytes start with NUL, where a plain C string would end.
  raw.payload = RawBody{std::string("\0\1\2\3", 4)};
  CallContext raw_context(*spec, raw);
  const auto frames = card_push_frames(raw_context);
  ASSERT_TRUE(frames);
  EXPECT_EQ(*frames, std::string_view("\0\1\2\3", 4));

  CommandCall json_call;
  CallContext json_context(*spec, json_call);
  EXPECT_EQ(card_push_frames(json_context).error(), "ต้องส่งภาพเป็นข้อมูลดิบ (raw body)");
}

}  // namespace
}  // namespace zorvik::commands
