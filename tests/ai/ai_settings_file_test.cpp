// The settings file on disk: lenient and retrying readers, the saver, and changes under the
// settings lock.
#include "aicore/ai_settings_file.hpp"

#include "ai/settings_changes.hpp"
#include "aicore/settings_test_env.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace zorvik::ai {
namespace {

using namespace std::chrono_literals;

// The fixture adds nothing to SettingsTest, which supplies data_dir(), temp(), settings_file() and
// the read and write helpers; it only gives these tests a suite name.
class AiSettingsFileTest : public aicore::testing::SettingsTest {};

// With no file, the reporting reader read_ai_settings must also return a value: an error would not
// compare equal to a config. A first run is therefore not a read failure.
TEST_F(AiSettingsFileTest, MissingFileGivesDefaultsAndLoadingNeverWrites) {
  EXPECT_EQ(aicore::load_ai_settings(data_dir()), aicore::AiConfig{});
  EXPECT_EQ(aicore::load_ai_settings_for_app(), aicore::AiConfig{});
  EXPECT_EQ(aicore::read_ai_settings(data_dir()), aicore::AiConfig{});
  // Checks the folder rather than the file, so a loader that merely prepared the directory would
  // fail too.
  EXPECT_FALSE(std::filesystem::exists(temp() / "data"));

  // A legacy file is migrated in memory only; the disk changes at the next save.
  const std::string legacy = R"({"models": {"openai": "gpt-6.1-sol"}})";
  // In the old layout "models" maps a provider to a single model name; after loading, that name is
  // the main role of the provider's entry in role_models.
  write_settings(legacy);
  EXPECT_EQ(aicore::load_ai_settings(data_dir()).role_models.at("openai").main, "gpt-6.1-sol");
  // The comparison is on the raw text, so even rewriting the same settings in another layout would
  // show.
  EXPECT_EQ(read_settings(), legacy);
}

TEST_F(AiSettingsFileTest, ReadFailuresAreRetriedThenReported) {
  // A folder where the file should be cannot be read; the lenient reader gives the defaults.
  std::filesystem::create_directories(settings_file());
  EXPECT_EQ(aicore::load_ai_settings(data_dir()), aicore::AiConfig{});
  // The zero pause lets all five attempts run without sleeping; the folder stays in place, so no
  // attempt can succeed.
  const auto read = aicore::read_ai_settings(data_dir(), {.attempts = 5, .pause = 0ms});
  ASSERT_FALSE(read);
  // The part in parentheses is the system's own text for reading a directory as a file.
  EXPECT_EQ(read.error(), "อ่านการตั้งค่า AI ไม่ได้ ลองใหม่อีกครั้ง (Is a directory)");

  // A change then fails without touching anything.
  const auto changed = set_ai_brain(aicore::KeyProvider::openai);
  ASSERT_FALSE(changed);
  // The change hands on the reader's error word for word. It must stop there: carrying on from the
  // defaults would overwrite settings that merely could not be read.
  EXPECT_EQ(changed.error(), read.error());
  EXPECT_TRUE(std::filesystem::is_directory(settings_file()));
}

TEST_F(AiSettingsFileTest, FirstChangeCreatesAPrivateDataFolderAndTheExactFile) {
  // Nothing is on disk yet, so the change starts from the defaults and has to create the folder
  // itself.
  const auto saved = set_ai_brain(aicore::KeyProvider::openai);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(saved->brain, aicore::KeyProvider::openai);
  // Pins the written form: version first, two-space indent, no newline at the end, and roleModels
  // present even when empty. Apart from the brain, the values are the defaults.
  EXPECT_EQ(read_settings(), R"({
  "version": 2,
  "mode": "rorov",
  "brain": "openai",
  "localBrain": "claude",
  "roleModels": {}
})");
  struct stat info {};
  ASSERT_EQ(::stat(data_dir().c_str(), &info), 0);
  // st_mode also holds the file type, so it is masked down to the permission bits; 0700 gives
  // access to the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_FALSE(std::filesystem::exists(data_dir() / "ai-settings.json.tmp"));
}

TEST_F(AiSettingsFileTest, SaveReplacesALeftoverTempFileAndDropsUnknownMembers) {
  write_settings(R"({"mode": "local", "theme": "dark", "localModels": {"claude": "opus"}})");
  // The temporary stream is destroyed at the end of this statement, so the leftover text is
  // flushed and closed before the change runs.
  std::ofstream(data_dir() / "ai-settings.json.tmp") << "half a write";
  ASSERT_TRUE(set_local_brain(aicore::LocalTool::codex));
  // The change rewrites the whole file from the parsed config: "mode" is kept, the old "claude"
  // entry becomes "local-claude" with "opus" as main, "brain" gets its default, and "theme" has no
  // field to survive in.
  EXPECT_EQ(read_settings(), R"({
  "version": 2,
  "mode": "local",
  "brain": "anthropic",
  "localBrain": "codex",
  "roleModels": {
    "local-claude": {
      "main": "opus"
    }
  }
})");
  EXPECT_FALSE(std::filesystem::exists(data_dir() / "ai-settings.json.tmp"));
}

TEST_F(AiSettingsFileTest, AFailedRenameLeavesTheTargetAloneAndNoTempFile) {
  // A non-empty folder in the file's place: reading it fails and so does renaming over it.
  std::filesystem::create_directories(settings_file() / "inside");
  // The saver is called directly because a change would already stop at its read of the folder and
  // never get as far as the rename.
  const auto saved = aicore::save_ai_settings(data_dir(), aicore::AiConfig{});
  ASSERT_FALSE(saved);
  EXPECT_FALSE(saved.error().empty());
  EXPECT_TRUE(std::filesystem::is_directory(settings_file() / "inside"));
  // Walks the whole data folder, so a leftover temp file is caught whatever its name.
  for (const auto& entry : std::filesystem::directory_iterator(data_dir())) {
    EXPECT_EQ(entry.path(), settings_file());
  }
}

TEST_F(AiSettingsFileTest, AFailedChangeLeavesTheFileAsItWas) {
  const std::string before = R"({"roleModels": {"rorov": {"main": "gpt-6-luna"}}})";
  write_settings(before);
  // The file holds the one model this source accepts; asking for another is refused, even for a
  // role that had no entry.
  const auto refused = set_role_model(aicore::AiSource::rorov, AiRole::fast, "gpt-6-sol");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Rorov AI ใช้ได้เฉพาะ GPT-6 Luna");
  // The starting text has no version and no indentation, so a save of unchanged settings would
  // also be noticed here.
  EXPECT_EQ(read_settings(), before);
}

TEST_F(AiSettingsFileTest, ConcurrentChangesLoseNothing) {
  // Twenty threads, each setting its own thing; every one of them must be in the final file.
  constexpr aicore::AiSource kSources[] = {aicore::AiSource::anthropic, aicore::AiSource::openai,
                                           aicore::AiSource::gemini, aicore::AiSource::local_claude,
                                           aicore::AiSource::local_codex};
  // Five sources times four roles gives twenty distinct slots, one for each thread, so no thread
  // overwrites another's value on purpose.
  constexpr AiRole kRoles[] = {AiRole::main, AiRole::fast, AiRole::reason, AiRole::animation};
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int i = 0; i < 20; ++i) {
    // The index is captured by value because the loop goes on changing it; the rest is captured by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, i] {
      // For i = 7 this is source 2 (gemini), role 1 (fast) and model "m-7". Each change reads,
      // edits and writes the whole file, so without a lock around all three steps a later save
      // could drop an earlier one.
      const auto saved = set_role_model(kSources[i % 5], kRoles[i / 5], "m-" + std::to_string(i));
      if (!saved)
        ++failures;
    });
  }
  // Joining first makes the failure count final and the file complete before either is checked.
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(failures.load(), 0);

  const aicore::AiConfig config = aicore::load_ai_settings(data_dir());
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(role_model_or_default(config.role_models, kSources[i % 5], kRoles[i / 5]),
              "m-" + std::to_string(i));
  }
}

}  // namespace
}  // namespace zorvik::ai
