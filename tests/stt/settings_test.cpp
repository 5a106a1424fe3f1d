/*
 * Checks the settings from raw text to the engine finally used: names and prompts are normalized,
 * a settings file is parsed as a whole, saved and read back, and "auto" is resolved to an engine.
 * The last test swaps in an in-memory secret store for reading the cloud key and removes it at the
 * end.
 */
#include "stt/settings.hpp"

#include "core/scoped_temp_folder.hpp"
#include "secrets/backend.hpp"
#include "secrets/keychain.hpp"
#include "secrets/memory_backend.hpp"
#include "stt/stt_test_support.hpp"
#include "stt/transcript.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace zorvik::stt {
namespace {

namespace fs = std::filesystem;

TEST(SttSettingsTest, EngineNamesAndPrompts) {
  EXPECT_EQ(parse_engine_name(" Local "), SttEngine::whisper);
  EXPECT_EQ(parse_engine_name("SCRIBE"), SttEngine::elevenlabs);
  EXPECT_EQ(parse_engine_name("auto"), SttEngine::auto_);
  EXPECT_EQ(parse_engine_name("cloud"), std::nullopt);
  EXPECT_EQ(parse_engine_name(""), std::nullopt);

  EXPECT_EQ(normalize_prompt(" \t\n  "), std::nullopt);
  EXPECT_EQ(normalize_prompt("หนึ่ง\n   สอง"), "หนึ่ง สอง");
  // U+0001 and U+0085 count as white space here. The literal is split because a hex escape would
  // otherwise take the following b or c as one more digit.
  EXPECT_EQ(normalize_prompt("a\x01"
                             "b\xc2\x85"
                             "c"),
            "a b c");
  std::string thai;
  for (int i = 0; i < 300; ++i) {
    thai += "ก";
  }
  const auto cut = normalize_prompt(thai);
  ASSERT_TRUE(cut);
  // Each ก is three bytes in UTF-8, so 300 of them make 900 bytes and the cut keeps 220 whole
  // characters.
  EXPECT_EQ(cut->size(), 660u);
}

TEST(SttSettingsTest, AnyBadFieldGivesAllDefaults) {
  EXPECT_EQ(parse_stt_settings(R"({"engine":"whisper","model":"x","useGpu":false,"more":1})"),
            (SttSettings{SttEngine::whisper, "x", false}));
  // The name "local" passes parse_engine_name but not the file parser. A repeated key and text
  // after the object are refused too.
  for (const char* bad : {R"({"engine":"local","useGpu":false})", R"({"useGpu":"no"})",
                          R"({"model":3,"useGpu":false})", R"({"useGpu":false,"useGpu":false})",
                          R"({"useGpu":false} x)"}) {
    EXPECT_EQ(parse_stt_settings(bad), SttSettings{}) << bad;
  }
}

TEST(SttSettingsTest, SaveCreatesTheFolderAndWritesTheFileForm) {
  const zorvik::testing::ScopedTempFolder temp;
  const fs::path file = temp.path() / "new" / "stt-settings.json";
  ASSERT_TRUE(save_stt_settings(file, {SttEngine::auto_, std::nullopt, false}));
  EXPECT_EQ(testing::read_text_file(file),
            "{\n  \"engine\": \"auto\",\n  \"model\": null,\n  \"useGpu\": false\n}");
  EXPECT_EQ(read_stt_settings(file).use_gpu, false);
  EXPECT_EQ(read_stt_settings(temp.path() / "missing.json"), SttSettings{});
}

TEST(SttSettingsTest, EffectiveEngineAndKey) {
  // For auto the first flag wins over the second, and neither gives an error; an explicit whisper
  // stands even when the second is false.
  EXPECT_EQ(resolve_effective_engine(SttEngine::auto_, true, true), SttEngine::elevenlabs);
  EXPECT_EQ(resolve_effective_engine(SttEngine::auto_, false, true), SttEngine::whisper);
  EXPECT_STREQ(resolve_effective_engine(SttEngine::auto_, false, false).error().code, "no_stt");
  EXPECT_EQ(resolve_effective_engine(SttEngine::whisper, true, false), SttEngine::whisper);

  auto backend = std::make_shared<secrets::MemorySecretBackend>();
  secrets::install_secret_backend(backend);
  EXPECT_STREQ(read_elevenlabs_key().error().code, "no_key");
  ASSERT_TRUE(secrets::keychain_set("key.elevenlabs", "   "));
  EXPECT_STREQ(read_elevenlabs_key().error().code, "no_key");
  ASSERT_TRUE(secrets::keychain_set("key.elevenlabs", " k1 \n"));
  EXPECT_EQ(read_elevenlabs_key(), "k1");
  // A store that fails to answer gives "keychain", kept apart from the "no_key" of an absent or
  // blank entry.
  backend->fail(secrets::current_service(), secrets::MemorySecretBackend::Operation::get, "locked");
  EXPECT_STREQ(read_elevenlabs_key().error().code, "keychain");
  secrets::install_secret_backend(nullptr);
}

}  // namespace
}  // namespace zorvik::stt
