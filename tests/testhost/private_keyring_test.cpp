// The host's --private-keyring: the secret commands reach a real gnome-keyring that is the
// host's alone, and the bus, the keyring and their folder are gone once the host has stopped.
#include "core/scoped_temp_folder.hpp"
#include "fakes/testhost_process.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zorvik::testhost {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Whether a running process names `text` in its command line or its environment. A process
// that ends while it is read names nothing.
bool some_process_names(const std::string& text) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    for (const char* file : {"cmdline", "environ"}) {
      try {
        std::ifstream in(entry.path() / file, std::ios::binary);
        const std::string content{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
        if (content.find(text) != std::string::npos) {
          return true;
        }
      } catch (const std::ios_base::failure&) {
      }
    }
  }
  return false;
}

TEST(PrivateKeyring, StoresSecretsOfItsOwnAndLeavesNothingBehind) {
  const zorvik::testing::ScopedTempFolder temp;
  const auto temp_of = [&temp](const char* name) {
    fs::create_directories(temp.path() / name);
    return (temp.path() / name).string();
  };
  const auto start = [](const std::string& tmp) {
    return fakes::TestHostProcess::start({.program = ZORVIK_TESTHOST_PATH,
                                          .temp_prefix = "keyring-host",
                                          .own_keyring = true,
                                          .environment = {{"TMPDIR", tmp}}});
  };
  const std::string first_tmp = temp_of("first");
  auto first = start(first_tmp);
  ASSERT_TRUE(first) << first.error();
  auto second = start(temp_of("second"));
  ASSERT_TRUE(second) << second.error();

  const json has = {{"name", "key.openai"}};
  EXPECT_EQ((*first)->invoke("secret_has", has), json({{"ok", true}, {"value", false}}));
  EXPECT_EQ((*first)->invoke("secret_set", {{"name", "key.openai"}, {"value", "  sk-own-1  "}}),
            json({{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ((*first)->invoke("secret_has", has), json({{"ok", true}, {"value", true}}));
  EXPECT_EQ((*second)->invoke("secret_has", has), json({{"ok", true}, {"value", false}}));

  // The keyring's folder lies in the host's temporary folder while it runs, and goes with it.
  EXPECT_EQ(std::distance(fs::directory_iterator(first_tmp), fs::directory_iterator()), 1);
  EXPECT_TRUE(some_process_names(first_tmp));
  EXPECT_EQ((*first)->stop(), 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(first_tmp), fs::directory_iterator()), 0);
  EXPECT_FALSE(some_process_names(first_tmp));
  EXPECT_EQ((*second)->invoke("secret_has", has), json({{"ok", true}, {"value", false}}));
}

}  // namespace
}  // namespace zorvik::testhost
