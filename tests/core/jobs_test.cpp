/*
 * Drives the registry of running jobs and the progress reporter through their public calls.
 * Registering an identifier yields a guard that owns the entry and carries its cancel flag;
 * cancelling sets that flag, and dropping the guard removes the entry. The tests share one
 * registry within the process, so each uses its own identifiers and folders, and guards have to
 * stay alive for as long as a job should count as running.
 */
#include "core/jobs.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <vector>

namespace zorvik::core {
namespace {

// Halves round up, so 0.25 gives 0.3 and 99.95 gives 100. Infinity is treated like NaN and becomes
// 0; it is not clamped to 100 as 150 is.
TEST(JobProgress, ClampsAndRoundsToOneDecimal) {
  const struct {
    double in;
    double out;
  } cases[] = {{150, 100},   {-5, 0},  {12.345, 12.3}, {0.25, 0.3},
               {99.95, 100}, {NAN, 0}, {INFINITY, 0}};
  for (const auto& c : cases) {
    std::vector<ProgressEvent> seen;
    job_progress_new("j", [&](const ProgressEvent& e) {
      seen.push_back(e);
    }).report("download", c.in);
    // Read straight after `report` with no waiting, so the callback has to run before `report`
    // returns.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_DOUBLE_EQ(seen[0].pct, c.out) << c.in;
  }
}

TEST(JobProgress, EventJsonLeavesOutAMissingMessage) {
  // The JSON is compared as text, which also fixes the member order and the `.0` on a whole
  // percentage.
  EXPECT_EQ(progress_event_json({"j", "done", 100, std::nullopt}),
            R"({"jobId":"j","phase":"done","pct":100.0})");
  EXPECT_EQ(progress_event_json({"j", "x", 1.5, "m"}),
            R"({"jobId":"j","phase":"x","pct":1.5,"message":"m"})");
}

TEST(JobRegistry, IdentifierRules) {
  // 64 characters is the longest identifier accepted; 65 is refused below, as are an empty one, a
  // dot, a space and letters outside ASCII.
  EXPECT_TRUE(is_valid_job_id(std::string(64, 'a')));
  for (const std::string& bad : {std::string(), std::string(65, 'a'), std::string("a.b"),
                                 std::string("a b"), std::string("งาน")}) {
    const auto result = job_register(bad);
    ASSERT_FALSE(result) << bad;
    EXPECT_STREQ(result.error().code, "invalid_request");
    EXPECT_EQ(result.error().message, "รหัสงาน (jobId) ไม่ถูกต้อง");
  }
}

TEST(JobRegistry, DuplicateIsBusyAndFreedWhenTheGuardDrops) {
  {
    auto first = job_register("dup-job");
    ASSERT_TRUE(first);
    // The refused attempt must leave the first holder alone: its flag is still unset afterwards.
    const auto second = job_register("dup-job");
    ASSERT_FALSE(second);
    EXPECT_STREQ(second.error().code, "busy");
    EXPECT_EQ(second.error().message, "งาน dup-job กำลังทำงานอยู่แล้ว");
    EXPECT_FALSE(first->flag().is_set());
  }
  // The guard returned here is a temporary that dies at the end of the statement, so the next line
  // finds no such job to cancel.
  EXPECT_TRUE(job_register("dup-job"));
  EXPECT_FALSE(cancel_job("dup-job"));
}

TEST(JobRegistry, CancelWakesAWaiterAndFailsTheCheck) {
  auto guard = job_register("cancel-me");
  ASSERT_TRUE(guard);
  std::atomic<bool> woke{false};
  // The cancel may come before this thread starts to wait. Both orders must return true, because
  // the flag stays set once it is set.
  std::thread waiter([&] { woke = guard->flag().wait_for(std::chrono::minutes(1)); });
  EXPECT_TRUE(cancel_job("cancel-me"));
  waiter.join();
  EXPECT_TRUE(woke);
  const auto check = check_cancelled(guard->flag());
  ASSERT_FALSE(check);
  EXPECT_STREQ(check.error().code, "cancelled");
  EXPECT_EQ(check.error().message, "ยกเลิกงานแล้ว");
}

TEST(JobRegistry, ThreadedStressLeavesTheRegistryEmpty) {
  // Compared with the count at the start, not with zero, since the registry is not private to this
  // test.
  const std::size_t before = running_job_count();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 500; ++i) {
        // Eight threads compete for seven identifiers, so registrations can collide and some come
        // back busy.
        const std::string id = "stress-" + std::to_string(i % 7);
        auto guard = job_register(id);
        // Aims at a job another thread may hold: with t = 3 and i = 5 the thread asks for stress-5
        // and cancels stress-1. For t = 0 and t = 7 the target is the thread's own identifier.
        cancel_job("stress-" + std::to_string((i + t) % 7));
        if (guard) {
          (void)check_cancelled(guard->flag());
        }
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(running_job_count(), before);
}

TEST(JobRegistry, CancelJobsUnderAFolder) {
  auto inside = job_register("in-project", std::filesystem::path("/p/one/media"));
  // `/p/one-more` starts with the same characters as `/p/one` but is its sibling, so folders must
  // be matched by whole path components, not by text prefix.
  auto other = job_register("other-project", std::filesystem::path("/p/one-more"));
  ASSERT_TRUE(inside && other);
  EXPECT_EQ(cancel_jobs_under("/p/one"), 1u);
  EXPECT_TRUE(inside->flag().is_set());
  EXPECT_FALSE(other->flag().is_set());
}

// A page that opens the project later sees each of its jobs with the last progress the app's
// reporter sent, and a job that ended is gone from the list.
TEST(JobRegistry, RunningJobsUnderAFolderCarryTheirLastProgress) {
  auto render = job_register("render-r1", std::filesystem::path("/r/one"));
  auto transcribe = job_register("transcribe-t1", std::filesystem::path("/r/one/media"));
  auto elsewhere = job_register("render-r2", std::filesystem::path("/r/two"));
  ASSERT_TRUE(render && transcribe && elsewhere);
  // Even with a null first argument the reports are recorded in the registry, which is where the
  // list below reads them from.
  const auto progress = job_progress_for_app(nullptr, "render-r1");
  progress.report("compose", 41.26);
  progress.report("compose", 58);

  const auto found = running_jobs_under("/r/one");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].id, "render-r1");
  EXPECT_EQ(found[0].phase, "compose");
  EXPECT_DOUBLE_EQ(found[0].pct, 58);
  EXPECT_EQ(found[1].id, "transcribe-t1");
  // A job without a report is listed all the same, with no phase and a percentage of 0.
  EXPECT_EQ(found[1].phase, std::nullopt) << "no report yet";
  EXPECT_DOUBLE_EQ(found[1].pct, 0);

  { [[maybe_unused]] const auto ended = std::move(*render); }
  // The guard was moved into a local of the inner scope and died there, so the job has ended
  // although `render` itself is still in scope.
  const auto after = running_jobs_under("/r/one");
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].id, "transcribe-t1");
  // A report for a job that ended keeps nothing.
  progress.report("done", 100);
  EXPECT_EQ(running_jobs_under("/r/one").size(), 1u);
}

// The waiter is woken by each job that ends, never by a clock: were it not, this would wait out
// the hour.
TEST(JobRegistry, WaitForJobsUnderAFolderEndsWhenTheLastOneDrops) {
  auto other = job_register("elsewhere", std::filesystem::path("/q/two"));
  ASSERT_TRUE(other);
  EXPECT_EQ(wait_for_jobs_under("/q/one", std::chrono::hours(1)), 0u) << "none to wait for";

  std::vector<std::thread> jobs;
  for (const auto* id : {"first", "second"}) {
    // Registered here and not inside the thread, so both jobs are certain to be in the registry
    // before the first wait below.
    auto guard = job_register(id, std::filesystem::path("/q/one/render"));
    ASSERT_TRUE(guard);
    // `mutable` lets the body move the captured guard out; the job then ends at that inner scope
    // and not when the closure is destroyed.
    jobs.emplace_back([guard = std::move(*guard)]() mutable {
      while (!guard.flag().wait_for(std::chrono::minutes(1))) {
      }
      { [[maybe_unused]] const auto ended = std::move(guard); }
    });
  }
  // A zero timeout just reads the count. Neither job can end before it is cancelled, so the answer
  // is 2.
  EXPECT_EQ(wait_for_jobs_under("/q/one", std::chrono::milliseconds(0)), 2u);
  EXPECT_EQ(cancel_jobs_under("/q/one"), 2u);
  EXPECT_EQ(wait_for_jobs_under("/q/one", std::chrono::hours(1)), 0u);
  for (auto& job : jobs) {
    job.join();
  }
  EXPECT_FALSE(other->flag().is_set());
  EXPECT_EQ(wait_for_jobs_under("/q/two", std::chrono::milliseconds(0)), 1u);
}

TEST(Jobs, GeneratedIdentifiers) {
  // A given identifier is passed through unchecked, even one with a space that registration would
  // refuse. Only a missing or empty one is replaced.
  EXPECT_EQ(job_id_or_generate(std::string("x y"), "proxy"), "x y");
  for (const auto& given : {std::optional<std::string>(), std::optional<std::string>("")}) {
    const std::string generated = job_id_or_generate(given, "proxy");
    EXPECT_TRUE(generated.starts_with("proxy-")) << generated;
    EXPECT_GE(generated.size(), 6u + 19u) << generated;  // nanoseconds since 1970: 19 digits
    EXPECT_TRUE(is_valid_job_id(generated)) << generated;
  }
}

}  // namespace
}  // namespace zorvik::core
