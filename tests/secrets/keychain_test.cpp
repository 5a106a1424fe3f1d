/*
 * Checks the keychain functions against an in-memory backend, so each service's entries can be
 * inspected and failures injected. The fixture installs a new backend before each test, and the
 * tests then call the public functions and look underneath with peek. Most cases turn on two
 * service names: writes go to the current one, while reads fall back to the legacy one and copy
 * what they find. Failures stay in force on a backend once set, so some tests install a second one
 * halfway through.
 */
#include "secrets/keychain.hpp"

#include "secrets/backend.hpp"
#include "secrets/memory_backend.hpp"
#include "secrets/secret_store.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zorvik::secrets {
namespace {

using Operation = MemorySecretBackend::Operation;

// Each test gets its own fixture object and so its own backend, which keeps entries and injected
// failures from reaching the next test. TearDown uninstalls whatever backend is in place,
// including one a test swapped in itself.
class KeychainTest : public ::testing::Test {
 protected:
  void SetUp() override { install_secret_backend(store_); }
  void TearDown() override { install_secret_backend(nullptr); }

  std::shared_ptr<MemorySecretBackend> store_ = std::make_shared<MemorySecretBackend>();
};

TEST_F(KeychainTest, InvalidNamesAreRefusedBeforeTheStoreIsTouched) {
  const std::string refusal = "ชื่อของ key ไม่ถูกต้อง";
  struct Case {
    std::string name;
    bool valid;
  };
  // The table brackets the length limit, with 64 characters accepted and 65 refused, and covers
  // the alphabet: lowercase letters, digits, dot, dash and underscore pass, while uppercase,
  // space, slash and non-ASCII letters do not.
  const Case cases[] = {
      {std::string(64, 'a'), true},
      {"key.gemini", true},
      {"a-b_c.9", true},
      {"x", true},
      {std::string(65, 'a'), false},
      {"", false},
      {"Key.gemini", false},
      {"key gemini", false},
      {"key/gemini", false},
      {"คีย์", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_valid_entry_name(c.name), c.valid);
    // Valid names skip the calls below, because those would reach the store and spoil the zero
    // count checked after the loop.
    if (c.valid)
      continue;
    EXPECT_EQ(keychain_get(c.name).error(), refusal);
    EXPECT_EQ(keychain_set(c.name, "v").error(), refusal);
    EXPECT_EQ(keychain_delete(c.name).error(), refusal);
  }
  // Six invalid names with three calls each make 18 refused calls, and none of them may reach the
  // backend.
  EXPECT_EQ(store_->call_count(), 0);

  ASSERT_TRUE(keychain_set(std::string(64, 'a'), "long-name"));
  EXPECT_EQ(store_->peek(current_service(), std::string(64, 'a')), "long-name");
}

TEST_F(KeychainTest, SetWritesUnderTheCurrentServiceOnly) {
  ASSERT_TRUE(keychain_set("key.openai", "sk-1"));
  // The service name is spelled out here instead of taken from current_service(), so changing that
  // name fails this test. Entries users have already saved lie under it.
  EXPECT_EQ(store_->peek("com.velquorin.zorvik", "key.openai"), "sk-1");
  EXPECT_EQ(store_->peek(kLegacyService, "key.openai"), std::nullopt);
  EXPECT_EQ(keychain_get("key.openai").value(), "sk-1");
}

TEST_F(KeychainTest, LegacyOnlyEntryIsReadAndCopiedToTheCurrentService) {
  store_->put(kLegacyService, "key.gemini", "legacy-secret");

  EXPECT_EQ(keychain_get("key.gemini").value(), "legacy-secret");
  // The read itself made this copy. The legacy entry stays in place, so the move is a copy and not
  // a rename.
  EXPECT_EQ(store_->peek(current_service(), "key.gemini"), "legacy-secret");
  EXPECT_EQ(store_->peek(kLegacyService, "key.gemini"), "legacy-secret");

  // A later set changes only the current entry, and the current one answers from then on.
  ASSERT_TRUE(keychain_set("key.gemini", "new-secret"));
  EXPECT_EQ(keychain_get("key.gemini").value(), "new-secret");
  EXPECT_EQ(store_->peek(kLegacyService, "key.gemini"), "legacy-secret");

  // A delete removes both.
  ASSERT_TRUE(keychain_delete("key.gemini"));
  EXPECT_EQ(store_->peek(current_service(), "key.gemini"), std::nullopt);
  EXPECT_EQ(store_->peek(kLegacyService, "key.gemini"), std::nullopt);
  // The outer result is a success and the inner optional is empty, which is how a missing entry is
  // told from a failed read. Had the legacy entry survived the delete, this read would have
  // brought the secret back.
  EXPECT_EQ(keychain_get("key.gemini").value(), std::nullopt);
}

TEST_F(KeychainTest, ReadFailuresUnderEachService) {
  // A failure of the current read is the answer; the legacy entry is not consulted.
  store_->put(kLegacyService, "key.pexels", "legacy");
  store_->fail(current_service(), Operation::get, "daemon went away");
  EXPECT_EQ(keychain_get("key.pexels").error(), "daemon went away");
}

TEST_F(KeychainTest, LegacyReadFailureCountsAsAbsentAndFailedCopyStillAnswers) {
  store_->fail(kLegacyService, Operation::get, "legacy locked");
  EXPECT_EQ(keychain_get("key.pixabay").value(), std::nullopt);

  // The first backend still fails its legacy reads, so the failed copy needs a fresh one. Here the
  // legacy read works and only the write to the current service fails; the caller still gets the
  // secret.
  auto copy_fails = std::make_shared<MemorySecretBackend>();
  install_secret_backend(copy_fails);
  copy_fails->put(kLegacyService, "key.pixabay", "legacy");
  copy_fails->fail(current_service(), Operation::set, "read-only store");
  EXPECT_EQ(keychain_get("key.pixabay").value(), "legacy");
  EXPECT_EQ(copy_fails->peek(current_service(), "key.pixabay"), std::nullopt);
}

TEST_F(KeychainTest, DeleteRules) {
  // Nothing anywhere: success.
  EXPECT_TRUE(keychain_delete("key.anthropic"));

  // A failed current delete stops before the legacy entry is touched.
  store_->put(current_service(), "key.openai", "a");
  // Both services hold the entry with different values, so the check below can tell that the
  // legacy one is untouched.
  store_->put(kLegacyService, "key.openai", "b");
  store_->fail(current_service(), Operation::remove, "permission denied");
  EXPECT_EQ(keychain_delete("key.openai").error(), "permission denied");
  EXPECT_EQ(store_->peek(kLegacyService, "key.openai"), "b");

  // The legacy delete's failure is the answer once the current one went through.
  auto legacy_fails = std::make_shared<MemorySecretBackend>();
  install_secret_backend(legacy_fails);
  legacy_fails->put(current_service(), "key.openai", "a");
  legacy_fails->fail(kLegacyService, Operation::remove, "legacy locked");
  EXPECT_EQ(keychain_delete("key.openai").error(), "legacy locked");
  // The current entry is gone although the call reported an error: a delete that fails on the
  // legacy side is not rolled back.
  EXPECT_EQ(legacy_fails->peek(current_service(), "key.openai"), std::nullopt);
}

TEST_F(KeychainTest, StoreFailureTextPassesThroughUnchanged) {
  store_->fail(current_service(), Operation::set, "Cannot autolaunch D-Bus");
  EXPECT_EQ(keychain_set("key.openai", "x").error(), "Cannot autolaunch D-Bus");
}

// The dot belongs to the prefix, so "rorov." is refused while "rorov" and "rorovx" pass. The check
// is case-sensitive and does not validate names: an empty string passes here, though
// is_valid_entry_name refuses it.
TEST_F(KeychainTest, ReservedPrefixes) {
  const std::string refusal = "ชื่อของ key ไม่ถูกต้อง";
  for (const char* name : {"rorov.", "rorov.account", "social.", "social.youtube.token"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(secret_name_allowed(name).error(), refusal);
  }
  for (const char* name : {"rorov", "social", "rorovx", "Rorov.account", "key.openai", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(secret_name_allowed(name).value(), name);
  }
}

TEST_F(KeychainTest, StoreObjectReadsBlankAndFailuresAsAbsent) {
  KeychainSecretStore store;
  store_->put(current_service(), "rorov.account", "   ");
  store_->put(current_service(), "rorov.device", "\u3000\t");
  store_->put(current_service(), "rorov.email", " a@b.c ");
  EXPECT_EQ(store.read("rorov.account"), std::nullopt);
  EXPECT_EQ(store.read("rorov.device"), std::nullopt);
  EXPECT_EQ(store.read("rorov.email"), " a@b.c ");
  EXPECT_EQ(store.read("rorov.name"), std::nullopt);
  EXPECT_EQ(store.read("Bad Name"), std::nullopt);

  ASSERT_TRUE(store.write("rorov.tickets", "t"));
  EXPECT_EQ(store_->peek(current_service(), "rorov.tickets"), "t");
  store.forget("rorov.tickets");
  EXPECT_EQ(store_->peek(current_service(), "rorov.tickets"), std::nullopt);

  // Set last, because from here on each read of the current service fails and the earlier
  // expectations would no longer hold.
  store_->fail(current_service(), Operation::get, "locked");
  store_->put(current_service(), "rorov.picture", "p");
  EXPECT_EQ(store.read("rorov.picture"), std::nullopt);
}

}  // namespace
}  // namespace zorvik::secrets
