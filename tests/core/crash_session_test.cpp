#include "core/crash_session.hpp"

#include "core/file_bytes.hpp"
#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <fstream>

namespace zorvik::core {
namespace {

using testing::ScopedTempFolder;

TEST(CrashSession, CompactJsonInFieldOrderAndBack) {
  Session session{"0.1.45",
                  4242,
                  1700000000000,
                  1700000015000,
                  {"app start 0.1.45", "ไทย"},
                  "ram 1.0 GB, commit 2.0 GB"};
  const std::string text = session_to_text(session);
  EXPECT_EQ(text, R"({"version":"0.1.45","pid":4242,"started":1700000000000,"last":1700000015000,)"
                  R"("trail":["app start 0.1.45","ไทย"],"memory":"ram 1.0 GB, commit 2.0 GB"})");
  EXPECT_EQ(parse_session(text), session);

  session.memory.reset();
  EXPECT_EQ(session_to_text(session).find("memory"), std::string::npos);
  EXPECT_EQ(parse_session(session_to_text(session)), session);

  EXPECT_EQ(session_to_text(Session{}),
            R"({"version":"","pid":0,"started":0,"last":0,"trail":[]})");
}

TEST(CrashSession, ReadingTheFileOfAnEarlierRun) {
  const std::string base = R"("version":"0.1.44","pid":7,"started":1,"last":2)";
  const struct {
    std::string text;
    bool readable;
    std::size_t trail_size;
    bool has_memory;
  } cases[] = {
      {"{" + base + "}", true, 0, false},  // no trail, no memory
      {"{" + base + R"(,"trail":["a","b"],"memory":null})", true, 2, false},
      {"{" + base + R"(,"memory":"m","extra":{"x":1}})", true, 0, true},
      {R"({"pid":7,"started":1,"last":2})", false, 0, false},
      {R"({"version":"0.1.45","started":1,"last":2})", false, 0, false},
      {R"({"version":"0.1.45","pid":7,"last":2})", false, 0, false},
      {R"({"version":"0.1.45","pid":7,"started":1})", false, 0, false},
      {"{" + base + R"(,"pid":8})", false, 0, false},  // repeated
      {"{" + base + R"(,"last":3})", false, 0, false},
      {R"({"version":"0.1.45","pid":-1,"started":1,"last":2})", false, 0, false},
      {R"({"version":"0.1.45","pid":4294967296,"started":1,"last":2})", false, 0, false},
      {R"({"version":1,"pid":7,"started":1,"last":2})", false, 0, false},
      {"{" + base + R"(,"trail":"a"})", false, 0, false},
      {"{" + base + "} trailing", false, 0, false},
      {"[]", false, 0, false},
  };
  for (const auto& c : cases) {
    const auto session = parse_session(c.text);
    ASSERT_EQ(session.has_value(), c.readable) << c.text;
    if (session) {
      EXPECT_EQ(session->trail.size(), c.trail_size) << c.text;
      EXPECT_EQ(session->memory.has_value(), c.has_memory) << c.text;
    }
  }
}

TEST(CrashSession, SaveCreatesTheFolderAndReplacesTheMarker) {
  ScopedTempFolder folder;
  const auto crash = folder.path() / "app" / "crash";
  ASSERT_TRUE(save_crash_session(crash, Session{"0.1.45", 1, 2, 3, {"old"}, std::nullopt}));
  ASSERT_TRUE(write_crash_session(crash, 1234, {"x", "y"}));

  EXPECT_FALSE(std::filesystem::exists(crash / "session.json.tmp"));
  const auto session = parse_session(testing::read_file(crash / "session.json"));
  ASSERT_TRUE(session.has_value());
  EXPECT_EQ(session->version, "0.1.45");
  EXPECT_EQ(session->pid, static_cast<std::uint32_t>(::getpid()));
  EXPECT_EQ(session->started, 1234u);
  EXPECT_GE(session->last, 1700000000000u);
  EXPECT_EQ(session->trail, (std::vector<std::string>{"x", "y"}));
  // A fresh reading, not the one the marker took a moment earlier: free memory moves.
  ASSERT_EQ(session->memory.has_value(), memory_status_text().has_value());
  if (session->memory) {
    EXPECT_TRUE(session->memory->starts_with("ram ")) << *session->memory;
  }

  // A folder where the crash folder should be: the failure is an error value.
  std::ofstream(folder.path() / "file") << "x";
  EXPECT_FALSE(write_crash_session(folder.path() / "file" / "crash", 1, {}));
}

// The clean exit removes the marker for good: the heartbeat or a breadcrumb that comes later must
// not write it back, or the next start would report a crash that never happened. (Each test
// runs in a process of its own, so the process-wide mark stays here.)
TEST(CrashSession, EndedSessionIsNeverWrittenBack) {
  ScopedTempFolder folder;
  const auto crash = folder.path() / "crash";
  ASSERT_TRUE(write_crash_session(crash, 1, {"app start"}));
  EXPECT_FALSE(crash_session_ended());

  end_crash_session(crash);
  EXPECT_TRUE(crash_session_ended());
  EXPECT_FALSE(std::filesystem::exists(crash / "session.json"));

  const auto late = write_crash_session(crash, 1, {"late heartbeat"});
  ASSERT_FALSE(late.has_value());
  EXPECT_EQ(late.error(), std::make_error_code(std::errc::operation_canceled));
  EXPECT_FALSE(std::filesystem::exists(crash / "session.json"));
  EXPECT_FALSE(std::filesystem::exists(crash / "session.json.tmp"));

  // Ending again, with the file already gone, is quiet.
  end_crash_session(crash);
}

TEST(CrashSession, MemoryStatusFromMeminfo) {
  const std::string meminfo =
      "MemTotal:       32000000 kB\n"
      "MemAvailable:   24271856 kB\n"
      "CommitLimit:    12341036 kB\n"
      "Committed_AS:      94256 kB\n";
  EXPECT_EQ(memory_status_text_from(meminfo), "ram 23.1 GB, commit 11.7 GB");
  // Over-committed: nothing left, not a negative figure.
  EXPECT_EQ(memory_status_text_from("MemAvailable: 1048576 kB\nCommitLimit: 100 kB\n"
                                    "Committed_AS: 200 kB\n"),
            "ram 1.0 GB, commit 0.0 GB");
  EXPECT_EQ(memory_status_text_from("MemAvailable: 1048576 kB\n"), std::nullopt);
  EXPECT_EQ(memory_status_text_from(""), std::nullopt);
  // This machine has /proc/meminfo.
  EXPECT_TRUE(memory_status_text().value_or("").starts_with("ram "));
}

}  // namespace
}  // namespace zorvik::core
