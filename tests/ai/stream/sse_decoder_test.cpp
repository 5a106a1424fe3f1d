/*
 * Checks that a decoder fed pieces of a stream gives the right events wherever the pieces are cut,
 * hands out each event at its blank line, and fails once a size limit is passed. The table test
 * runs whole streams through one helper that feeds and then finishes. The other tests call
 * sse_feed themselves to see what each single piece yields. A decoder keeps the unfinished line
 * and event between calls, so pieces must go to the same decoder in order, with sse_finish last.
 */
#include "ai/stream/sse_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorvik::ai {
namespace {

// Feeds the chunks in order, then finishes; every event in order.
std::vector<SseEvent> decode(const std::vector<std::string>& chunks) {
  // One decoder serves all chunks, because a line or a character cut in two is completed from what
  // the earlier chunk left behind. This helper is for streams that must decode; failing ones are
  // fed directly.
  SseDecoder decoder;
  std::vector<SseEvent> events;
  for (const auto& chunk : chunks) {
    auto fed = sse_feed(decoder, chunk);
    EXPECT_TRUE(fed);
    events.insert(events.end(), fed->begin(), fed->end());
  }
  // Gives the event that was still open when the stream ended, as with "data: tail", which has
  // neither a line feed nor a blank line.
  auto last = sse_finish(decoder);
  EXPECT_TRUE(last);
  events.insert(events.end(), last->begin(), last->end());
  return events;
}

// An event without a name holds nullopt, which differs from an empty name in the comparison.
SseEvent data(std::string text) {
  return SseEvent{std::nullopt, std::move(text)};
}
SseEvent named(std::string name, std::string text) {
  return SseEvent{std::move(name), std::move(text)};
}

TEST(SseDecoder, FramesEventsAsTheStreamFormatSays) {
  // Only one space after the colon is dropped, so "data:  z" gives " z". Two empty data fields
  // join to a single line feed. Where "b" follows a hex escape, the literal is split in two,
  // because "\xFFb" would be read as one longer escape.
  const struct {
    const char* what;
    std::vector<std::string> chunks;
    std::vector<SseEvent> events;
  } cases[] = {
      {"two data lines join with a line feed", {"data: a\ndata: b\n\n"}, {data("a\nb")}},
      {"no space, one space and two spaces after the colon",
       {"data:x\n\ndata: y\n\ndata:  z\n\n"},
       {data("x"), data("y"), data(" z")}},
      {"an event name without data emits nothing and is forgotten",
       {"event: ping\n\ndata: d\n\n"},
       {data("d")}},
      {"the name belongs to its event only",
       {"event: message_start\ndata: {}\n\ndata: 2\n\n"},
       {named("message_start", "{}"), data("2")}},
      {"the last data line without a line feed still gives its event",
       {"data: tail"},
       {data("tail")}},
      {"an event without its closing blank line is emitted at the end",
       {"data: one\n"},
       {data("one")}},
      {"CRLF lines decode like LF lines", {"event: e\r\ndata: v\r\n\r\n"}, {named("e", "v")}},
      {"a lone carriage return is not a line end", {"data: a\rb\n\n"}, {data("a\rb")}},
      {"trailing carriage returns of the unfinished last line are dropped",
       {"data: t\r\r"},
       {data("t")}},
      {"comments, ids and retries are ignored",
       {": keep-alive\nid: 7\nretry: 10\ndata: x\n\n"},
       {data("x")}},
      {"a line without a colon is a field with an empty value", {"data\ndata\n\n"}, {data("\n")}},
      {"an empty data value appends an empty line", {"data:\ndata: b\n\n"}, {data("\nb")}},
      {"a line split across chunks decodes whole",
       {"da", "ta: hel", "lo\n", "\n"},
       {data("hello")}},
      {"a four-byte character split across three chunks arrives whole",
       {"data: \xF0\x9F", "\x98", "\x80!\n\n"},
       {data("\xF0\x9F\x98\x80!")}},
      {"invalid bytes are replaced",
       {"data: a\xFF"
        "b\n\n"},
       {data("a\xEF\xBF\xBD"
             "b")}},
      {"a Thai character split across chunks",
       {"data: \xE0\xB8", "\xAA\n\n"},
       {data("\xE0\xB8\xAA")}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode(c.chunks), c.events) << c.what;
  }
}

TEST(SseDecoder, HandsOutEventsAsSoonAsTheirBlankLineArrives) {
  SseDecoder decoder;
  // The second data line is complete, but its event is still open without the blank line, so only
  // "1" comes out.
  auto first = sse_feed(decoder, "data: 1\n\ndata: 2\n");
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, std::vector<SseEvent>{data("1")});
  auto second = sse_feed(decoder, "\n");
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, std::vector<SseEvent>{data("2")});
  // Both events were already handed out, so finishing must not repeat the last one.
  auto end = sse_finish(decoder);
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->empty());
}

TEST(SseDecoder, AnOverlongLineOrEventFailsWithDecode) {
  {
    SseDecoder decoder(/*max_line_bytes=*/16, /*max_event_bytes=*/1024);
    // "data: " is 6 bytes and the digits are 10, which meets the limit of 16 exactly. The X makes
    // 17 and fails without waiting for a line feed.
    ASSERT_TRUE(sse_feed(decoder, "data: 0123456789"));  // 16 bytes pending: still allowed
    const auto fed = sse_feed(decoder, "X");
    ASSERT_FALSE(fed);
    EXPECT_EQ(fed.error().type, aicore::AiErrorKind::Type::decode);
    EXPECT_FALSE(sse_feed(decoder, "\n\n")) << "a failed stream stays failed";
  }
  {
    // Both lines are far below the line limit, so only the event's total can fail. The first line
    // fits alone, and the second takes the same event over 10 bytes.
    SseDecoder decoder(/*max_line_bytes=*/1024, /*max_event_bytes=*/10);
    ASSERT_TRUE(sse_feed(decoder, "data: 1234\n"));
    const auto fed = sse_feed(decoder, "data: 56789\n");
    ASSERT_FALSE(fed);
    EXPECT_EQ(fed.error().type, aicore::AiErrorKind::Type::decode);
  }
}

}  // namespace
}  // namespace zorvik::ai
