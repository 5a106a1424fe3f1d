/*
 * Gives each test a private world: SetUp points the environment at folders under dir(), swaps in
 * the in-memory credential backend, then routes host names to the three fakes. TearDown undoes
 * these process-wide changes. The helpers write settings and keys into that state, and context()
 * connects the features to the fixture's clock and list of waits.
 */
#include "voice_fixture.hpp"

#include "aicore/ai_settings_file.hpp"
#include "secrets/backend.hpp"
#include "secrets/keychain.hpp"
#include "secrets/secret_store.hpp"
#include "storage/data_dir.hpp"

#include <fstream>
#include <iterator>

namespace zorvik::voice::testing {

namespace fs = std::filesystem;

void VoiceTest::SetUp() {
  MediaTest::SetUp();
  for (const auto& [name, value] :
       {std::pair{"HOME", dir() / "home"}, std::pair{"XDG_DATA_HOME", dir() / "data"},
        std::pair{"XDG_CACHE_HOME", dir() / "cache"},
        std::pair{"XDG_CONFIG_HOME", dir() / "config"}}) {
    env_.push_back(std::make_unique<media::testing::ScopedEnv>(name, value.string()));
  }
  env_.push_back(std::make_unique<media::testing::ScopedEnv>("ZV_ROROV_ACCOUNT_API",
                                                             fakes::FakeRorov::kAccountApi));
  env_.push_back(
      std::make_unique<media::testing::ScopedEnv>("ZV_ROROV_RELAY", fakes::FakeRorov::kRelay));
  // Comes after the variables are set, so a root remembered from an earlier test is not used here.
  storage::forget_projects_root_for_testing();
  fs::create_directories(project());
  secrets::install_secret_backend(backend_);
  routing_ = std::make_unique<fakes::ScopedTestRouting>(std::vector<const fakes::FakeHttpsServer*>{
      &eleven_.server(), &gemini_.server(), &rorov_.server()});
  session_ = rorov::make_session({std::string(64, 'c'), "0.1.45", "Linux%20Test"},
                                 std::make_shared<secrets::KeychainSecretStore>());
}

void VoiceTest::TearDown() {
  routing_.reset();
  secrets::install_secret_backend(nullptr);
  env_.clear();
  // Forgotten again once the variables are gone, or the next test could inherit this test's root.
  storage::forget_projects_root_for_testing();
}

fs::path VoiceTest::data_dir() const {
  return dir() / "data" / "com.velquorin.zorvik";
}

fs::path VoiceTest::cache_dir() const {
  return dir() / "cache" / "com.velquorin.zorvik" / "voice";
}

fs::path VoiceTest::project() const {
  return data_dir() / "projects" / "p1";
}

void VoiceTest::set_mode(aicore::AiMode mode) {
  aicore::AiConfig config;
  config.mode = mode;
  config.mode_chosen = true;
  // A fatal failure here returns from set_mode() only; the calling test goes on.
  ASSERT_TRUE(aicore::save_ai_settings(data_dir(), config));
}

void VoiceTest::store_key(const std::string& name, const std::string& value) {
  backend_->put(secrets::current_service(), name, value);
}

void VoiceTest::sign_in_to_rorov() {
  // The names derive from the account address, so it must be the one SetUp puts in
  // ZV_ROROV_ACCOUNT_API.
  const auto names = rorov::rorov_secret_names(fakes::FakeRorov::kAccountApi);
  store_key(names.device, "device-token-1");
  store_key(names.account, fakes::FakeRorov::kAccountToken);
}

VoiceContext VoiceTest::context() {
  // The clock reads `now_` at each call, so a test may move time after taking the context, which
  // must not outlive the fixture. The sleep callback shares ownership of the list instead.
  return VoiceContext{.unix_secs = [this] { return now_; },
                      .sleep =
                          [waits = waits_](std::chrono::milliseconds wait) {
                            std::lock_guard lock(waits->mutex);
                            waits->list.push_back(wait);
                          },
                      .rorov_session = session_,
                      .cancel = {}};
}

std::vector<std::chrono::milliseconds> VoiceTest::waits() const {
  std::lock_guard lock(waits_->mutex);
  return waits_->list;
}

std::string VoiceTest::read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace zorvik::voice::testing
