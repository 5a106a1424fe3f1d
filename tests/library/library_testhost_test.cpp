// The library commands end to end through the real test host.
#include "core/scoped_temp_folder.hpp"
#include "fakes/testhost_process.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace zorvik::library {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Follows one picture through allow, add, copy and remove in a separate host process. Each answer
// is JSON with either a value or an error text, so the refusals are read from the answer.
TEST(TestHostLibrary, AddCopyAndRemove) {
  auto started = fakes::TestHostProcess::start(
      {.program = ZORVIK_TESTHOST_PATH, .temp_prefix = "library-host"});
  ASSERT_TRUE(started) << started.error();
  const auto& host = **started;
  zorvik::testing::ScopedTempFolder temp;
  const auto picked = temp.path() / "รูป ปก.PNG";
  // One byte for \x89 and eight for the text make the size of 9 expected below. The signature has
  // to be a PNG's, as the add checks it against the extension.
  std::ofstream(picked) << "\x89PNG pics";

  const json allowed = host.invoke("library_allow", {{"channelId", "c1"}});
  ASSERT_EQ(allowed["ok"], true) << allowed.dump();
  // The folder is answered before anything has been added to the channel.
  EXPECT_EQ(allowed["value"], (host.data_dir() / "channels" / "c1" / "library").string());
  EXPECT_EQ(host.invoke("library_allow", {{"channelId", "c.1"}})["error"], "รหัสช่องไม่ถูกต้อง: c.1");

  const json added = host.invoke("library_add", {{"channelId", "c1"}, {"src", picked.string()}});
  ASSERT_EQ(added["ok"], true) << added.dump();
  EXPECT_EQ(added["value"]["fileName"], "รูป ปก.PNG");
  EXPECT_EQ(added["value"]["kind"], "image");
  EXPECT_EQ(added["value"]["size"], 9);
  const std::string stored = added["value"]["path"];
  // rfind with position 0 tests for a prefix; the rest of the name holds the time and varies from
  // run to run.
  EXPECT_EQ(fs::path(stored).filename().string().rfind("รูป-ปก-", 0), 0u) << stored;

  const json copied = host.invoke("library_copy", {{"path", stored}, {"targetChannelId", "c2"}});
  ASSERT_EQ(copied["ok"], true) << copied.dump();
  EXPECT_EQ(fs::path(copied["value"]["path"].get<std::string>()).parent_path(),
            host.data_dir() / "channels" / "c2" / "library");

  EXPECT_EQ(host.invoke("library_remove", {{"path", stored}})["value"], true);
  EXPECT_EQ(host.invoke("library_remove", {{"path", stored}})["value"], false);
  // The picked original is no library file, so removal refuses it.
  EXPECT_EQ(host.invoke("library_remove", {{"path", picked.string()}})["error"],
            "ไฟล์นี้ไม่ใช่ไฟล์ในคลังสื่อ");
}

}  // namespace
}  // namespace zorvik::library
