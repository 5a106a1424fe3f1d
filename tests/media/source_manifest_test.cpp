/*
 * Checks the record source.json that describes an imported source: how it is written, which texts
 * are accepted when it is read back, and what load_imported_source makes of the audio it names.
 * Most tests start from sample_manifest(), change one thing, and pass it through
 * write_source_manifest and read_source_manifest or through parse_manifest. Two rules run through
 * them: names read from a record may only point at files directly in its folder, and a record on
 * disk is either complete or not replaced at all. The last test shows the second rule by killing a
 * process that writes without pause.
 */
#include "media/source_manifest.hpp"

#include "core/read_file.hpp"
#include "core/scoped_temp_folder.hpp"
#include "media/source_entry.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <csignal>
#include <fstream>
#include <thread>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Leaves poster, filmstrip, audio, still and middle_hash unset, so tests can see how empty values
// are written. The path has Thai letters to show that they are stored as they are and not escaped.
Manifest sample_manifest() {
  Manifest manifest;
  manifest.hash = "ce91dc5eec0139adf091900d225971d6";
  manifest.original_path = "/home/user/คลิป/a.mp4";
  manifest.size = 3;
  manifest.mtime_ms = 1700000000123;
  manifest.imported_at = 1700000000456;
  manifest.info.path = manifest.original_path;
  manifest.info.duration = 12.5;
  manifest.info.width = 160;
  manifest.info.height = 90;
  manifest.info.has_video = true;
  return manifest;
}

// Returns a marker that no record equals, so an unreadable file shows up as a failed comparison
// with a clear text.
std::string read_text(const fs::path& file) {
  return core::read_file(file, 1ull << 32).value_or("<unreadable>");
}

TEST(SourceManifestTest, WritesPrettyJsonInDeclaredOrder) {
  const zorvik::testing::ScopedTempFolder temp;
  auto manifest = sample_manifest();
  ASSERT_TRUE(write_source_manifest(temp.path(), manifest));
  const std::string text = read_text(temp.path() / "source.json");
  EXPECT_TRUE(
      text.starts_with("{\n  \"version\": 3,\n  \"hash\": \"ce91dc5eec0139adf091900d225971d6\",\n"
                       "  \"originalPath\": \"/home/user/คลิป/a.mp4\",\n  \"size\": 3,\n"
                       "  \"mtimeMs\": 1700000000123,\n  \"importedAt\": 1700000000456,\n"
                       "  \"info\": {\n    \"path\": "))
      << text;
  // Empty values are treated in two ways: poster and audio are written as null, whereas still and
  // middleHash are left out altogether until they are set.
  EXPECT_TRUE(
      text.ends_with("  },\n  \"poster\": null,\n  \"filmstrip\": [],\n  \"audio\": null\n}"))
      << text;
  EXPECT_EQ(text.find("still"), std::string::npos);
  EXPECT_EQ(read_source_manifest(temp.path()), manifest);

  manifest.poster = "poster.jpg";
  manifest.filmstrip = {"filmstrip_0.jpg", "filmstrip_1.jpg"};
  manifest.audio = "audio.wav";
  manifest.still = "still.jpg";
  manifest.middle_hash = "0123456789abcdef0123456789abcdef";
  // Writes over the first record, so the count of one entry below covers replacing as well as
  // creating.
  ASSERT_TRUE(write_source_manifest(temp.path(), manifest));
  EXPECT_TRUE(read_text(temp.path() / "source.json")
                  .ends_with("  \"poster\": \"poster.jpg\",\n  \"filmstrip\": [\n"
                             "    \"filmstrip_0.jpg\",\n    \"filmstrip_1.jpg\"\n  ],\n"
                             "  \"audio\": \"audio.wav\",\n  \"still\": \"still.jpg\",\n"
                             "  \"middleHash\": \"0123456789abcdef0123456789abcdef\"\n}"));
  EXPECT_EQ(read_source_manifest(temp.path()), manifest);
  // Nothing but the record is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1);
}

TEST(SourceManifestTest, ReadingRules) {
  // Goes through nlohmann's json, which sorts keys by name. The case "as written" therefore also
  // shows that reading does not depend on the order of the keys.
  const json good = json::parse(core::record::write(sample_manifest()).dump());
  // Changes a copy and returns its text, so no case sees the change of another.
  const auto with = [&good](const auto& change) {
    json copy = good;
    change(copy);
    return copy.dump();
  };
  // Reading is lenient about unknown keys, an older version, and poster, audio or still being
  // absent or null. It is strict about a missing filmstrip, wrong types, negative sizes, repeated
  // keys and text after the end. For the repeated key, substr(1) drops the opening brace, so
  // "version" appears twice in one object.
  const struct {
    const char* name;
    std::string text;
    bool readable;
  } cases[] = {
      {"as written", good.dump(), true},
      {"unknown key", with([](json& j) {
         j["extra"] = {1, 2};
       }),
       true},
      {"version 1", with([](json& j) { j["version"] = 1; }), true},
      {"poster and audio missing", with([](json& j) { j.erase("poster"), j.erase("audio"); }),
       true},
      {"still null", with([](json& j) { j["still"] = nullptr; }), true},
      {"no filmstrip", with([](json& j) { j.erase("filmstrip"); }), false},
      {"size as text", with([](json& j) { j["size"] = "3"; }), false},
      {"negative size", with([](json& j) { j["size"] = -3; }), false},
      {"poster a number", with([](json& j) { j["poster"] = 5; }), false},
      {"info without hdr", with([](json& j) { j["info"].erase("hdr"); }), false},
      {"trailing text", good.dump() + " x", false},
      {"trailing space", good.dump() + " \n", true},
      {"key twice", "{\"version\": 3," + good.dump().substr(1), false},
      {"not json", "source", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_manifest(c.text).has_value(), c.readable) << c.name;
  }
  // Parsing keeps the old number and does not raise it, so a caller can still tell that the record
  // is an older one.
  EXPECT_EQ(parse_manifest(with([](json& j) { j["version"] = 1; }))->version, 1u);
}

// The record names its derived files by plain names; anything else read from the file names no
// file of the folder (and would lead a reader, an upload or a removal anywhere).
TEST(SourceManifestTest, DerivedFilesAreOnlyPlainNames) {
  json record = json::parse(core::record::write(sample_manifest()).dump());
  // Bad names are mixed with good ones: they must be dropped one by one, with the rest kept in
  // order.
  record["filmstrip"] = {"filmstrip_0.jpg", "../x.jpg", "/etc/passwd", "filmstrip_1.jpg", ".."};
  for (const char* name : {"/etc/hostname", "../../outside.wav", "sub/audio.wav", "..", ".", ""}) {
    SCOPED_TRACE(name);
    record["poster"] = name;
    record["audio"] = name;
    record["still"] = name;
    const auto manifest = parse_manifest(record.dump());
    // A name that leads elsewhere does not spoil the record. It only reads as if that file were
    // not there.
    ASSERT_TRUE(manifest) << manifest.error();
    EXPECT_EQ(manifest->poster, std::nullopt);
    EXPECT_EQ(manifest->audio, std::nullopt);
    EXPECT_EQ(manifest->still, std::nullopt);
    EXPECT_EQ(manifest->filmstrip,
              (std::vector<std::string>{"filmstrip_0.jpg", "filmstrip_1.jpg"}));
  }
  // The length of 10 is needed: 5 letters, the zero byte and 4 more characters. Without it the
  // string would end at the zero byte and become plain "audio". Such a name refuses the whole
  // record, unlike the names above.
  record["audio"] = std::string("audio\0.wav", 10);
  EXPECT_FALSE(parse_manifest(record.dump()));
}

// The audio of a source is a regular file in its folder, named plainly by its record; anything
// else is no audio (the cloud transcription would upload what it names).
TEST(SourceManifestTest, ASourcesAudioIsARegularFileOfItsFolder) {
  const zorvik::testing::ScopedTempFolder temp;
  // Two levels below the temporary folder, so "../../outside.wav" leads exactly to the file made
  // there. That name is thus refused for where it points and not because nothing exists.
  const auto folder = temp.path() / "media" / "h1";
  fs::create_directories(folder);
  std::ofstream(folder / "audio.wav") << "RIFF";
  std::ofstream(temp.path() / "outside.wav") << "RIFF, not the source's";
  // A plain name in the right folder, yet a link to a file outside it. Checking the name alone
  // would let it through, so the kind of file has to be checked too.
  fs::create_symlink(temp.path() / "outside.wav", folder / "linked.wav");
  fs::create_directory(folder / "folder.wav");
  for (const auto& [name, found] :
       std::vector<std::pair<std::string, bool>>{{"audio.wav", true},
                                                 {(temp.path() / "outside.wav").string(), false},
                                                 {"../../outside.wav", false},
                                                 {"linked.wav", false},
                                                 {"folder.wav", false},
                                                 {"missing.wav", false}}) {
    SCOPED_TRACE(name);
    auto manifest = sample_manifest();
    manifest.audio = name;
    // Each round overwrites the record in the same folder, while the files around it stay the
    // same.
    ASSERT_TRUE(write_source_manifest(folder, manifest));
    const auto source = load_imported_source(folder);
    if (found) {
      ASSERT_TRUE(source) << source.error().message;
      EXPECT_EQ(source->audio, folder / "audio.wav");
    } else {
      ASSERT_FALSE(source);
      // Every refused name gives the same error as a source without sound, so the reason for the
      // refusal is not passed on.
      EXPECT_EQ(
          core::serialize_app_error(source.error()),
          core::serialize_app_error(core::app_error_new("no_audio", "ไฟล์นี้ไม่มีเสียงให้ถอดข้อความ")));
    }
  }
}

TEST(SourceManifestTest, MissingFolderOrRecordReadsAsNone) {
  const zorvik::testing::ScopedTempFolder temp;
  // A missing folder and a cut-off record both read as no value. Callers that need the reason have
  // to use parse_manifest, which returns an error.
  EXPECT_EQ(read_source_manifest(temp.path() / "absent"), std::nullopt);
  std::ofstream(temp.path() / "source.json") << "{";
  EXPECT_EQ(read_source_manifest(temp.path()), std::nullopt);
}

TEST(SourceManifestTest, FailedWriteIsAnIoErrorAndLeavesNoTemporary) {
  const zorvik::testing::ScopedTempFolder temp;
  // A folder standing where the record goes cannot be replaced by a file (this holds for root
  // as well, which folder permissions do not stop).
  fs::create_directories(temp.path() / "source.json" / "inside");
  const auto written = write_source_manifest(temp.path(), sample_manifest());
  ASSERT_FALSE(written);
  EXPECT_STREQ(written.error().code, "io");
  EXPECT_EQ(written.error().message, "บันทึกไฟล์ ไม่สำเร็จ ตรวจพื้นที่ว่างและสิทธิ์ของโฟลเดอร์");
  // The system's own text for the failure goes into the detail, apart from the message for the
  // user.
  EXPECT_EQ(written.error().detail, "Is a directory");
  // The one entry left is the folder put there by the test, so the temporary file was removed on
  // the way out.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1);
}

TEST(SourceManifestTest, SourceIdsAndFolders) {
  // An id is 32 lower-case hexadecimal digits. The cases below break one condition each: capitals,
  // 31 digits, and a path of 32 characters, which a check of the length alone would accept.
  EXPECT_TRUE(is_source_id("ce91dc5eec0139adf091900d225971d6"));
  EXPECT_FALSE(is_source_id("CE91DC5EEC0139ADF091900D225971D6"));
  EXPECT_FALSE(is_source_id("ce91dc5eec0139adf091900d225971d"));
  EXPECT_FALSE(is_source_id("../../../../../../../../../etc/x"));
  // Only joins the parts and does not check the id, as "ab" shows; is_source_id has to be asked
  // separately.
  EXPECT_EQ(media_source_dir("/p", "ab"), fs::path("/p/media/ab"));
}

// A writer killed at an arbitrary moment (most likely in the middle of a write) leaves a record
// that still parses: either an earlier version or a later one, never a mix.
TEST(SourceManifestDeathTest, RecordParsesAfterTheWriterIsKilled) {
  // Forked without a new program, so the child writes into this test's folder (glibc keeps
  // malloc usable in a child forked from a threaded process).
  GTEST_FLAG_SET(death_test_style, "fast");
  const zorvik::testing::ScopedTempFolder temp;
  const fs::path folder = temp.path();
  // The block runs in a child process, and the parent goes on only after that child has ended, so
  // nothing is writing when the record is read below.
  EXPECT_EXIT(
      {
        std::atomic<int> writes{0};
        std::thread writer([&] {
          auto manifest = sample_manifest();
          // Has no end of its own; only the kill stops it. The filmstrip grows from 0 names to 49
          // * 40 = 1960 and then starts again at 0, so a short record often replaces a long one.
          for (int i = 0;; ++i) {
            // Records of different lengths, so a torn write would show.
            manifest.filmstrip.assign(static_cast<std::size_t>(i % 50) * 40, "filmstrip_0.jpg");
            // The size carries the number of the write, which later tells how far the writer had
            // come.
            manifest.size = static_cast<std::uint64_t>(i);
            // A failed write ends the child with an exit code, which does not match the expected
            // signal, so the test fails instead of passing on an old record.
            if (!write_source_manifest(folder, manifest)) {
              std::_Exit(3);
            }
            // Counted only after the write has returned, so the main thread never counts one that
            // is still under way.
            writes.fetch_add(1);
          }
        });
        while (writes.load() < 25) {
          // Waits for 25 finished writes, those numbered 0 to 24. The writer keeps going during
          // the kill, which makes a half-done write likely.
          std::this_thread::yield();
        }
        std::raise(SIGKILL);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  const auto manifest = read_source_manifest(folder);
  ASSERT_TRUE(manifest);
  // Write 24 was finished before the kill, so the record must be that one or a later one. A
  // smaller number would mean that a finished write was lost.
  EXPECT_GE(manifest->size, 24u);
}

}  // namespace
}  // namespace zorvik::media
