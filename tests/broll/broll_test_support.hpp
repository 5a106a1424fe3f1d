// What the stock-footage tests share: a fresh home with a projects root and one project, a
// credential store in memory, the four catalogue fakes and the media hosts routed under their
// real names, a search clock the test drives, and a job whose progress is recorded.
#pragma once

#include "broll/search.hpp"
#include "broll/stock_records.hpp"
#include "core/cancel.hpp"
#include "core/job_context.hpp"
#include "core/jobs.hpp"
#include "fakes/providers/fake_key_services.hpp"
#include "fakes/stock/fake_catalogues.hpp"
#include "fakes/stock/fake_media_host.hpp"
#include "secrets/backend.hpp"
#include "secrets/keychain.hpp"
#include "secrets/memory_backend.hpp"
#include "store/store_test_env.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace zorvik::broll::testing {

// A clock that only moves when the search waits (or the test moves it); every wait is kept.
class ManualClock final : public catalogue::SearchClock {
 public:
  TimePoint now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  void wait_until(TimePoint when) const override {
    std::lock_guard lock(mutex_);
    if (when > now_) {
      waits_.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(when - now_));
      now_ = when;
    }
  }
  void advance(std::chrono::milliseconds by) {
    std::lock_guard lock(mutex_);
    now_ += by;
  }
  std::vector<std::chrono::milliseconds> waits() const {
    std::lock_guard lock(mutex_);
    return waits_;
  }

 private:
  mutable std::mutex mutex_;
  mutable TimePoint now_ = TimePoint{} + std::chrono::hours(1);
  mutable std::vector<std::chrono::milliseconds> waits_;
};

// One progress report of a job.
struct Report {
  std::string phase;
  double pct = 0;
  std::optional<std::string> message;
};

class BrollTest : public zorvik::testing::StoreTest {
 public:
  void SetUp() override {
    StoreTest::SetUp();
    secrets::install_secret_backend(keys_);
    project_ = default_root() / "p1";
    std::filesystem::create_directories(project_);
    project_ = std::filesystem::canonical(project_);
  }
  void TearDown() override {
    secrets::install_secret_backend(nullptr);
    StoreTest::TearDown();
  }

  void store_key(std::string_view name, std::string_view key) {
    keys_->put(secrets::current_service(), name, key);
  }

  // A job of its own: progress recorded, a cancel the test may set.
  core::JobContext job() {
    auto reports = reports_;
    auto mutex = reports_mutex_;
    return {core::job_progress_new("broll-test",
                                   [reports, mutex](const core::ProgressEvent& event) {
                                     std::lock_guard lock(*mutex);
                                     reports->push_back({event.phase, event.pct, event.message});
                                   }),
            cancel_.flag()};
  }
  std::vector<Report> reports() const {
    std::lock_guard lock(*reports_mutex_);
    return *reports_;
  }

  const std::filesystem::path& project() const { return project_; }

 protected:
  std::shared_ptr<secrets::MemorySecretBackend> keys_ =
      std::make_shared<secrets::MemorySecretBackend>();
  fakes::FakePexels pexels_;
  fakes::FakePixabay pixabay_;
  fakes::FakeOpenverse openverse_;
  fakes::FakeWikimedia wikimedia_;
  fakes::FakeMediaHost media_;
  fakes::ScopedTestRouting routing_{{&pexels_.server(), &pixabay_.server(), &openverse_.server(),
                                     &wikimedia_.server(), &media_.server()}};
  core::CancelSource cancel_;
  std::shared_ptr<std::vector<Report>> reports_ = std::make_shared<std::vector<Report>>();
  std::shared_ptr<std::mutex> reports_mutex_ = std::make_shared<std::mutex>();
  std::filesystem::path project_;
};

// A clip hit of Pexels whose renditions lie on the media host.
BrollResult pexels_clip(std::string id, std::vector<VideoFile> files);
// A photo hit of Pexels with one JPEG rendition at `link`.
BrollResult pexels_photo(std::string id, std::string link, std::string file_type = "image/jpeg");

}  // namespace zorvik::broll::testing
