/*
 * Gives each test its own speech-to-text surroundings and puts the process back afterwards. SetUp
 * redirects the environment, catalogue and secret store, which are shared by the whole process,
 * and TearDown undoes this, so fixtures must not overlap in one process. In between, tests place a
 * model, an engine, a source or a key as needed and watch progress through a log that is safe to
 * read from other threads.
 */
#include "stt/stt_test_support.hpp"

#include "core/sha256.hpp"
#include "media/media_fixtures.hpp"
#include "media/probe.hpp"
#include "media/source_manifest.hpp"
#include "secrets/backend.hpp"
#include "secrets/keychain.hpp"
#include "secrets/memory_backend.hpp"
#include "stt/test_catalogue.hpp"

#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zorvik::stt::testing {

namespace fs = std::filesystem;

// The catalogue entry takes its hash and size from these bytes and install_model writes them, so
// they must stay the same on every call.
std::string test_model_bytes() {
  return std::string("ggml test model bytes\n") + std::string(4000, 'm');
}

ModelSpec test_model_spec() {
  core::Sha256 digest;
  digest.update(test_model_bytes());
  return {.id = "test-model",
          .name = "Test",
          .note = "",
          .file_name = "ggml-test.bin",
          .sha256 = digest.hex(),
          .dtw_preset = "large.v3.turbo",
          .size_bytes = test_model_bytes().size(),
          .recommended = true,
          .retired = false};
}

std::shared_ptr<Catalogue> test_catalogue() {
  // Only the model list is replaced; the rest of the pinned catalogue is kept.
  auto out = std::make_shared<Catalogue>(pinned_catalogue());
  out->models = {test_model_spec()};
  return out;
}

// A file that can't be opened reads as an empty string, not as an error.
std::string read_text_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

core::JobProgress ProgressLog::reporter(std::string job_id) {
  // The reporter holds the shared state itself, so it may outlive the log.
  auto shared = shared_;
  return core::job_progress_new(std::move(job_id), [shared](const core::ProgressEvent& event) {
    std::function<void(const core::ProgressEvent&)> callback;
    {
      const std::lock_guard lock(shared->mutex);
      shared->events.push_back(event);
      callback = shared->callback;
    }
    // The callback runs after the lock is released, so it can call events() or on_event() without
    // deadlock. Its own event is already stored by then.
    if (callback) {
      callback(event);
    }
  });
}

std::vector<core::ProgressEvent> ProgressLog::events() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->events;
}

void ProgressLog::on_event(std::function<void(const core::ProgressEvent&)> callback) {
  const std::lock_guard lock(shared_->mutex);
  shared_->callback = std::move(callback);
}

// The control files and the run log sit beside the copy, so engines in different folders don't
// mix. path_ is built from folder_, which must therefore be declared first.
FakeEngine::FakeEngine(fs::path folder)
    : folder_(std::move(folder)), path_(folder_ / "whisper-cli") {
  fs::create_directories(folder_);
  fs::copy_file(ZORVIK_FAKE_WHISPER, path_, fs::copy_options::overwrite_existing);
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add);
}

void FakeEngine::behave(std::string_view behaviour) const {
  // The temporary stream closes at the end of the statement, so the file is complete before an
  // engine starts.
  std::ofstream(folder_ / "behaviour") << behaviour;
}

void FakeEngine::output(std::string_view json) const {
  std::ofstream(folder_ / "output.json", std::ios::binary) << json;
}

std::vector<std::string> FakeEngine::runs() const {
  std::vector<std::string> out;
  // Before the first run there is no log, and the result is empty.
  std::ifstream in(folder_ / "runs.log");
  for (std::string line; std::getline(in, line);) {
    out.push_back(line);
  }
  return out;
}

void SttTest::SetUp() {
  if (const char* home = std::getenv("XDG_DATA_HOME")) {
    saved_home_ = home;
  }
  // The machine's own engine (the set-up installs one on PATH) stays out of these tests, which
  // place the engines the locator should find themselves.
  if (const char* path = std::getenv("PATH")) {
    saved_path_ = path;
    std::string kept;
    // This views the environment's own string, so PATH may be set only after the loop. With
    // whisper-cli in /b, "/a:/b:/c" becomes "/a:/c".
    std::string_view rest = path;
    while (!rest.empty()) {
      const auto colon = rest.find(':');
      const std::string entry(rest.substr(0, colon));
      // On the last entry colon is npos, and npos + 1 wraps to 0, which would remove nothing and
      // loop forever.
      rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
      if (::access((fs::path(entry) / "whisper-cli").c_str(), F_OK) != 0) {
        kept += (kept.empty() ? "" : ":") + entry;
      }
    }
    ::setenv("PATH", kept.c_str(), 1);
  }
  ::setenv("XDG_DATA_HOME", (root() / "data").c_str(), 1);
  ::unsetenv("ZORVIK_WHISPER_DIR");
  stt::testing::set_test_catalogue(test_catalogue());
  auto backend = std::make_shared<secrets::MemorySecretBackend>();
  secrets::install_secret_backend(backend);
  fs::create_directories(project());
}

void SttTest::TearDown() {
  // An empty value means PATH was unset at the start, and SetUp then left it alone.
  if (saved_path_) {
    ::setenv("PATH", saved_path_->c_str(), 1);
  }
  stt::testing::set_test_catalogue(nullptr);
  secrets::install_secret_backend(nullptr);
  ::unsetenv("ZORVIK_WHISPER_DIR");
  if (saved_home_) {
    ::setenv("XDG_DATA_HOME", saved_home_->c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
}

SttPaths SttTest::paths() const {
  auto out = stt_paths();
  EXPECT_TRUE(out.has_value());
  SttPaths paths = *out;
  // The build tree's own folders hold no engine; keep them out of the search all the same.
  paths.resource_folder.reset();
  paths.executable_folder.reset();
  return paths;
}

void SttTest::install_model() const {
  const auto file = model_file_path(paths().stt_folder, test_model_spec());
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << test_model_bytes();
}

fs::path SttTest::source_folder() const {
  return media::media_source_dir(project(), kHash);
}

// The two lengths can differ on purpose: import_source(2, 4000) writes two seconds of audio
// recorded as 4000, which tests long sources without a large file.
fs::path SttTest::import_source(double seconds, std::optional<double> recorded_duration) const {
  const fs::path folder = source_folder();
  fs::create_directories(folder);
  media::testing::make_wav(folder / "audio.wav", seconds, 16000, 1);
  media::Manifest manifest;
  manifest.hash = std::string(kHash);
  manifest.original_path = (folder / "audio.wav").string();
  manifest.info.duration = recorded_duration.value_or(seconds);
  manifest.info.has_audio = true;
  manifest.audio = "audio.wav";
  EXPECT_TRUE(media::write_source_manifest(folder, manifest).has_value());
  return folder;
}

// SetUp must have run first, so that the key lands in the in-memory store.
void SttTest::store_key(std::string_view key) const {
  ASSERT_TRUE(secrets::keychain_set("key.elevenlabs", key).has_value());
}

}  // namespace zorvik::stt::testing
