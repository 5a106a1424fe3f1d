/*
 * Checks the developer switch that turns a fixture lying beside a source clip into the transcript
 * of an imported file. SetUp creates a project with media/<hash>, writes the clip and turns the
 * switch on, so a test needs to add just the fixture. run() then gives true when a transcript was
 * written, false when there was nothing to do, and an error text when the request or the fixture
 * is refused. The result is read back from target().
 */
#include "files/dev_fixtures.hpp"
#include "store_test_env.hpp"

#include <nlohmann/json.hpp>

namespace zorvik::files {
namespace {

// 32 lowercase hex digits, the form the hash check accepts; Refusals below tries the near misses.
constexpr char kHash[] = "0123456789abcdef0123456789abcdef";

class DevFixturesTest : public testing::StoreTest {
 public:
  void SetUp() override {
    StoreTest::SetUp();
    project_ = default_root() / "p1";
    // The media/<hash> folder stands for an imported file; without it a fixture is refused as not
    // yet imported.
    std::filesystem::create_directories(project_ / "media" / kHash);
    source_ = temp() / "clips" / "clip.mp4";
    write(source_, "video");
    ::setenv("ZORVIK_DEV_FIXTURES", "1", 1);
  }
  std::string dir() const { return project_.string(); }
  std::filesystem::path target() const { return project_ / "media" / kHash / "transcript.json"; }
  TextResult<bool> run(std::string_view hash = kHash) const {
    return files_dev_transcript(dir(), hash, source_.string());
  }
  const std::filesystem::path& source() const { return source_; }

 private:
  std::filesystem::path project_;
  std::filesystem::path source_;
};

TEST_F(DevFixturesTest, SwitchIsOnOnlyForExactlyOne) {
  // The first variable decides as soon as it is set, even to an empty string or to a byte that is
  // not valid text; the former one counts when the first is unset. So {"", "1"} is off while
  // {null, "1"} is on.
  const struct {
    const char* zorvik;  // null: unset
    const char* former;
    bool on;
  } cases[] = {
      {"1", nullptr, true},    {"true", nullptr, false},  {" 1", nullptr, false},
      {"1 ", nullptr, false},  {"", "1", false},          {nullptr, "1", true},
      {nullptr, "yes", false}, {nullptr, nullptr, false}, {"\xff", "1", false},
  };
  for (const auto& c : cases) {
    c.zorvik ? ::setenv("ZORVIK_DEV_FIXTURES", c.zorvik, 1) : ::unsetenv("ZORVIK_DEV_FIXTURES");
    c.former ? ::setenv("ROROV_PELLACOR_DEV_FIXTURES", c.former, 1)
             : ::unsetenv("ROROV_PELLACOR_DEV_FIXTURES");
    EXPECT_EQ(dev_fixtures_enabled(), c.on)
        << (c.zorvik ? c.zorvik : "-") << "/" << (c.former ? c.former : "-");
    EXPECT_EQ(files_dev_flags().fixtures, c.on);
    // Neither variable may turn this other flag on.
    EXPECT_FALSE(files_dev_flags().stub_llm);
  }
  // Off: false at once, even for a project that does not exist.
  ::unsetenv("ZORVIK_DEV_FIXTURES");
  ::unsetenv("ROROV_PELLACOR_DEV_FIXTURES");
  // With a fixture in place, the false below can come from nothing but the switch.
  write(source().string() + ".transcript.json", "[]");
  // The folder and the hash are both invalid, so any check made before the switch would return an
  // error here.
  EXPECT_EQ(files_dev_transcript("/does/not/exist", "bad", source().string()), false);
  EXPECT_FALSE(std::filesystem::exists(target()));
}

TEST_F(DevFixturesTest, BareWordListBecomesAFixtureTranscript) {
  // This name replaces the clip's extension: clip.mp4 gives clip.transcript.json.
  write(source().parent_path() / "clip.transcript.json", R"json([
    {"text": "สวัสดี", "start": 0, "end": 1.25, "type": "word", "extra": 1},
    {"text": "(laughs)", "start": 1.25, "end": 2, "type": "audio_event", "speaker": null},
    {"text": "ครับ", "start": 2, "end": 3, "type": "word", "speaker": "A"}
  ])json");
  ASSERT_EQ(run(), true);
  // A bare list has no values of its own, so they are derived: the language defaults to "th", the
  // duration 3.0 is where the last word ends, and the text joins the two words while leaving out
  // the audio event. Unknown members such as "extra" are dropped, a missing speaker becomes null,
  // and whole numbers are written as floats.
  EXPECT_EQ(read(target()), R"json({
  "words": [
    {
      "text": "สวัสดี",
      "start": 0.0,
      "end": 1.25,
      "type": "word",
      "speaker": null
    },
    {
      "text": "(laughs)",
      "start": 1.25,
      "end": 2.0,
      "type": "audio_event",
      "speaker": null
    },
    {
      "text": "ครับ",
      "start": 2.0,
      "end": 3.0,
      "type": "word",
      "speaker": "A"
    }
  ],
  "language": "th",
  "duration": 3.0,
  "text": "สวัสดีครับ",
  "model": "fixture",
  "chunks": 0
})json");
  // Nothing but the transcript may remain, so a temporary file left by the write would show here.
  EXPECT_EQ(names_in(target().parent_path()), std::vector<std::string>{"transcript.json"});
}

TEST_F(DevFixturesTest, ObjectFixtureKeepsItsOwnValues) {
  // The values disagree with the words on purpose: derived ones would be the text "a" and the
  // duration 5.
  write(source().string() + ".transcript.json",
        R"({"words": [{"text": "a", "start": 0, "end": 5, "type": "word"}],
            "text": "not the words", "language": "en", "duration": 12, "ignored": true})");
  write(source().parent_path() / "clip.transcript.json", "[]");  // the appended name wins
  ASSERT_EQ(run(), true);
  const auto written = nlohmann::json::parse(read(target()));
  EXPECT_EQ(written["text"], "not the words");
  EXPECT_EQ(written["language"], "en");
  // Looked up in the raw text because parsed numbers compare equal whether they were written 12 or
  // 12.0.
  EXPECT_NE(read(target()).find("\"duration\": 12.0,"), std::string::npos);

  // Members of the wrong type are treated as absent, not refused. With no words to derive from,
  // the text is empty and the duration is 0.
  write(source().string() + ".transcript.json",
        R"({"words": [], "text": 5, "language": null, "duration": "long"})");
  ASSERT_EQ(run(), true);  // its own earlier fixture transcript is replaced
  const auto rewritten = nlohmann::json::parse(read(target()));
  EXPECT_EQ(rewritten["text"], "");
  EXPECT_EQ(rewritten["language"], "th");
  EXPECT_EQ(rewritten["duration"], 0.0);
}

TEST_F(DevFixturesTest, ARealTranscriptIsNeverTouched) {
  write(source().string() + ".transcript.json", "[]");
  // None of these carries the model name "fixture" that a written fixture transcript has. A file
  // with another model, with none, or that does not parse is left byte for byte as it was.
  for (const std::string_view existing :
       {R"({"model": "small", "words": []})", R"({"words": []})", "[1]", "not json"}) {
    write(target(), existing);
    EXPECT_EQ(run(), false) << existing;
    EXPECT_EQ(read(target()), existing);
  }
  write(target(), "\xff\xfe");  // not text: treated as no transcript
  EXPECT_EQ(run(), true);
}

TEST_F(DevFixturesTest, Refusals) {
  EXPECT_EQ(run(), false);  // no fixture
  // Uppercase digits, one digit too few, one too many, and a string of the right length with a
  // letter that is no hex digit.
  for (const std::string& hash :
       {std::string("0123456789ABCDEF0123456789ABCDEF"), std::string(31, 'a'), std::string(33, 'a'),
        std::string("g") + std::string(31, 'a')}) {
    EXPECT_EQ(testing::error_of(run(hash)), "รหัสไฟล์ไม่ถูกต้อง") << hash;
  }
  EXPECT_EQ(run("ffffffffffffffffffffffffffffffff"), false);  // no fixture beats no folder

  // The hash passes and a fixture is now present, so the missing media folder is what gets
  // reported.
  write(source().string() + ".transcript.json", "[]");
  EXPECT_EQ(testing::error_of(run("ffffffffffffffffffffffffffffffff")), "ยังไม่ได้นำเข้าไฟล์นี้ในโปรเจกต์");

  // The prefix names the step that failed: parsing (cut-off JSON, a repeated key), the shape of
  // the words, or reading the file as text. The details after it are not compared.
  const struct {
    const char* fixture;
    const char* prefix;
  } refused[] = {
      {"{\"words\": [", "transcript fixture: "},
      {R"({"words": [{"text": "a", "text": "b", "start": 0, "end": 1, "type": "w"}]})",
       "transcript fixture: "},
      {R"({"text": "no words"})", "transcript fixture words: "},
      {R"(5)", "transcript fixture words: "},
      {R"({"words": [{"text": "a", "start": 0, "end": 1}]})", "transcript fixture words: "},
      {R"({"words": [{"text": "a", "start": "0", "end": 1, "type": "w"}]})",
       "transcript fixture words: "},
      {R"({"words": [{"text": "a", "start": 0, "end": 1, "type": "w", "speaker": 3}]})",
       "transcript fixture words: "},
      {"[\"\xff\"]", "อ่าน fixture ไม่ได้: "},
  };
  for (const auto& c : refused) {
    write(source().string() + ".transcript.json", c.fixture);
    const auto result = run();
    ASSERT_FALSE(result) << c.fixture;
    EXPECT_TRUE(result.error().starts_with(c.prefix)) << c.fixture << " -> " << result.error();
  }
  // A refused fixture must leave no transcript, not even a partial one.
  EXPECT_FALSE(std::filesystem::exists(target()));
}

}  // namespace
}  // namespace zorvik::files
