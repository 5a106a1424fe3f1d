// Runs against the real Secret Service of the session (the test command starts gnome-keyring
// inside a private D-Bus session). Without one these tests fail: they never skip.
#include "secrets/libsecret_backend.hpp"

#include "core/clock.hpp"
#include "secrets/backend.hpp"
#include "secrets/keychain.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace zorvik::secrets {
namespace {

constexpr const char* kNoKeyring =
    "no usable Secret Service on this D-Bus session; run the tests through scripts/test.sh "
    "(dbus-run-session + scripts/with-keyring.sh)";

// A name no other test process uses, so parallel runs share one keyring safely.
std::string unique_name(std::string_view stem) {
  // The process id separates parallel runs, and the nanosecond part separates calls within one
  // process. A result looks like "test.empty.4242.123456789", which keeps to the keychain's
  // alphabet and stays well below its 64-character limit.
  return "test." + std::string(stem) + "." + std::to_string(::getpid()) + "." +
         std::to_string(core::unix_nanos_now() % 1'000'000'000);
}

// Reads an entry with the desktop's own tool, to check how the entry lies in the store.
std::string secret_tool_lookup(std::string_view service, std::string_view name) {
  // Both arguments go between single quotes in a shell command, so neither may contain one. Error
  // output is dropped, so a missing entry or a missing tool shows up as an empty string.
  const std::string command = "secret-tool lookup service '" + std::string(service) +
                              "' account '" + std::string(name) + "' 2>/dev/null";
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 256> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
      out.append(buffer.data(), n);
    }
    ::pclose(pipe);
  }
  return out;
}

// Names are recorded before a test writes anything, so TearDown removes the entries even when an
// assertion ends the test early. It clears both services, since a test may plant a legacy entry
// that a read then copies. Results are ignored because the entries are often gone already.
class RealKeyringTest : public ::testing::Test {
 protected:
  void SetUp() override { install_secret_backend(nullptr); }
  void TearDown() override {
    auto backend = libsecret_backend();
    for (const auto& name : names_) {
      (void)backend->remove(current_service(), name);
      (void)backend->remove(kLegacyService, name);
    }
  }
  // Returns a copy of the string, so a later call that makes the vector grow cannot leave an
  // earlier name dangling.
  std::string name(std::string_view stem) { return names_.emplace_back(unique_name(stem)); }

  std::vector<std::string> names_;
};

TEST_F(RealKeyringTest, SetHasDeleteRoundTrip) {
  const std::string entry = name("roundtrip");
  const std::string secret = "sk-ทดสอบ-123";
  auto stored = keychain_set(entry, secret);
  // The streamed text is evaluated only when the assertion fails, so error() is not called on a
  // successful result.
  ASSERT_TRUE(stored) << kNoKeyring << ": " << stored.error();

  EXPECT_EQ(keychain_get(entry).value(), secret);
  // A second reader confirms that the entry really lies in the desktop keyring under these
  // attributes, which a round trip through our own code could not show.
  EXPECT_EQ(secret_tool_lookup(current_service(), entry), secret);

  ASSERT_TRUE(keychain_set(entry, "replaced"));
  EXPECT_EQ(keychain_get(entry).value(), "replaced");

  ASSERT_TRUE(keychain_delete(entry));
  EXPECT_EQ(keychain_get(entry).value(), std::nullopt);
  EXPECT_TRUE(keychain_delete(entry)) << "deleting what is gone succeeds";

  // keychain_get turns absence into an empty optional, so the backend is asked directly to see
  // that it reports a missing entry as its own kind of error.
  auto missing = libsecret_backend()->get(current_service(), entry);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().is_no_entry());
}

TEST_F(RealKeyringTest, EmptySecretIsAnEntry) {
  const std::string entry = name("empty");
  auto stored = keychain_set(entry, "");
  ASSERT_TRUE(stored) << kNoKeyring << ": " << stored.error();
  auto found = keychain_get(entry);
  ASSERT_TRUE(found) << found.error();
  // The comparison is with an optional holding "", so a backend that took an empty secret for a
  // missing entry would fail here.
  EXPECT_EQ(*found, std::optional<std::string>(""));
}

TEST_F(RealKeyringTest, LegacyEntryIsCopiedToTheCurrentService) {
  const std::string entry = name("legacy");
  auto backend = libsecret_backend();
  // Planted through the backend because keychain_set writes to the current service and could not
  // create a legacy entry.
  auto planted = backend->set(kLegacyService, entry, "old-key");
  ASSERT_TRUE(planted) << kNoKeyring << ": " << planted.error().text;

  EXPECT_EQ(keychain_get(entry).value(), "old-key");
  EXPECT_EQ(backend->get(current_service(), entry).value(), "old-key");
  EXPECT_EQ(backend->get(kLegacyService, entry).value(), "old-key");

  ASSERT_TRUE(keychain_delete(entry));
  EXPECT_TRUE(backend->get(current_service(), entry).error().is_no_entry());
  EXPECT_TRUE(backend->get(kLegacyService, entry).error().is_no_entry());
}

}  // namespace
}  // namespace zorvik::secrets
