/*
 * Holds serialize_envelope to the exact bytes of a simple reference writer and checks its size
 * cap. envelope_of builds an envelope around a value, both writers turn it into text, and the two
 * texts must be equal. The second test uses the length of the reference text as the boundary for
 * the cap.
 */
#include "core/json.hpp"
#include "store/envelope.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace zorvik::store {
namespace {

// The writer as it was: the whole envelope copied into an ordered value, then written pretty.
// Files already on disk were written this way, so the bytes must not change.
std::string reference_bytes(const StoreEnvelope& envelope) {
  // An ordered value keeps its members as assigned; a plain json object would sort them by key and
  // put "data" first.
  nlohmann::ordered_json out;
  out["schemaVersion"] = envelope.schema_version;
  out["envelopeVersion"] = envelope.envelope_version;
  out["kind"] = envelope.kind;
  out["savedAt"] = envelope.saved_at;
  out["data"] = envelope.data;
  // Two-space indent, non-ASCII text left unescaped, and invalid UTF-8 replaced instead of
  // throwing.
  return out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

StoreEnvelope envelope_of(nlohmann::json data) {
  StoreEnvelope envelope;
  // The largest values give the longest numbers in the header, 20 digits for saved_at.
  envelope.schema_version = std::numeric_limits<std::uint32_t>::max();
  envelope.kind = "project";
  envelope.saved_at = std::numeric_limits<std::uint64_t>::max();
  envelope.data = std::move(data);
  return envelope;
}

TEST(EnvelopeBytes, AsTheOrderedCopyWroteThem) {
  const auto parsed = core::parse_json(R"({
    "title": "คลิปไทย \"ตัวอย่าง\" \\ /\t\u0001",
    "clips": [{"id": "c1", "in": 0, "out": 12.5, "words": [], "meta": {}},
              {"id": "c2", "in": -3, "out": 1e300, "gain": -0.0, "tiny": 5e-324}],
    "z": {"b": {"deep": [[[], {}], [null, true, false]]}, "a": 18446744073709551615},
    "neg": -9223372036854775808, "emoji": "😀", "empty": "", "zero": 0, "point": 0.1
  })");
  ASSERT_TRUE(parsed) << parsed.error();
  // 0xC3 opens a two-byte character, but 0x28 is "(" and cannot continue it. Built from a string
  // because parsing would refuse it.
  nlohmann::json broken_text = std::string("bad \xC3\x28 byte");  // refused by the reader
  for (const nlohmann::json& data :
       {*parsed, nlohmann::json::object(), nlohmann::json::array(), nlohmann::json(nullptr),
        nlohmann::json(42), nlohmann::json("ไทย"), nlohmann::json::array({*parsed, 1.5}),
        broken_text}) {
    const auto envelope = envelope_of(data);
    const auto bytes = serialize_envelope(envelope);
    ASSERT_TRUE(bytes) << data.dump();
    EXPECT_EQ(*bytes, reference_bytes(envelope)) << data.dump();
  }
  auto channels = envelope_of(*parsed);
  // The quote shows that the kind is escaped like any other string.
  channels.kind = "ch\"annels";
  channels.schema_version = 0;
  channels.saved_at = 0;
  EXPECT_EQ(serialize_envelope(channels), reference_bytes(channels));
}

// The cap counts every byte, the header members' included.
TEST(EnvelopeBytes, TheCapStillRefusesAtEveryLength) {
  const auto envelope = envelope_of(nlohmann::json::parse(R"({"a": [1, {"b": "ไทย"}], "c": {}})"));
  const std::string whole = reference_bytes(envelope);
  // Covers a cut at each byte, from an empty output to one byte short of the whole.
  for (std::size_t cap = 0; cap < whole.size(); ++cap) {
    EXPECT_FALSE(serialize_envelope(envelope, cap)) << cap;
  }
  // The cap is inclusive: a text of exactly that length passes.
  EXPECT_EQ(serialize_envelope(envelope, whole.size()), whole);
}

}  // namespace
}  // namespace zorvik::store
