// The secret commands as the front end calls them, over an in-memory credential store.
#include "commands/secret_commands.hpp"

#include "commands/dispatch.hpp"
#include "commands/fake_transport.hpp"
#include "secrets/backend.hpp"
#include "secrets/keychain.hpp"
#include "secrets/memory_backend.hpp"
#include "storage/move_flag.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zorvik::secrets {
namespace {

using commands::ReplyOutcome;
using nlohmann::json;

// The three refusals are compared as whole texts, so a change of wording in the commands has to be
// made here too.
const std::string kInvalidName = "ชื่อของ key ไม่ถูกต้อง";
const std::string kMissingKey = "ยังไม่ได้ใส่ key";
const std::string kMalformedKey = "key มีรูปแบบไม่ถูกต้อง ตรวจว่าคัดลอกมาเฉพาะตัว key";

// Sends each call through the command registry as the front end would, while the test keeps its
// own handle on the store to seed it, make it fail and look into it. GoogleTest builds a new
// fixture for every test, so registry and store start empty.
class SecretCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_secret_commands(registry_);
    install_secret_backend(store_);
  }
  // The backend is installed through a free function and not owned by the fixture, so it has to be
  // taken out again or it would stay in place for the next test.
  void TearDown() override { install_secret_backend(nullptr); }

  // Quick commands answer before the dispatch returns.
  commands::testing::Answer call(const std::string& name, json args) {
    commands::testing::Recorder recorder;
    EXPECT_TRUE(commands::dispatch_command(
        registry_, commands::testing::make_call(name, std::move(args), recorder)));
    // Checked before `wait()`, which would otherwise hide an answer that came late.
    EXPECT_TRUE(recorder.answered_now());
    return recorder.wait();
  }
  void expect_resolved(const commands::testing::Answer& answer, const json& value) {
    EXPECT_EQ(answer.outcome, ReplyOutcome::resolved) << answer.json;
    // Compares parsed values, so spacing does not matter; a `nullptr` passed as `value` stands for
    // JSON null.
    EXPECT_EQ(json::parse(answer.json), value);
  }
  void expect_rejected(const commands::testing::Answer& answer, const std::string& text) {
    EXPECT_EQ(answer.outcome, ReplyOutcome::rejected) << answer.json;
    // A rejection is a bare JSON string, not an object with a message in it.
    EXPECT_EQ(json::parse(answer.json), json(text));
  }

  commands::CommandRegistry registry_;
  // Shared with the installed backend, so `peek` sees exactly what the commands wrote.
  std::shared_ptr<MemorySecretBackend> store_ = std::make_shared<MemorySecretBackend>();
};

TEST_F(SecretCommandsTest, HasAnswersPresenceWithoutTheValue) {
  expect_resolved(call("secret_has", {{"name", "key.openai"}}), false);
  store_->put(current_service(), "key.openai", "sk-live");
  expect_resolved(call("secret_has", {{"name", "key.openai"}}), true);
  // A stored empty value is an entry too.
  store_->put(current_service(), "key.gemini", "");
  expect_resolved(call("secret_has", {{"name", "key.gemini"}}), true);
  // A legacy entry counts, and is copied on the way.
  store_->put(kLegacyService, "key.pexels", "px");
  expect_resolved(call("secret_has", {{"name", "key.pexels"}}), true);
  // The copy lands under the current service.
  EXPECT_EQ(store_->peek(current_service(), "key.pexels"), "px");

  // A failed read must not pass for an absent key: the answer is a rejection with the store's own
  // text, not false.
  store_->fail(current_service(), MemorySecretBackend::Operation::get, "keyring is locked");
  expect_rejected(call("secret_has", {{"name", "key.openai"}}), "keyring is locked");
}

// The first four names carry the reserved prefixes `rorov.` and `social.`, the bare prefix
// included; the others break the name rules with a capital, a space or no characters at all.
TEST_F(SecretCommandsTest, ReservedAndInvalidNamesNeverReachTheStore) {
  for (const char* name : {"rorov.account", "rorov.", "social.", "social.tiktok.token",
                           "Key.openai", "key openai", ""}) {
    SCOPED_TRACE(name);
    expect_rejected(call("secret_has", {{"name", name}}), kInvalidName);
    // The value is a valid one, because `secret_set` checks it first and would otherwise reject
    // for that reason.
    expect_rejected(call("secret_set", {{"name", name}, {"value", "sk-1"}}), kInvalidName);
    expect_rejected(call("secret_delete", {{"name", name}}), kInvalidName);
  }
  EXPECT_EQ(store_->call_count(), 0);

  // The bare words are ordinary names.
  expect_resolved(call("secret_has", {{"name", "rorov"}}), false);
  expect_resolved(call("secret_has", {{"name", "social"}}), false);
  // Shows that the counter does move, which gives the zero above its meaning.
  EXPECT_GT(store_->call_count(), 0);
}

TEST_F(SecretCommandsTest, DeleteOfAnAccountTokenIsRefusedAndTheEntryStays) {
  // Seeded in the store directly, as `secret_set` refuses this name.
  store_->put(current_service(), "rorov.account", "token");
  expect_rejected(call("secret_delete", {{"name", "rorov.account"}}), kInvalidName);
  EXPECT_EQ(store_->peek(current_service(), "rorov.account"), "token");

  store_->put(current_service(), "key.openai", "a");
  store_->put(kLegacyService, "key.openai", "b");
  // Both services are cleared. A legacy entry left behind would count as present again and be
  // copied back by the next `secret_has`.
  expect_resolved(call("secret_delete", {{"name", "key.openai"}}), nullptr);
  EXPECT_EQ(store_->peek(current_service(), "key.openai"), std::nullopt);
  EXPECT_EQ(store_->peek(kLegacyService, "key.openai"), std::nullopt);
  // Deleting what is not there succeeds, so a repeated delete is harmless.
  expect_resolved(call("secret_delete", {{"name", "key.nothing"}}), nullptr);
}

// The value is trimmed first, Unicode spaces included, and only then judged: nothing left means
// missing; over 4096 letters or a control character inside means malformed. So 4096 letters
// between two spaces are stored, and a tab is dropped at the edge but refused in the middle.
TEST_F(SecretCommandsTest, SetValueRules) {
  // The literal with \x7f is split in two because a hex escape takes in every hex digit that
  // follows, and a, b and c are such digits.
  const struct {
    std::string value;
    std::string rejection;  // empty: stored
    std::string stored;
  } cases[] = {
      {"  sk-abc  ", "", "sk-abc"},
      {"\t\nsk-abc\u3000", "", "sk-abc"},
      {std::string(4096, 'k'), "", std::string(4096, 'k')},
      {" " + std::string(4096, 'k') + " ", "", std::string(4096, 'k')},
      {"กุญแจ-ไทย", "", "กุญแจ-ไทย"},
      {"", kMissingKey, ""},
      {"    ", kMissingKey, ""},
      {"\u00a0\u2003", kMissingKey, ""},
      {std::string(4097, 'k'), kMalformedKey, ""},
      {"sk\tabc", kMalformedKey, ""},
      {"sk\nabc", kMalformedKey, ""},
      {"sk\x7f"
       "abc",
       kMalformedKey, ""},
      {"sk\u0080abc", kMalformedKey, ""},
      {"sk\u009fabc", kMalformedKey, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // All cases write to the same name, so each accepted value replaces the one before it.
    auto answer = call("secret_set", {{"name", "key.anthropic"}, {"value", c.value}});
    if (c.rejection.empty()) {
      expect_resolved(answer, nullptr);
      EXPECT_EQ(store_->peek(current_service(), "key.anthropic"), c.stored);
    } else {
      expect_rejected(answer, c.rejection);
    }
  }
}

// The name is reserved in all three calls, yet it is reported only once the value is acceptable.
TEST_F(SecretCommandsTest, SetChecksTheValueBeforeTheName) {
  expect_rejected(call("secret_set", {{"name", "rorov.account"}, {"value", "   "}}), kMissingKey);
  expect_rejected(call("secret_set", {{"name", "rorov.account"}, {"value", "a\tb"}}),
                  kMalformedKey);
  expect_rejected(call("secret_set", {{"name", "rorov.account"}, {"value", "ok"}}), kInvalidName);
  EXPECT_EQ(store_->call_count(), 0);
}

TEST_F(SecretCommandsTest, StoreFailureTextIsTheRejection) {
  // Name and value are both valid, so the call gets as far as the store, and the store's text
  // comes back unchanged.
  store_->fail(current_service(), MemorySecretBackend::Operation::set, "Cannot create an item");
  expect_rejected(call("secret_set", {{"name", "key.openai"}, {"value", "sk"}}),
                  "Cannot create an item");
}

// The two writes are refused while the move flag is up; the presence check still answers.
TEST_F(SecretCommandsTest, WritesWaitForAStorageMove) {
  // An assertion, because nothing below means anything if the flag was not raised.
  ASSERT_TRUE(storage::begin_storage_move());
  const std::string moving = "กำลังย้ายที่เก็บงาน รอสักครู่แล้วลองใหม่";
  auto set = call("secret_set", {{"name", "key.openai"}, {"value", "sk"}});
  auto deleted = call("secret_delete", {{"name", "key.openai"}});
  auto has = call("secret_has", {{"name", "key.openai"}});
  // Lowered before the answers are checked. The flag lives outside the fixture, so left up it
  // would block the writes of later tests.
  storage::end_storage_move();

  expect_rejected(set, moving);
  expect_rejected(deleted, moving);
  expect_resolved(has, false);
  // The write was refused outright, not put off until the move ended.
  EXPECT_EQ(store_->peek(current_service(), "key.openai"), std::nullopt);
}

// A missing argument and one of the wrong type are reported alike. Only the start of the text is
// compared, since the detail after the colon is not fixed here.
TEST_F(SecretCommandsTest, ArgumentErrorsNameTheArgument) {
  auto missing_value = call("secret_set", {{"name", "key.openai"}});
  EXPECT_EQ(missing_value.outcome, ReplyOutcome::rejected);
  EXPECT_TRUE(json::parse(missing_value.json)
                  .get<std::string>()
                  .starts_with("invalid args `value` for command `secret_set`: "))
      << missing_value.json;

  auto wrong_type = call("secret_has", {{"name", 5}});
  EXPECT_TRUE(json::parse(wrong_type.json)
                  .get<std::string>()
                  .starts_with("invalid args `name` for command `secret_has`: "))
      << wrong_type.json;
  // Arguments are decoded before the store is touched.
  EXPECT_EQ(store_->call_count(), 0);
}

}  // namespace
}  // namespace zorvik::secrets
