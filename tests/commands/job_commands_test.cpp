/*
 * Tests media_cancel as register_job_commands installs it, going through dispatch_command rather
 * than calling the handler directly. The handler is given no job: it and core::job_register meet
 * only through the id text.
 */
#include "commands/job_commands.hpp"

#include "commands/dispatch.hpp"
#include "commands/fake_transport.hpp"
#include "core/jobs.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zorvik::commands {
namespace {

using nlohmann::json;

// The registry is new for each call, but running jobs are kept outside it, so a job registered by
// the test is still found.
testing::Answer cancel(Payload payload) {
  CommandRegistry registry;
  register_job_commands(registry);
  testing::Recorder recorder;
  EXPECT_TRUE(
      dispatch_command(registry, testing::make_call("media_cancel", std::move(payload), recorder)));
  // A quick command: answered before dispatch returned.
  EXPECT_TRUE(recorder.answered_now());
  return recorder.wait();
}

TEST(MediaCancel, SetsTheFlagOfARunningJob) {
  auto job = core::job_register("cancel-me");
  ASSERT_TRUE(job);
  const auto answer = cancel(json{{"jobId", "cancel-me"}});
  EXPECT_EQ(answer.outcome, ReplyOutcome::resolved);
  EXPECT_EQ(answer.json, "true");
  // Reads the flag through the test's own job, so the `true` in the reply is checked against its
  // effect.
  EXPECT_TRUE(job->flag().is_set());
}

// An empty or malformed id is an ordinary miss, not an error.
TEST(MediaCancel, AnswersFalseForAnIdThatIsNotRunning) {
  for (const std::string id : {"never-started", "", "not a valid id"}) {
    const auto answer = cancel(json{{"jobId", id}});
    EXPECT_EQ(answer.outcome, ReplyOutcome::resolved) << id;
    EXPECT_EQ(answer.json, "false") << id;
  }
}

TEST(MediaCancel, RejectsAMissingOrMistypedId) {
  EXPECT_EQ(cancel(json::object()).json,
            json("invalid args `jobId` for command `media_cancel`: command media_cancel missing "
                 "required key jobId")
                .dump());
  EXPECT_EQ(cancel(json{{"jobId", 7}}).json,
            json("invalid args `jobId` for command `media_cancel`: invalid type: integer `7`, "
                 "expected a string")
                .dump());
}

}  // namespace
}  // namespace zorvik::commands
