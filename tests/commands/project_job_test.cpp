// The job step of the long project commands: what it refuses and in which order, the job it
// registers (under the canonical project folder, ended with the open job), the identifier it
// takes or makes, and the progress its context sends; then, through the dispatch, that every
// command opening a job refuses in the order it always has.
#include "commands/project_job.hpp"

#include "commands/dispatch.hpp"
#include "commands/fake_transport.hpp"
#include "commands/link_import_commands.hpp"
#include "commands/media_analysis_commands.hpp"
#include "commands/media_source_commands.hpp"
#include "commands/render_commands.hpp"
#include "commands/stt_commands.hpp"
#include "linkimport/link_sources.hpp"
#include "storage/move_flag.hpp"
#include "store/store_test_env.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <mutex>
#include <regex>
#include <string>
#include <vector>

namespace zorvik::commands {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Keeps an event as one line, its name, a space and the payload text, so a test can compare names,
// exact JSON and order in a single vector. The lock lets a job emit from another thread than the
// one that reads.
class RecordedEvents final : public core::EventSink {
 public:
  void emit(std::string_view event, std::string payload_json) override {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::string(event) + " " + payload_json);
  }
  // Returns a copy made under the lock, so the caller can compare it while more events arrive.
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  // Mutable because the const lines() has to lock it too.
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

class ProjectJobTest : public zorvik::testing::StoreTest {
 protected:
  // The folder is created before fs::canonical is called, which throws on a path that does not
  // exist. Tests compare against this resolved path, so a link anywhere above the temporary folder
  // does not upset them.
  void SetUp() override {
    StoreTest::SetUp();
    fs::create_directories(default_root() / "project");
    project_ = fs::canonical(default_root() / "project");
  }

  // Shared with the jobs a test opens; the fixture's own reference keeps the recorded lines
  // readable after a job has ended.
  std::shared_ptr<RecordedEvents> events_ = std::make_shared<RecordedEvents>();
  fs::path project_;
};

// Rows with two faults show which check comes first: the relative folder "project" with the id "a
// b" must answer about the folder, and the same id is reported only once the folder is a good one.
TEST_F(ProjectJobTest, RefusesTheProjectFirstThenTheRegistration) {
  fs::create_directories(temp() / "elsewhere");
  // Held in a local to the end of the test, so the identifier "running" stays taken while the rows
  // run.
  const auto busy = core::job_register("running");
  ASSERT_TRUE(busy);
  const struct {
    const char* name;
    std::string project_dir;
    const char* job_id;
    const char* code;
    // A std::string because two rows build their text from the temporary folder, known only at run
    // time.
    std::string message;
  } cases[] = {
      {"relative project, bad id", "project", "a b", "invalid_request",
       "ต้องระบุโฟลเดอร์โปรเจกต์เป็น path เต็ม"},
      {"missing project, bad id", (default_root() / "gone").string(), "a b", "not_found",
       "ไม่พบไฟล์ " + (default_root() / "gone").string() + " ไฟล์อาจถูกย้ายหรือลบไปแล้ว"},
      {"outside the root", (temp() / "elsewhere").string(), "ok-id", "invalid_request",
       "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์"},
      {"bad id", project_.string(), "a b", "invalid_request", "รหัสงาน (jobId) ไม่ถูกต้อง"},
      {"empty required id", project_.string(), "", "invalid_request", "รหัสงาน (jobId) ไม่ถูกต้อง"},
      {"running id", project_.string(), "running", "busy", "งาน running กำลังทำงานอยู่แล้ว"},
  };
  for (const auto& c : cases) {
    const auto job = open_project_job(events_, c.project_dir, JobId::as_given(c.job_id));
    ASSERT_FALSE(job) << c.name;
    // Compares the characters, since the codes are C strings and == would compare pointers.
    EXPECT_STREQ(job.error().code, c.code) << c.name;
    EXPECT_EQ(job.error().message, c.message) << c.name;
  }
  // The one job left is `busy`: none of the refused calls above may leave a registration behind.
  EXPECT_EQ(core::running_job_count(), 1u);
}

// Both calls are made while the move flag is up, and the flag is lowered before anything is
// asserted. A failed ASSERT leaves the test at once, and with the flag still up every later
// project job in this process would be refused as busy.
TEST_F(ProjectJobTest, AStorageMoveRefusesProjectJobsOnly) {
  ASSERT_TRUE(storage::begin_storage_move());
  const auto project_job = open_project_job(events_, project_.string(), JobId::as_given("in-p"));
  // With std::nullopt for its folder the job belongs to no project, so the move has no hold on it
  // and project() stays empty.
  const auto free_job = open_job(events_, JobId::as_given("download"), std::nullopt);
  storage::end_storage_move();
  ASSERT_FALSE(project_job);
  EXPECT_STREQ(project_job.error().code, "busy");
  EXPECT_EQ(project_job.error().message, "กำลังย้ายที่เก็บงาน รอสักครู่แล้วลองใหม่");
  ASSERT_TRUE(free_job);
  EXPECT_TRUE(free_job->project().empty());
}

TEST_F(ProjectJobTest, TheJobIsRegisteredUnderTheCanonicalFolderWhileItIsOpen) {
  // Named through a link from outside the root (a project folder that is itself a link is no
  // project): the registry still knows the real folder, as a storage move asks.
  fs::create_symlink(project_, temp() / "alias");
  {
    // The inner block sets the job's lifetime: leaving it destroys the job, which is what ends the
    // registration checked below.
    const auto job =
        open_project_job(events_, (temp() / "alias").string(), JobId::as_given("scan-1"));
    ASSERT_TRUE(job) << job.error().message;
    // The call named temp()/alias, but the job reports the folder the link leads to.
    EXPECT_EQ(job->project(), project_);
    EXPECT_EQ(job->context().job_id(), "scan-1");
    EXPECT_FALSE(job->context().cancel.is_set());
    // Asks by the projects root, not by the job's own folder. The answer 1 needs the resolved path
    // in the registry; under the alias, which lies outside the root, the job would not be found.
    EXPECT_EQ(core::cancel_jobs_under(default_root()), 1u);
    // The flag is the one the running body sees through its context, so cancelling in the registry
    // reaches the job without another call.
    EXPECT_TRUE(job->context().cancel.is_set());
  }
  EXPECT_EQ(core::running_job_count(), 0u);
  // An ended job can no longer be cancelled by its identifier: false means that none was found.
  EXPECT_FALSE(core::cancel_job("scan-1"));
}

// or_new treats a missing and an empty identifier alike and makes one from the prefix. as_given
// passes even "" through unchanged, which leaves the refusal to the registration.
TEST_F(ProjectJobTest, TheIdentifierIsTheCallsOrOneMadeFromThePrefix) {
  EXPECT_EQ(JobId::or_new(std::string("mine"), "vscan").resolve(), "mine");
  EXPECT_EQ(JobId::as_given("given").resolve(), "given");
  EXPECT_EQ(JobId::as_given("").resolve(), "");
  // regex_match has to cover the whole string, so "vscan-12" fits while "vscan-12-3" or a bare
  // "vscan-" does not.
  const std::regex made("vscan-[0-9]+");
  EXPECT_TRUE(std::regex_match(JobId::or_new(std::nullopt, "vscan").resolve(), made));
  EXPECT_TRUE(std::regex_match(JobId::or_new(std::string(), "vscan").resolve(), made));

  // A feature's own maker runs only when the call names no job.
  int made_ids = 0;
  // Counts its own runs, so the test can tell an identifier that was taken from the call from one
  // that was made and then dropped.
  const auto make = [&] {
    ++made_ids;
    return core::new_counted_id("anim");
  };
  EXPECT_EQ(JobId::or_new(std::string("mine"), make).resolve(), "mine");
  EXPECT_EQ(made_ids, 0);
  const auto first = JobId::or_new(std::string(), make).resolve();
  const auto second = JobId::or_new(std::nullopt, make).resolve();
  // One run for each of the two calls without an identifier; the earlier call with "mine" added
  // none.
  EXPECT_EQ(made_ids, 2);
  EXPECT_TRUE(std::regex_match(first, std::regex("anim-[0-9]+-[0-9]+"))) << first;
  EXPECT_NE(first, second) << "two made in one millisecond still differ";
}

TEST_F(ProjectJobTest, ProgressGoesOutAsMediaProgressUnderTheJob) {
  const auto job = open_project_job(events_, project_.string(), JobId::as_given("energy-7"));
  ASSERT_TRUE(job);
  // The percentage goes out with one decimal: 12.345 becomes 12.3, and 100.04 becomes 100.0 with
  // its zero kept. The second report gives no message, and its payload then has no "message" key
  // rather than an empty one.
  job->context().progress.report("extract", 12.345, "กำลังตัด");
  job->context().progress.report("done", 100.04);
  // Read straight after the reports with no wait, so an event must have reached the sink by the
  // time report() returns.
  EXPECT_EQ(
      events_->lines(),
      (std::vector<std::string>{
          R"(media://progress {"jobId":"energy-7","phase":"extract","pct":12.3,"message":"กำลังตัด"})",
          R"(media://progress {"jobId":"energy-7","phase":"done","pct":100.0})"}));
}

// The body's own error comes back unchanged as the result of run_job, and the registration is gone
// by then although the body failed.
TEST_F(ProjectJobTest, RunJobHandsTheBodyItsContextWhileRegistered) {
  const auto ran = run_job(events_, JobId::as_given("sample-1"), project_,
                           [](const core::JobContext& job) -> core::Status {
                             EXPECT_EQ(job.job_id(), "sample-1");
                             EXPECT_EQ(core::running_job_count(), 1u);
                             return std::unexpected(core::app_error_new("checksum", "x"));
                           });
  ASSERT_FALSE(ran);
  EXPECT_STREQ(ran.error().code, "checksum");
  EXPECT_EQ(core::running_job_count(), 0u);
  // The identifier is refused before the body is called; the ADD_FAILURE in the body would fail
  // the test if it ran.
  const auto refused = run_job(events_, JobId::as_given("a b"), project_,
                               [](const core::JobContext&) -> core::Status {
                                 ADD_FAILURE() << "the body runs only as a registered job";
                                 return {};
                               });
  EXPECT_EQ(refused.error().message, "รหัสงาน (jobId) ไม่ถูกต้อง");
}

// Built on first use and kept for the rest of the process. It holds the five command groups that
// the rows below draw on.
const CommandRegistry& job_commands() {
  static const CommandRegistry instance = [] {
    CommandRegistry registry;
    media::register_media_source_commands(registry);
    media::register_media_analysis_commands(registry);
    stt::register_stt_commands(registry);
    linkimport::register_link_import_commands(registry);
    render::register_render_commands(registry);
    return registry;
  }();
  return instance;
}

// What each command answers when more than one thing is wrong: the first in the order it has
// always checked them. "a b" is never a valid job identifier.
TEST_F(ProjectJobTest, EveryJobCommandRefusesInItsOrder) {
  const std::string project = project_.string();
  // The file really exists, so the refusal of media_audio_stats is about where it lies and not
  // about a missing file.
  const fs::path outside = temp() / "outside.wav";
  write(outside, "RIFF");
  // A well-formed edit list, so that media_render gets past decoding its arguments and on to the
  // folder and the identifier. The test never creates a.mp4: a render refused for its identifier
  // has not needed the source yet.
  const json edl = {{"version", 1},
                    {"sources", {{"s1", (project_ / "a.mp4").string()}}},
                    {"ranges", {{{"source", "s1"}, {"start", 0}, {"end", 1}}}},
                    {"output", {{"width", 160}, {"height", 90}, {"fps", 25}}}};
  const std::string not_absolute = "ต้องระบุโฟลเดอร์โปรเจกต์เป็น path เต็ม";
  const std::string bad_id = "รหัสงาน (jobId) ไม่ถูกต้อง";
  // Where a command has a row with a relative folder and one with a good folder, both carry the
  // bad identifier, so the change of message shows the folder being checked first. A row that has
  // "a b" but expects another message places that other check before the registration.
  // stt_download_model takes no folder, so its identifier is the only fault.
  const struct {
    const char* command;
    json args;
    std::string message;
  } cases[] = {
      {"media_import",
       {{"projectDir", "p"}, {"paths", json::array()}, {"jobId", "a b"}},
       not_absolute},
      {"media_import",
       {{"projectDir", project}, {"paths", json::array()}, {"jobId", "a b"}},
       bad_id},
      {"media_proxy", {{"projectDir", "p"}, {"hash", "x"}, {"jobId", "a b"}}, not_absolute},
      {"media_proxy", {{"projectDir", project}, {"hash", "x"}, {"jobId", "a b"}}, bad_id},
      {"media_speech_energy", {{"projectDir", "p"}, {"hash", "x"}, {"jobId", "a b"}}, not_absolute},
      {"media_speech_energy", {{"projectDir", project}, {"hash", "x"}, {"jobId", "a b"}}, bad_id},
      {"media_visual_scan", {{"projectDir", project}, {"hash", "x"}, {"jobId", "a b"}}, bad_id},
      {"media_transcribe", {{"projectDir", "p"}, {"hash", "x"}, {"jobId", "a b"}}, not_absolute},
      {"media_transcribe", {{"projectDir", project}, {"hash", "x"}, {"jobId", "a b"}}, bad_id},
      // The file is checked before the job is registered.
      {"media_audio_stats",
       {{"projectDir", "p"}, {"path", outside.string()}, {"jobId", "a b"}},
       not_absolute},
      {"media_audio_stats",
       {{"projectDir", project}, {"path", outside.string()}, {"jobId", "a b"}},
       "ใช้ได้เฉพาะไฟล์ในโปรเจกต์"},
      // So is the link's address.
      {"link_import_fetch", {{"projectDir", "p"}, {"url", "-x"}, {"jobId", "a b"}}, not_absolute},
      {"link_import_fetch",
       {{"projectDir", project}, {"url", "-x"}, {"jobId", "a b"}},
       std::string(linkimport::kInvalidUrlMessage)},
      {"link_import_fetch",
       {{"projectDir", project}, {"url", "https://www.youtube.com/watch?v=x"}, {"jobId", "a b"}},
       bad_id},
      {"media_render",
       {{"projectDir", "project"}, {"edl", edl}, {"outPath", "x"}, {"jobId", "a b"}},
       not_absolute},
      {"media_render",
       {{"projectDir", project}, {"edl", edl}, {"outPath", "x"}, {"jobId", "a b"}},
       bad_id},
      {"media_render",
       {{"projectDir", project}, {"edl", edl}, {"outPath", "x"}, {"jobId", ""}},
       bad_id},
      {"stt_download_model", {{"id", "base"}, {"jobId", "a b"}}, bad_id},
  };
  for (const auto& c : cases) {
    const auto answer = testing::dispatch_and_wait(job_commands(), c.command, c.args);
    EXPECT_EQ(answer.outcome, ReplyOutcome::rejected) << c.command << " " << c.args.dump();
    // value() gives "" when the answer has no "message", so a reply of another object shape shows
    // up as a failed comparison with its command named, not as an exception.
    EXPECT_EQ(json::parse(answer.json).value("message", ""), c.message)
        << c.command << " " << c.args.dump();
  }
  // Counted after all rows: a refusal at any stage must leave no job registered.
  EXPECT_EQ(core::running_job_count(), 0u);
}

}  // namespace
}  // namespace zorvik::commands
