// A temporary home for one move test (see store/store_test_env.hpp) whose system temporary
// folder lies elsewhere: the move plan refuses targets inside the temporary folder, and the
// test's own folders are made there.
#pragma once

#include "core/event_sink.hpp"
#include "store/store_test_env.hpp"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorvik::testing {

class MoveTest : public StoreTest {
 public:
  void SetUp() override {
    StoreTest::SetUp();
    if (const char* tmpdir = std::getenv("TMPDIR")) {
      saved_tmpdir_ = tmpdir;
    }
    std::filesystem::create_directories(temp() / "systemp");
    ::setenv("TMPDIR", (temp() / "systemp").c_str(), 1);
  }

  void TearDown() override {
    if (saved_tmpdir_) {
      ::setenv("TMPDIR", saved_tmpdir_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    StoreTest::TearDown();
  }

  // A project folder with a store envelope whose data is `data`.
  static void write_project(const std::filesystem::path& root, const std::string& id,
                            const nlohmann::json& data) {
    nlohmann::ordered_json envelope = {{"schemaVersion", 1},
                                       {"envelopeVersion", 1},
                                       {"kind", "project"},
                                       {"savedAt", 5},
                                       {"data", data}};
    write(root / id / "project.json", envelope.dump(2));
  }

 private:
  std::optional<std::string> saved_tmpdir_;
};

// Keeps every event it is sent.
class RecordingSink : public core::EventSink {
 public:
  void emit(std::string_view event, std::string payload_json) override {
    std::lock_guard lock(mutex_);
    events_.emplace_back(std::string(event), nlohmann::json::parse(payload_json));
  }
  std::vector<std::pair<std::string, nlohmann::json>> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, nlohmann::json>> events_;
};

}  // namespace zorvik::testing
