/*
 * Checks how ffmpeg child processes are started, watched and ended, and how their output becomes a
 * result or an error. The first tests call the text helpers directly: the progress parser, the
 * stall limit reader and the stderr tail. The rest launch a program through run_ffmpeg or
 * testing::run_with_progress, then compare the returned value with what fake() recorded about the
 * child: its arguments, pid and nice value. A behaviour given to fake() must be set before the
 * launch it is meant to shape. Stops by cancel, watch error and stall also check that the child is
 * gone.
 */
#include "media/ffmpeg_runner.hpp"

#include "core/cancel.hpp"
#include "media/media_fixtures.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::media {
namespace {

using testing::FakeBehaviour;
using testing::MediaTest;
using testing::ScopedEnv;

// Runs all lines through one ProgressState, because a block's time and the "progress=" line that
// closes it arrive separately. A line that yields nothing adds no entry, so the result holds the
// yielded times in order.
std::vector<double> feed(const std::vector<std::string>& lines) {
  ProgressState state;
  std::vector<double> yielded;
  for (const auto& line : lines) {
    if (const auto seconds = parse_progress_line(state, line)) {
      yielded.push_back(*seconds);
    }
  }
  return yielded;
}

// A time is held until "progress=" closes its block. out_time_us=62500000 gives 62.5 and beats
// out_time whichever comes first; alone, out_time=00:01:02.5 gives 60 + 2.5. out_time_ms also
// counts microseconds, so 1500000 is 1.5. N/A, negative and malformed times yield nothing. A
// closed block clears its time, so a following block with only speed=1x does not repeat 1.0, while
// a zero that is sent twice is yielded twice.
TEST(ParseProgressLine, YieldsTheOutputTimeOfEachBlock) {
  const struct {
    std::vector<std::string> lines;
    std::vector<double> yielded;
  } cases[] = {
      {{"frame=10", "out_time_us=62500000", "out_time=00:00:01.000000", "progress=continue"},
       {62.5}},
      {{"out_time=00:00:01.000000", "out_time_us=62500000", "progress=continue"}, {62.5}},
      {{"out_time=00:01:02.500000", "progress=end"}, {62.5}},
      {{"out_time_ms=1500000", "progress=continue"}, {1.5}},
      {{"  out_time_us = 2000000 \r", " progress = continue "}, {2.0}},
      {{"out_time_us=N/A", "out_time_ms=N/A", "out_time=N/A", "progress=continue"}, {}},
      {{"out_time=-00:00:00.023021", "progress=continue"}, {}},
      {{"out_time_us=-5", "progress=continue"}, {}},
      {{"out_time=01:02", "progress=continue", "out_time=a:b:c", "progress=continue"}, {}},
      {{"out_time_us=1000000", "progress=continue", "speed=1x", "progress=continue"}, {1.0}},
      {{"out_time_us=1000000", "no equals sign", "progress=end"}, {1.0}},
      {{"out_time_us=0", "progress=continue", "out_time_us=0", "progress=continue"}, {0.0, 0.0}},
  };
  for (const auto& item : cases) {
    EXPECT_EQ(feed(item.lines), item.yielded) << ::testing::PrintToString(item.lines);
  }
}

// Numbers are clamped to 10 through 3600, so "5" becomes 10 and "99999" becomes 3600. Text that is
// not a plain number falls back to 120 instead: a unit, a leading space, a minus sign, a lone "+".
// 18446744073709551616 is one more than 64 bits can hold, and it too gives 120 rather than the
// upper clamp.
TEST(StallSecs, ReadsAPlainUnsignedNumberClampedToTenThroughAnHour) {
  const struct {
    std::optional<std::string> text;
    std::uint64_t secs;
  } cases[] = {
      {std::nullopt, 120}, {"5", 10},
      {"0", 10},           {"10", 10},
      {"+300", 300},       {"3600", 3600},
      {"99999", 3600},     {"300s", 120},
      {"-1", 120},         {" 300", 120},
      {"", 120},           {"+", 120},
      {"-", 120},          {"18446744073709551616", 120},
  };
  for (const auto& item : cases) {
    EXPECT_EQ(parse_stall_secs(item.text), item.secs) << item.text.value_or("(unset)");
  }
  {
    ScopedEnv current("ZORVIK_FFMPEG_STALL_SECS", "+300");
    EXPECT_EQ(ffmpeg_stall_secs(), 300u);
  }
  // Unset explicitly, so that a value in the surrounding environment cannot answer in place of the
  // second name, which must supply the 45.
  ScopedEnv unset("ZORVIK_FFMPEG_STALL_SECS", std::nullopt);
  ScopedEnv former("ROROV_PELLACOR_FFMPEG_STALL_SECS", "45");
  EXPECT_EQ(ffmpeg_stall_secs(), 45u);
}

TEST(StderrTail, KeepsExactlyTheLastBytes) {
  StderrTail tail(65'536);
  std::string all;
  // Stops after nine chunks, since eight make 65,536 bytes, still under 71,680, and nine make
  // 73,728. The tail must therefore drop exactly the first chunk, the one of "a". A different
  // letter per chunk makes a keep that is off by a byte show up.
  for (int i = 0; all.size() < 70 * 1024; ++i) {
    const std::string chunk(8192, static_cast<char>('a' + i % 26));
    tail.append(chunk);
    all += chunk;
  }
  EXPECT_EQ(tail.text(), all.substr(all.size() - 65'536));

  // Seven bytes go in and the last four stay: the final byte of the character, then "abc". That
  // stray byte is replaced when the text is read, so the result is six bytes long, more than the
  // keep size.
  StderrTail cut(4);
  cut.append("x\xE0\xB8\x81");  // "x" and a three-byte character, cut through by the keep
  cut.append("abc");
  // One U+FFFD for the broken start.
  EXPECT_EQ(cut.text(), std::string("\xEF\xBF\xBD") + "abc");
}

// The "-t" stands after the input, so it limits the output's length. The output path has to stay
// last, where ffmpeg takes it as the file to write.
std::vector<std::string> encode_args(const std::filesystem::path& out, const std::string& seconds,
                                     const std::string& input = "testsrc2=size=160x90:rate=25") {
  auto args = ffmpeg_base_args();
  args.insert(args.end(), {"-f", "lavfi", "-i", input, "-t", seconds, "-c:v", "libx264", "-preset",
                           "ultrafast", out.string()});
  return args;
}

// Adds nothing to MediaTest; it gives these tests their own suite name.
class FfmpegRunnerTest : public MediaTest {};

TEST_F(FfmpegRunnerTest, ProgressRunHandsOverSecondsDoneAndPutsProgressArgumentsFirst) {
  std::vector<double> seconds;
  const core::CancelFlag cancel;
  const auto tail = testing::run_with_progress(encode_args(dir() / "out.mp4", "2"), "encode",
                                               cancel, RunPriority::normal, kStderrKeepBytes,
                                               [&](double value) { seconds.push_back(value); });
  ASSERT_TRUE(tail) << tail.error().message;
  ASSERT_FALSE(seconds.empty());
  // Equal neighbours pass, so a repeated time is allowed but a step backwards is not.
  EXPECT_TRUE(std::is_sorted(seconds.begin(), seconds.end()));
  EXPECT_NEAR(seconds.back(), 2.0, 0.1);
  EXPECT_TRUE(std::filesystem::exists(dir() / "out.mp4"));

  const auto runs = fake().runs_of("ffmpeg");
  ASSERT_EQ(runs.size(), 1u);
  // The three progress arguments must come ahead of the five general flags, although the caller's
  // list starts with ffmpeg_base_args().
  const std::vector<std::string> leading(runs[0].args.begin(), runs[0].args.begin() + 8);
  EXPECT_EQ(leading, (std::vector<std::string>{"-progress", "pipe:1", "-nostats", "-hide_banner",
                                               "-nostdin", "-y", "-loglevel", "error"}));
}

TEST_F(FfmpegRunnerTest, ANonZeroExitIsWordedFromTheStderrTail) {
  const core::CancelFlag cancel;
  auto args = ffmpeg_base_args();
  // The "file:" prefix makes ffmpeg take the path as a file name. The file is never created, so
  // ffmpeg starts, fails to open it and exits with an error.
  args.insert(args.end(), {"-i", "file:" + (dir() / "absent.mp4").string(), "-f", "null", "-"});
  const auto result = testing::run_with_progress(args, "ตัดคลิป", cancel, RunPriority::normal,
                                                 kStderrKeepBytes, nullptr);
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error().code, "ffmpeg_failed");
  // The reason is drawn from ffmpeg's stderr, the message carries the step's label in brackets,
  // and the detail keeps ffmpeg's own words.
  EXPECT_STREQ(result.error().reason, "file_missing");
  EXPECT_EQ(result.error().message, "หาไฟล์ไม่พบ ไฟล์อาจถูกย้าย ลบ หรืออยู่ในไดรฟ์ที่ถอดออกไปแล้ว (ตัดคลิป)");
  EXPECT_NE(result.error().detail.value_or("").find("No such file or directory"),
            std::string::npos);
}

TEST_F(FfmpegRunnerTest, ExitZeroWithWarningsSucceedsAndReturnsThem) {
  // Empty standard output leaves the stderr text as the sole content, which must come back
  // unchanged as the success value.
  auto behaviour = FakeBehaviour::printing("");
  behaviour.stderr_text = "[mp4] Non-monotonous DTS; changing timestamp\n";
  fake().behave("ffmpeg", behaviour);
  const core::CancelFlag cancel;
  const auto tail = testing::run_with_progress({"-version"}, "encode", cancel, RunPriority::normal,
                                               kStderrKeepBytes, nullptr);
  ASSERT_TRUE(tail) << tail.error().message;
  EXPECT_EQ(*tail, "[mp4] Non-monotonous DTS; changing timestamp\n");
}

// A plain run of `program` keeping up to `limit` bytes of its standard output.
core::Result<RunOutput> run_capturing(const std::filesystem::path& program,
                                      std::vector<std::string> args, std::string step,
                                      std::size_t limit, const core::CancelFlag& cancel) {
  FfmpegRun run;
  run.program = program;
  run.args = std::move(args);
  run.step = std::move(step);
  run.cancel = cancel;
  run.stdout_limit = limit;
  return run_ffmpeg(run);
}

TEST_F(FfmpegRunnerTest, CapturesStandardOutputUpToItsLimitAndSaysWhenItWasCut) {
  const core::CancelFlag cancel;
  // This complete listing is the reference for the cut run below, so its limit must exceed the
  // listing's length.
  const auto whole = run_capturing(fake().program("ffmpeg"), {"-hide_banner", "-filters"},
                                   "filters", 1'048'576, cancel);
  ASSERT_TRUE(whole) << whole.error().message;
  EXPECT_FALSE(whole->stdout_truncated);
  EXPECT_NE(whole->stdout_bytes.find("zscale"), std::string::npos);

  // Passing the limit is no failure: the run still succeeds, sets the flag and returns the first
  // 1000 bytes.
  const auto cut = run_capturing(fake().program("ffmpeg"), {"-hide_banner", "-filters"}, "filters",
                                 1000, cancel);
  ASSERT_TRUE(cut) << cut.error().message;
  EXPECT_TRUE(cut->stdout_truncated);
  EXPECT_EQ(cut->stdout_bytes, whole->stdout_bytes.substr(0, 1000));
}

TEST_F(FfmpegRunnerTest, AProgramThatCannotStartIsMissingByItsFullPath) {
  const core::CancelFlag cancel;
  // Nothing creates this path, so the launch itself fails. That gives ffmpeg_missing, unlike an
  // absent input file, where ffmpeg runs and the code is ffmpeg_failed.
  const auto absent = dir() / "bin" / "ffprobe";
  const auto result = run_capturing(absent, {"-version"}, "ffprobe", 1024, cancel);
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error().code, "ffmpeg_missing");
  EXPECT_EQ(result.error().message, "ไม่พบโปรแกรม " + absent.string() +
                                        " ในเครื่อง ติดตั้งแอปใหม่อีกครั้ง หรือติดตั้ง ffmpeg แล้วเปิดแอปใหม่");
  EXPECT_EQ(result.error().detail, "No such file or directory");
}

TEST_F(FfmpegRunnerTest, ACancelFlagSetBeforehandStartsNothing) {
  core::CancelSource source;
  source.set();
  const auto result =
      run_capturing(fake().program("ffmpeg"), {"-version"}, "version", 1024, source.flag());
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error().code, "cancelled");
  EXPECT_EQ(result.error().message, "ยกเลิกงานแล้ว");
  EXPECT_FALSE(result.error().detail);
  // No recorded run means the flag is looked at before a process is started, not just while one is
  // running.
  EXPECT_TRUE(fake().runs().empty());
}

TEST_F(FfmpegRunnerTest, CancelDuringALongEncodeEndsItAndLeavesNoProcess) {
  core::CancelSource source;
  std::atomic<int> blocks = 0;
  // Ten minutes of output; the cancel comes with the first progress block, while ffmpeg runs.
  const auto result =
      testing::run_with_progress(encode_args(dir() / "long.mp4", "600"), "encode", source.flag(),
                                 RunPriority::normal, kStderrKeepBytes, [&](double) {
                                   ++blocks;
                                   source.set();
                                 });
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error().code, "cancelled");
  // At least one, not exactly one, because blocks already written may still be delivered after the
  // cancel.
  EXPECT_GE(blocks.load(), 1);
  const auto runs = fake().runs_of("ffmpeg");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_FALSE(testing::process_exists(runs[0].pid));
  // The child's pid is used as its group id, so this also covers processes it started, which the
  // check on the pid alone would miss.
  EXPECT_TRUE(testing::process_group_ends(runs[0].pid));
}

TEST_F(FfmpegRunnerTest, CancelKillsEverythingTheChildStarted) {
  auto behaviour = FakeBehaviour::hanging();
  behaviour.mode = FakeBehaviour::Mode::hang_with_child;
  fake().behave("ffmpeg", behaviour);
  core::CancelSource source;
  FfmpegRun run;
  run.program = fake().program("ffmpeg");
  run.step = "encode";
  run.cancel = source.flag();
  run.progress = true;
  // Cancels once the stand-in has started its own child.
  run.watch = [&]() -> std::optional<core::AppError> {
    // Cancelling earlier could end the run before there is a grandchild, and the group check would
    // then prove nothing. The watch itself returns no error, so the result must be "cancelled" and
    // come from the flag.
    if (!fake().child_pids().empty()) {
      source.set();
    }
    return std::nullopt;
  };
  run.watch_interval = std::chrono::milliseconds(20);
  const auto result = run_ffmpeg(run);
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error().code, "cancelled");
  ASSERT_EQ(fake().child_pids().size(), 1u);
  EXPECT_FALSE(testing::process_exists(fake().runs()[0].pid));
  EXPECT_TRUE(testing::process_group_ends(fake().runs()[0].pid));
}

TEST_F(FfmpegRunnerTest, AWatchErrorStopsTheRunWithThatError) {
  fake().behave("ffmpeg", FakeBehaviour::hanging());
  FfmpegRun run;
  run.step = "proxy";
  run.args = {"-version"};
  // The watch fires only once the child has recorded itself, so there is a process to check on.
  run.watch = [this]() -> std::optional<core::AppError> {
    if (fake().runs().empty()) {
      return std::nullopt;
    }
    // The error must reach the caller with its code and message unchanged, not reworded as a
    // cancel or an ffmpeg failure.
    return core::app_error_new("timeout", "นานเกิน");
  };
  const auto result = run_ffmpeg(run);
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error().code, "timeout");
  EXPECT_EQ(result.error().message, "นานเกิน");
  const auto runs = fake().runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_FALSE(testing::process_exists(runs[0].pid));
}

TEST_F(FfmpegRunnerTest, BackgroundPassesRunAtLowerPriority) {
  fake().behave("ffmpeg", FakeBehaviour::printing(""));
  const core::CancelFlag cancel;
  for (const auto priority : {RunPriority::normal, RunPriority::background}) {
    ASSERT_TRUE(
        testing::run_with_progress({}, "encode", cancel, priority, kStderrKeepBytes, nullptr));
  }
  const auto runs = fake().runs();
  ASSERT_EQ(runs.size(), 2u);
  // Compared with the normal run because the tests may themselves be running at a raised nice
  // value. From 0 the background run gets 10; from 12 it gets 19, the highest nice value, not 22.
  EXPECT_EQ(runs[1].nice, std::min(runs[0].nice + 10, 19));
}

// Each stall case waits out the shortest limit (10 s) once.
TEST_F(FfmpegRunnerTest, AnInputThatNeverDeliversStallsAfterTheLimit) {
  ScopedEnv limit("ZORVIK_FFMPEG_STALL_SECS", "10");
  const testing::StalledFifo fifo(dir() / "network.pipe");
  auto args = ffmpeg_base_args();
  args.insert(args.end(), {"-f", "s16le", "-ar", "48000", "-ac", "1", "-i",
                           "file:" + fifo.path().string(), "-f", "null", "-"});
  const core::CancelFlag cancel;
  const auto result = testing::run_with_progress(args, "หาช่วงเงียบ", cancel, RunPriority::normal,
                                                 kStderrKeepBytes, nullptr);
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error().code, "ffmpeg_failed");
  EXPECT_STREQ(result.error().reason, "stalled");
  EXPECT_EQ(result.error().message,
            "ffmpeg ค้างไม่ทำงานต่อเกิน 10 วินาที (หาช่วงเงียบ) หยุดงานแล้ว ลองตัดต่อใหม่อีกครั้ง");
  EXPECT_FALSE(testing::process_exists(fake().runs()[0].pid));
}

TEST_F(FfmpegRunnerTest, ProgressBlocksThatDoNotMoveStillStall) {
  ScopedEnv limit("ZORVIK_FFMPEG_STALL_SECS", "10");
  auto behaviour = FakeBehaviour::hanging();
  behaviour.mode = FakeBehaviour::Mode::stuck_progress;
  fake().behave("ffmpeg", behaviour);
  std::atomic<int> calls = 0;
  const core::CancelFlag cancel;
  const auto result = testing::run_with_progress({}, "seek", cancel, RunPriority::normal,
                                                 kStderrKeepBytes, [&](double seconds) {
                                                   // Blocks keep arriving but the time stays at 0.0, so
                                                   // the stall limit must follow movement of the time,
                                                   // not mere output.
                                                   EXPECT_EQ(seconds, 0.0);
                                                   ++calls;
                                                 });
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error().reason, "stalled");
  // Every block reached the caller although none counted as movement.
  EXPECT_GT(calls.load(), 1);
}

// Without progress a stall is a child that prints nothing and uses no processor time: a real
// ffmpeg blocked on a pipe that never delivers is ended by the limit (here a short one).
TEST_F(FfmpegRunnerTest, ARunWithoutProgressThatWaitsOnItsInputStalls) {
  const testing::StalledFifo fifo(dir() / "frame.pipe");
  FfmpegRun run;
  run.args = ffmpeg_base_args();
  run.args.insert(run.args.end(), {"-f", "s16le", "-ar", "48000", "-ac", "1", "-i",
                                   "file:" + fifo.path().string(), "-f", "null", "-"});
  run.step = "ดูสีของภาพ";
  run.stdout_limit = 1024;
  // Set on the run itself, the limit may lie below the ten seconds that the environment variable
  // cannot go under.
  run.stall_limit = std::chrono::milliseconds(300);
  const auto result = run_ffmpeg(run);
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error().code, "ffmpeg_failed");
  EXPECT_STREQ(result.error().reason, "stalled");
  // The 300 ms limit is worded as 1 second, so a limit under a second is not reported as 0.
  EXPECT_EQ(result.error().message,
            "ffmpeg ค้างไม่ทำงานต่อเกิน 1 วินาที (ดูสีของภาพ) หยุดงานแล้ว ลองตัดต่อใหม่อีกครั้ง");
  EXPECT_FALSE(testing::process_exists(fake().runs()[0].pid));
}

// A pass that writes a file and prints nothing is working, not stalled, while it uses the
// processor: an encode that outlasts the limit still finishes.
TEST_F(FfmpegRunnerTest, ARunWithoutProgressThatWorksSilentlyIsNotStalled) {
  FfmpegRun run;
  run.args = ffmpeg_base_args();
  // One thread and the medium preset stretch the 500 frames (20 s at 25 per second). The encode
  // has to take longer than the one-second limit, or passing would say nothing about stalls.
  run.args.insert(run.args.end(), {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25", "-t", "20",
                                   "-c:v", "libx264", "-preset", "medium", "-threads", "1",
                                   (dir() / "silent.mp4").string()});
  run.step = "encode";
  run.stall_limit = std::chrono::milliseconds(1000);
  const auto result = run_ffmpeg(run);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_TRUE(std::filesystem::exists(dir() / "silent.mp4"));
}

// The detail of a real failure carries ffmpeg's own words but not the child's heap addresses.
TEST_F(FfmpegRunnerTest, AFailureDetailHoldsNoMemoryAddresses) {
  auto args = ffmpeg_base_args();
  // The negative duration makes the atrim filter fail. ffmpeg's log lines name their source as
  // "[name @ 0x...]", so the filter's name must survive in the detail while the address goes.
  args.insert(args.end(), {"-f", "lavfi", "-i", "anullsrc=r=48000:cl=stereo", "-af",
                           "atrim=duration=-1", "-t", "1", "-f", "null", "-"});
  const core::CancelFlag cancel;
  const auto result = testing::run_with_progress(args, "รวมเสียงพากย์", cancel, RunPriority::normal,
                                                 kStderrKeepBytes, nullptr);
  ASSERT_FALSE(result);
  ASSERT_TRUE(result.error().detail);
  EXPECT_NE(result.error().detail->find("atrim"), std::string::npos) << *result.error().detail;
  EXPECT_EQ(result.error().detail->find(" @ 0x"), std::string::npos) << *result.error().detail;
}

}  // namespace
}  // namespace zorvik::media
