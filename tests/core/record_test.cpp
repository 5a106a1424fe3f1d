#include "core/record.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::core::record_test {

enum class Shade { light = 1, dark };

constexpr std::array<std::string_view, 2> kShadeWords = {"light", "dark"};

record::Words record_words(Shade) {
  return {kShadeWords, 1};
}

struct Tag {
  std::string text;
  std::optional<double> weight;

  bool operator==(const Tag&) const = default;
  static const record::Table& fields();
};

struct Clip {
  std::string name;
  std::uint32_t frames = 0;
  std::optional<double> gain;
  bool mute = false;
  Shade shade = Shade::light;
  std::vector<Tag> tags;
  std::optional<std::string> note;  // left out of the JSON when none

  bool operator==(const Clip&) const = default;
  static const record::Table& fields();
};

std::string_view kind_of(const Clip& clip) {
  return clip.tags.empty() ? "plain" : "tagged";
}

const record::Table& Tag::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&Tag::text>("text"),
      record::optional<&Tag::weight>("weight", record::Empty::omit),
  };
  static constexpr record::Table kTable{"Tag", kFields, record::Form::object_or_list};
  return kTable;
}

const record::Table& Clip::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&Clip::name, record::read_path>("name"),
      record::required<&Clip::frames>("frames"),
      record::optional<&Clip::gain>("gain"),
      record::defaulted<&Clip::mute>("mute"),
      record::defaulted<&Clip::shade>("shade"),
      record::defaulted<&Clip::tags>("tags"),
      record::optional<&Clip::note>("note", record::Empty::omit),
      record::computed<&kind_of>("kind"),
  };
  static constexpr record::Table kTable{"Clip", kFields};
  return kTable;
}

// A record that carries a document, as the stored projects do.
struct Stored {
  std::string id;
  nlohmann::json data;
  std::vector<Clip> clips;
  std::optional<Tag> tag;                  // null when none
  std::optional<std::vector<Tag>> extras;  // left out when none
  std::map<std::string, Tag> named;

  static const record::Table& fields();
};

const record::Table& Stored::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&Stored::id>("id"),
      record::required<&Stored::data>("data"),
      record::required<&Stored::clips>("clips"),
      record::optional<&Stored::tag>("tag"),
      record::optional<&Stored::extras>("extras", record::Empty::omit),
      record::written<&Stored::named>("named"),
  };
  static constexpr record::Table kTable{"Stored", kFields};
  return kTable;
}

// Lists and maps of every kind a table reads, for the bound on their items.
int hand_read_items = 0;

// A map read by a loop of its own, as some records' readers are.
record::Read<std::map<std::string, std::string>> read_by_hand(const nlohmann::json& value) {
  std::map<std::string, std::string> out;
  for (auto it = value.begin(); it != value.end(); ++it) {
    ++hand_read_items;
    out.emplace(it.key(), it.value().is_string() ? it.value().get<std::string>() : "");
  }
  return out;
}

struct Bounded {
  std::vector<Tag> tags;
  std::map<std::string, std::string> sources;
  std::vector<std::vector<double>> rows;
  std::vector<Clip> long_clips;  // a bound of its own; each clip's tags keep the usual one

  static const record::Table& fields();
};

const record::Table& Bounded::fields() {
  static constexpr record::Field kFields[] = {
      record::defaulted<&Bounded::tags>("tags"),
      record::defaulted<&Bounded::sources, read_by_hand>("sources"),
      record::defaulted<&Bounded::rows>("rows"),
      record::defaulted<&Bounded::long_clips>("longClips").up_to(12'000),
  };
  static constexpr record::Table kTable{"Bounded", kFields};
  return kTable;
}

namespace {

using nlohmann::json;

json repeated(std::size_t count, const json& item) {
  json list = json::array();
  for (std::size_t i = 0; i < count; ++i) {
    list.push_back(item);
  }
  return list;
}

// Ten thousand items at most, in lists and maps at any depth and whoever reads them; a field
// may name a bound of its own, which its items' lists do not inherit.
TEST(RecordTable, ListsAndMapsHoldAtMostTenThousandItems) {
  json sources = json::object();
  for (int i = 0; i <= 10'000; ++i) {
    sources["s" + std::to_string(i)] = "x";
  }
  const json clip = {{"name", "a"}, {"frames", 1}};
  json clip_with_tags = clip;
  clip_with_tags["tags"] = repeated(10'001, json::array({"t"}));
  const struct {
    json value;
    std::string_view refusal;  // empty: read
  } cases[] = {
      {{{"tags", repeated(10'000, json::array({"t"}))}}, ""},
      {{{"tags", repeated(10'001, json::array({"t"}))}},
       "tags: invalid length 10001, expected at most 10000 items"},
      {{{"sources", sources}}, "sources: invalid length 10001, expected at most 10000 items"},
      {{{"rows", json::array({repeated(10'001, 1.0)})}},
       "rows[0]: invalid length 10001, expected at most 10000 items"},
      {{{"longClips", repeated(12'000, clip)}}, ""},
      {{{"longClips", repeated(12'001, clip)}},
       "longClips: invalid length 12001, expected at most 12000 items"},
      {{{"longClips", json::array({clip, clip_with_tags})}},
       "longClips[1].tags: invalid length 10001, expected at most 10000 items"},
  };
  for (const auto& c : cases) {
    const auto read = record::read<Bounded>(c.value);
    if (c.refusal.empty()) {
      EXPECT_TRUE(read) << read.error().message();
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().message(), c.refusal);
    }
  }
  // The hand-written reader never saw the refused map.
  hand_read_items = 0;
  EXPECT_FALSE(record::read<Bounded>(json{{"sources", sources}}));
  EXPECT_EQ(hand_read_items, 0);
  // A list or map read whole has the same bound.
  EXPECT_EQ(record::read_value<std::vector<double>>(repeated(10'001, 1.0)).error().message(),
            "invalid length 10001, expected at most 10000 items");
  EXPECT_EQ((record::read_value<std::map<std::string, std::string>>(sources).error().message()),
            "invalid length 10001, expected at most 10000 items");
}

TEST(RecordTable, WritesInFieldOrderAndReadsItBack) {
  const Clip clip{"a.mp4", 250, 0.5, true, Shade::dark, {{"ก", 2.5}, {"b", std::nullopt}}, "n"};
  const auto written = record::write(clip).dump();
  EXPECT_EQ(written,
            R"({"name":"a.mp4","frames":250,"gain":0.5,"mute":true,"shade":"dark",)"
            R"("tags":[{"text":"ก","weight":2.5},{"text":"b"}],"note":"n","kind":"tagged"})");
  EXPECT_EQ(record::read_text<Clip>(written), clip);

  // Empty values: null or left out, as each field says.
  EXPECT_EQ(record::write(Clip{}).dump(),
            R"({"name":"","frames":0,"gain":null,"mute":false,"shade":"light","tags":[],)"
            R"("kind":"plain"})");
  EXPECT_EQ(record::write(std::vector<Clip>{}).dump(), "[]");
  EXPECT_EQ(record::write(std::optional<Clip>()).dump(), "null");
}

TEST(RecordTable, MissingNullWrongTypedAndRepeatedFields) {
  const struct {
    std::string_view text;
    std::string_view refusal;  // empty: read
  } cases[] = {
      // Missing: a required field is refused, the others keep their defaults.
      {R"({"frames":1})", "missing field `name`"},
      {R"({"name":"a","frames":1})", ""},
      // Null: an optional field reads as none; elsewhere null is a value of the wrong type.
      {R"({"name":"a","frames":1,"gain":null,"note":null})", ""},
      {R"({"name":"a","frames":1,"mute":null})", "mute: invalid type: null, expected a boolean"},
      {R"({"name":null,"frames":1})", "name: invalid type: null, expected a string"},
      // Wrong types, with the place of the value inside the record.
      {R"({"name":"a","frames":-1})", "frames: invalid value: integer `-1`, expected u32"},
      {R"({"name":"a","frames":1.5})", "frames: invalid type: floating point `1.5`, expected u32"},
      {R"({"name":"a","frames":1,"shade":"grey"})",
       "shade: unknown variant `grey`, expected `light` or `dark`"},
      {R"({"name":"a","frames":1,"tags":[{"text":"x"},{"text":5}]})",
       "tags[1].text: invalid type: integer `5`, expected a string"},
      {R"({"name":"a","frames":1,"tags":{}})", "tags: invalid type: map, expected a sequence"},
      {R"(["a",1])", "invalid type: sequence, expected struct Clip"},
      {R"({"name":"a\u0000b","frames":1})", "name: the text holds a NUL character (U+0000)"},
      // A key given twice is refused where it stands, however deep.
      {R"({"name":"a","name":"b","frames":1})", "duplicate field `name`"},
      {R"({"name":"a","frames":1,"tags":[{"text":"x"},{"text":"y","weight":1,"weight":2}]})",
       "tags[1]: duplicate field `weight`"},
      // A record that reads the list form takes its fields in order.
      {R"({"name":"a","frames":1,"tags":[["x",2],["y"]]})", ""},
      {R"({"name":"a","frames":1,"tags":[["x",2,3]]})",
       "tags[0]: invalid length 3, expected struct Tag with 2 elements"},
      {R"({"name":"a","frames":1,"tags":[[]]})",
       "tags[0]: invalid length 0, expected struct Tag with 2 elements"},
      {"{", "the text ends before the JSON value is complete, at line 1, column 2"},
  };
  for (const auto& c : cases) {
    const auto read = record::read_text<Clip>(c.text);
    if (c.refusal.empty()) {
      EXPECT_TRUE(read) << c.text << ": " << read.error().message();
    } else {
      ASSERT_FALSE(read) << c.text;
      EXPECT_EQ(read.error().message(), c.refusal) << c.text;
    }
  }
  const auto read = record::read_text<Clip>(R"({"name":"a","frames":1,"gain":null,"other":[]})");
  ASSERT_TRUE(read);
  Clip expected;
  expected.name = "a";
  expected.frames = 1;
  EXPECT_EQ(*read, expected);
}

TEST(RecordTable, DescribesItsTypes) {
  const auto& fields = Clip::fields().fields;
  ASSERT_EQ(fields.size(), 8u);
  EXPECT_EQ(fields[0].type().kind, record::Kind::string);
  EXPECT_EQ(fields[1].type().kind, record::Kind::number);
  EXPECT_EQ(fields[1].type().numeric, record::Numeric::natural);  // the page checks whole numbers
  EXPECT_EQ(fields[2].type().numeric, record::Numeric::real);
  EXPECT_EQ(record::type_of<std::int32_t>().numeric, record::Numeric::integer);
  EXPECT_TRUE(fields[2].may_be_empty);
  EXPECT_EQ(fields[3].type().kind, record::Kind::boolean);
  const auto shade = fields[4].type();
  ASSERT_EQ(shade.kind, record::Kind::words);
  EXPECT_EQ(shade.words.size(), 2u);
  const auto tags = fields[5].type();
  ASSERT_EQ(tags.kind, record::Kind::list);
  EXPECT_EQ(tags.item().kind, record::Kind::record);
  EXPECT_EQ(tags.item().table().name, "Tag");
  EXPECT_TRUE(record::holds_record(tags));
  EXPECT_EQ(fields[7].read, nullptr);
  EXPECT_TRUE(record::type_of<std::optional<Clip>>().nullable);
  EXPECT_EQ(record::type_of<json>().kind, record::Kind::unknown);
  EXPECT_EQ(record::type_of<void>().kind, record::Kind::null);
}

// The text written as the values are walked is the dump of the written record, compact and
// indented, however the records nest and whatever they leave out.
TEST(RecordText, IsTheDumpOfTheWrittenValue) {
  const Clip clip{"a.mp4", 250, 0.5, true, Shade::dark, {{"ก", 2.5}, {"b", std::nullopt}}, "n"};
  const json document = json::parse(R"({"z": [1, {"b": null, "a": []}, {}], "ไทย": "\"q\"",
                                       "n": -0.0, "e": 1e300, "u": 18446744073709551615})");
  std::vector<Stored> values = {
      Stored{},
      Stored{"p1", document, {clip, Clip{}}, Tag{"t", 1.5}, std::vector<Tag>{}, {}},
      Stored{"p2",
             json::array({document, nullptr}),
             {},
             std::nullopt,
             std::vector<Tag>{{"x", std::nullopt}},
             {{"b", Tag{"ข", std::nullopt}}, {"a\n\"", Tag{"", 0.0}}}},
  };
  for (const auto& value : values) {
    const auto written = record::write(value);
    EXPECT_EQ(record::write_text(value), written.dump());
    for (const int indent : {0, 2, 4}) {
      EXPECT_EQ(record::write_text(value, {.indent = indent}), written.dump(indent)) << indent;
    }
  }
  EXPECT_EQ(record::write_text(values), record::write(values).dump());
  EXPECT_EQ(record::write_text(values, {.indent = 2}), record::write(values).dump(2));
  EXPECT_EQ(record::write_text(std::optional<Stored>()), "null");
  EXPECT_EQ(record::write_text(std::vector<Stored>{}, {.indent = 2}), "[]");
  std::string listing = "[";
  record::append_text(listing, values[1]);
  EXPECT_EQ(listing, "[" + record::write(values[1]).dump());
}

// A text past the cap is not made, at every length; bytes that are not UTF-8 throw as `dump`
// does, or are replaced as it replaces them.
TEST(RecordText, CapsAndTextsThatAreNotUtf8) {
  const Stored value{"p", json::parse(R"({"a": [1, {"b": "ไทย"}], "c": {}})"), {}, {}, {}, {}};
  const std::string whole = record::write(value).dump(2);
  for (std::size_t cap = 0; cap < whole.size(); ++cap) {
    EXPECT_FALSE(record::write_text(value, {.indent = 2, .max_bytes = cap})) << cap;
  }
  EXPECT_EQ(record::write_text(value, {.indent = 2, .max_bytes = whole.size()}), whole);

  const Stored broken{"p", json("bad \xC3\x28 byte"), {}, {}, {}, {}};
  EXPECT_THROW((void)record::write_text(broken), json::type_error);
  std::string kept = "kept";
  EXPECT_THROW(record::append_text(kept, broken), json::type_error);
  EXPECT_EQ(kept, "kept");
  EXPECT_EQ(record::write_text(broken, {.indent = 2, .replace_invalid = true}),
            record::write(broken).dump(2, ' ', false, json::error_handler_t::replace));
}

}  // namespace
}  // namespace zorvik::core::record_test
