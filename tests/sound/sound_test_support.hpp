// What the music and sound tests share: a fresh home (data, cache and config folders), the
// Openverse fake and the media hosts routed under their real names, a clock the test drives for
// the search cache and the cooldown, a job whose progress is recorded, Openverse audio items, and
// small media made by the real ffmpeg.
#pragma once

#include "catalogue/pacing.hpp"
#include "core/asset_scope.hpp"
#include "core/cancel.hpp"
#include "core/job_context.hpp"
#include "core/jobs.hpp"
#include "fakes/stock/fake_catalogues.hpp"
#include "fakes/stock/fake_media_host.hpp"
#include "store/store_test_env.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::sound::testing {

inline constexpr const char* kTrackId = "0d5c7a1e-1234-4abc-9def-0123456789ab";

// A clock that moves only when the test moves it (or something waits on it).
class ManualClock final : public catalogue::SearchClock {
 public:
  TimePoint now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  void wait_until(TimePoint when) const override {
    std::lock_guard lock(mutex_);
    now_ = std::max(now_, when);
  }
  void advance(std::chrono::milliseconds by) {
    std::lock_guard lock(mutex_);
    now_ += by;
  }

 private:
  mutable std::mutex mutex_;
  mutable TimePoint now_ = TimePoint{} + std::chrono::hours(1);
};

// Installed as the process's asset scope: the files opened to the page, in order.
class RecordingScope final : public core::AssetScope {
 public:
  void allow_file(const std::filesystem::path& file) override { files.push_back(file); }
  void allow_directory(const std::filesystem::path&, core::DirectoryScope) override {}
  std::vector<std::filesystem::path> files;
};

struct Report {
  std::string phase;
  double pct = 0;
  std::optional<std::string> message;
};

class SoundTest : public zorvik::testing::StoreTest {
 public:
  // A job of its own: progress recorded, a cancel the test may set.
  core::JobContext job();
  std::vector<Report> reports() const;

  std::filesystem::path cache_dir() const { return temp() / "cache" / "com.velquorin.zorvik"; }

 protected:
  fakes::FakeOpenverse openverse_;
  fakes::FakeMediaHost media_;
  fakes::ScopedTestRouting routing_{{&openverse_.server(), &media_.server()}};
  std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
  core::CancelSource cancel_;
  std::shared_ptr<std::vector<Report>> reports_ = std::make_shared<std::vector<Report>>();
  std::shared_ptr<std::mutex> reports_mutex_ = std::make_shared<std::mutex>();
};

// An Openverse audio item as the catalogue gives it (music by Ann under CC BY 4.0 on Jamendo's
// file host), with `changes` merged over it (a null removes a member).
nlohmann::json audio_item(const nlohmann::json& changes = nlohmann::json::object());

// Runs ffmpeg with "-f lavfi -i <source>", then `output_args` and the file; false on failure.
bool make_media(const std::filesystem::path& file, const std::string& source,
                const std::vector<std::string>& output_args);

}  // namespace zorvik::sound::testing
