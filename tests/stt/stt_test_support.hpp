// Shared helpers of the speech-to-text tests: a data folder of the test's own (XDG_DATA_HOME),
// a catalogue whose model is a small file the test writes, the in-memory secret store, imported
// sources made from generated audio, and copies of the fake whisper-cli script.
#pragma once

#include "core/jobs.hpp"
#include "core/scoped_temp_folder.hpp"
#include "stt/catalogue.hpp"
#include "stt/local_run.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::stt::testing {

inline constexpr std::string_view kHash = "0123456789abcdef0123456789abcdef";

// The bytes of the test model and its catalogue entry ("test-model", recommended).
std::string test_model_bytes();
ModelSpec test_model_spec();
std::shared_ptr<Catalogue> test_catalogue();

std::string read_text_file(const std::filesystem::path& file);

// Progress events of one job, kept in order.
class ProgressLog {
 public:
  core::JobProgress reporter(std::string job_id = "stt-test");
  std::vector<core::ProgressEvent> events() const;
  // Called with each event as it is reported (from the reporting thread).
  void on_event(std::function<void(const core::ProgressEvent&)> callback);

 private:
  struct Shared {
    mutable std::mutex mutex;
    std::vector<core::ProgressEvent> events;
    std::function<void(const core::ProgressEvent&)> callback;
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

// A copy of the fake engine as `<folder>/whisper-cli`.
class FakeEngine {
 public:
  explicit FakeEngine(std::filesystem::path folder);
  const std::filesystem::path& path() const { return path_; }
  void behave(std::string_view behaviour) const;
  void output(std::string_view json) const;
  std::vector<std::string> runs() const;  // the argument lines

 private:
  std::filesystem::path folder_;
  std::filesystem::path path_;
};

class SttTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The installed test model (selected in the settings when `select`).
  void install_model() const;
  // `project`/media/<kHash> with source.json and an audio extract of `seconds` of tone; the
  // record states `recorded_duration` (the audio's length when unset).
  std::filesystem::path import_source(double seconds,
                                      std::optional<double> recorded_duration = std::nullopt) const;
  void store_key(std::string_view key) const;

  const std::filesystem::path& root() const { return temp_.path(); }
  std::filesystem::path project() const { return temp_.path() / "project"; }
  std::filesystem::path source_folder() const;
  SttPaths paths() const;

  zorvik::testing::ScopedTempFolder temp_;
  std::optional<std::string> saved_home_;
  std::optional<std::string> saved_path_;
};

}  // namespace zorvik::stt::testing
