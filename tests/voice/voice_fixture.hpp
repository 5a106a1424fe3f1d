// A voice feature against the fake speech services: its own data, cache and home folders, a
// project in the projects root, keys in an in-memory credential store, the AI mode chosen by the
// test, ElevenLabs, Gemini and the Rorov relay reached under their real host names over TLS, a
// wall clock the test sets, and Gemini's waits recorded instead of slept.
#pragma once

#include "aicore/ai_settings.hpp"
#include "fakes/providers/fake_gemini.hpp"
#include "fakes/providers/fake_key_services.hpp"
#include "fakes/rorov/fake_rorov.hpp"
#include "media/media_fixtures.hpp"
#include "rorov/identity.hpp"
#include "rorov/session.hpp"
#include "secrets/memory_backend.hpp"
#include "voice/voice_context.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::voice::testing {

class VoiceTest : public media::testing::MediaTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path data_dir() const;
  std::filesystem::path cache_dir() const;  // the voice cache folder
  std::filesystem::path project() const;    // a project in the projects root

  // The AI settings' mode (`rorov` when never set).
  void set_mode(aicore::AiMode mode);
  void store_key(const std::string& name, const std::string& value);
  // Signed in to the fake Rorov account.
  void sign_in_to_rorov();

  // The context the features run with here; `now_` is its clock, `waits_` its recorded waits.
  VoiceContext context();

  static std::string read_file(const std::filesystem::path& file);

  fakes::FakeElevenLabs eleven_;
  fakes::FakeGemini gemini_;
  fakes::FakeRorov rorov_;
  std::unique_ptr<fakes::ScopedTestRouting> routing_;
  std::shared_ptr<secrets::MemorySecretBackend> backend_ =
      std::make_shared<secrets::MemorySecretBackend>();
  std::shared_ptr<rorov::RorovSession> session_;
  std::uint64_t now_ = 1'700'000'000;

  struct Waits {
    std::mutex mutex;
    std::vector<std::chrono::milliseconds> list;
  };
  std::shared_ptr<Waits> waits_ = std::make_shared<Waits>();
  std::vector<std::chrono::milliseconds> waits() const;

 private:
  std::vector<std::unique_ptr<media::testing::ScopedEnv>> env_;
};

}  // namespace zorvik::voice::testing
