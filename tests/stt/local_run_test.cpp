// The local run end to end with the fake engine script.
#include "stt/local_run.hpp"
#include "stt/stt_test_support.hpp"
#include "stt/transcribe_job.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace zorvik::stt {
namespace {

namespace fs = std::filesystem;
using testing::FakeEngine;
using testing::kHash;
using testing::ProgressLog;

// Calls transcribe_local with a plan built by hand, so the choice of engine and model plays no
// part except in the last test, which goes through transcribe_source. Several tests also use the
// progress log to act at a known moment of the run.
class LocalRunTest : public testing::SttTest {
 protected:
  // The model path is filled in whether or not the file exists, so a test that expects a
  // transcript calls install_model first. Without a fallback, a failing engine ends the run; a
  // test that wants a second attempt adds one to the returned plan.
  LocalPlan plan(const FakeEngine& engine, std::string source = "env") const {
    return LocalPlan{.location = {.path = engine.path(),
                                  .source = std::move(source),
                                  .backend = {},
                                  .fallback = {}},
                     .model_path = model_file_path(paths().stt_folder, testing::test_model_spec()),
                     .prompt = std::nullopt,
                     .model = testing::test_model_spec(),
                     .threads = 4,
                     .use_gpu = true,
                     .no_prompt_argument = true,
                     .stt_folder = paths().stt_folder};
  }

  // With force set, a stored transcript is not used as the answer. The default flag belongs to no
  // CancelSource, so such a run cannot be cancelled.
  core::Result<Transcript> run(const LocalPlan& local, bool force = false,
                               const core::CancelFlag& cancel = {}) {
    return transcribe_local(local, project(), kHash, std::nullopt, force,
                            core::JobContext{log_.reporter(), cancel});
  }

  ProgressLog log_;
};

TEST_F(LocalRunTest, TranscribesSavesAndAnswersTheNextCallFromTheCache) {
  install_model();
  import_source(3);
  const FakeEngine engine(root() / "engine");
  const auto transcript = run(plan(engine));
  ASSERT_TRUE(transcript) << transcript.error().message << transcript.error().detail.value_or("");
  std::vector<std::string> texts;
  for (const auto& word : transcript->words) {
    texts.push_back(word.text);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"สวัสดี", "ครับ", " ", "ผม"}));
  EXPECT_DOUBLE_EQ(transcript->words[1].end, 2.05);
  EXPECT_EQ(transcript->model, "whisper-test-model");
  EXPECT_EQ(transcript->language, "th");
  // What the caller gets and what is saved have to be equal, because the next call is answered
  // from the saved one.
  EXPECT_EQ(read_transcript(source_folder()), transcript.value());
  EXPECT_TRUE(fs::exists(source_folder() / "whisper_raw.json"));

  const auto runs = engine.runs();
  ASSERT_EQ(runs.size(), 1u);
  // The 4 is the plan's thread count, and -ojf asks whisper-cli for its full JSON output.
  EXPECT_NE(runs[0].find("-l th -t 4 -ojf"), std::string::npos) << runs[0];
  const auto stats = read_run_stats(paths().stt_folder);
  ASSERT_TRUE(stats);
  EXPECT_EQ(stats->model, "whisper-test-model");
  // The plan allows a GPU, yet the record says CPU: it tells what the run used, not what was
  // permitted.
  EXPECT_EQ(stats->backend, "CPU");
  EXPECT_EQ(stats->engine_source, "env");

  std::vector<double> transcribe_pcts;
  for (const auto& event : log_.events()) {
    if (event.phase == "transcribe") {
      transcribe_pcts.push_back(event.pct);
    }
  }
  // The whole list is compared, so a repeated, missing or reordered report fails as well.
  EXPECT_EQ(transcribe_pcts, (std::vector<double>{14, 50}));
  EXPECT_EQ(log_.events().back().phase, "done");

  // Again without force: the cache answers, no engine runs, last-run.json stays.
  fs::remove(paths().stt_folder / "last-run.json");
  const auto again = run(plan(engine));
  ASSERT_TRUE(again);
  EXPECT_EQ(engine.runs().size(), 1u);
  // The file was deleted before the second call, so finding it again would mean that the cached
  // answer had been recorded as a run.
  EXPECT_FALSE(fs::exists(paths().stt_folder / "last-run.json"));
  EXPECT_FALSE(log_.events().back().message);
}

TEST_F(LocalRunTest, AFailedGpuAttemptFallsBackButACorruptModelDoesNot) {
  install_model();
  import_source(3);
  const FakeEngine gpu(root() / "gpu");
  const FakeEngine cpu(root() / "cpu");
  gpu.behave("exit1");
  auto local = plan(gpu, "sidecar");
  // Together with the fallback set next, this makes the plan a GPU attempt that can be repeated on
  // another engine.
  local.location.backend = "cuda";
  local.location.fallback = std::make_shared<const WhisperLocation>(
      WhisperLocation{.path = cpu.path(), .source = "path", .backend = {}, .fallback = {}});
  ASSERT_TRUE(run(local, true));
  EXPECT_EQ(gpu.runs().size(), 1u);
  EXPECT_EQ(cpu.runs().size(), 1u);
  // The statistics name the engine that produced the transcript, not the one tried first.
  EXPECT_EQ(read_run_stats(paths().stt_folder)->engine_source, "path");

  // Another engine would load the same broken model, so the fallback is not tried: the count for
  // cpu stays at 1 from the run before.
  gpu.behave("badmagic");
  const auto corrupt = run(local, true);
  ASSERT_FALSE(corrupt);
  EXPECT_STREQ(corrupt.error().code, "model_corrupt");
  EXPECT_EQ(cpu.runs().size(), 1u);
  // The successful run above also wrote raw output, so after this failure neither the old nor a
  // new file may remain to be taken for a result.
  EXPECT_FALSE(fs::exists(source_folder() / "whisper_raw.json"));

  // Running out of memory is a reason to try the fallback, unlike a corrupt model. When that fails
  // too, the caller gets one error, whose detail includes the exit code 1 that cpu was told to
  // give.
  gpu.behave("oom");
  cpu.behave("exit1");
  const auto both = run(local, true);
  EXPECT_STREQ(both.error().code, "whisper_failed");
  EXPECT_NE(both.error().detail->find("exit Some(1)"), std::string::npos);
}

// The detail names the system's own reason the output could not be read, not a fixed one.
TEST_F(LocalRunTest, AnUnreadableOutputNamesTheSystemsError) {
  install_model();
  import_source(3);
  const FakeEngine engine(root() / "engine");
  // The engine leaves a folder at the output path, so reading it gives EISDIR; with "nooutput"
  // nothing is there and the reason becomes ENOENT.
  engine.behave("folderoutput");
  const auto unread = run(plan(engine), true);
  ASSERT_FALSE(unread);
  EXPECT_STREQ(unread.error().code, "whisper_failed");
  EXPECT_EQ(unread.error().message, "Whisper ไม่ได้ส่งผลถอดเสียงกลับมา");
  // The system's reason is the first line and more text follows it, so just the beginning is
  // compared.
  EXPECT_TRUE(unread.error().detail->starts_with(std::strerror(EISDIR) + std::string("\n")))
      << *unread.error().detail;
  engine.behave("nooutput");
  EXPECT_TRUE(run(plan(engine), true).error().detail->starts_with(std::strerror(ENOENT)));
}

TEST_F(LocalRunTest, CancelKillsTheEngineAndRemovesItsOutput) {
  install_model();
  import_source(3);
  const FakeEngine engine(root() / "engine");
  engine.behave("hang");
  core::CancelSource source;
  // Setting the flag from inside the callback ties the cancel to the transcribe phase instead of
  // to a delay. The engine hangs, so the run cannot finish by itself first.
  log_.on_event([&](const core::ProgressEvent& event) {
    if (event.phase == "transcribe") {
      source.set();
    }
  });
  const auto cancelled = run(plan(engine), true, source.flag());
  ASSERT_FALSE(cancelled);
  EXPECT_STREQ(cancelled.error().code, "cancelled");
  EXPECT_FALSE(fs::exists(source_folder() / "whisper_raw.json"));
  // A transcript saved by a cancelled run would be returned as a finished one by the next call
  // without force.
  EXPECT_FALSE(fs::exists(source_folder() / "transcript.json"));
}

// Hashing a model of a gigabyte or more takes a while on the first run: the user sees "prepare"
// first, and a cancel stops the hashing (nothing is recorded as checked, no engine starts).
TEST_F(LocalRunTest, TheModelIsCheckedAfterPrepareAndACancelStopsTheCheck) {
  install_model();
  import_source(3);
  const FakeEngine engine(root() / "engine");
  core::CancelSource source;
  // The flag is set while "prepare" is being reported, so the check of the model meets it already
  // set.
  log_.on_event([&](const core::ProgressEvent& event) {
    if (event.phase == "prepare") {
      source.set();
    }
  });
  const auto cancelled = run(plan(engine), true, source.flag());
  ASSERT_FALSE(cancelled);
  EXPECT_STREQ(cancelled.error().code, "cancelled");
  ASSERT_FALSE(log_.events().empty());
  EXPECT_EQ(log_.events().front().phase, "prepare");
  auto marker = model_file_path(paths().stt_folder, testing::test_model_spec());
  // Appending with += adds to the file name itself, so the marker lies beside the model; /= would
  // look for it inside a folder of that name.
  marker += ".sha256";
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_TRUE(engine.runs().empty());
  // Not cancelled, the same model is checked, recorded and used.
  log_.on_event(nullptr);
  ASSERT_TRUE(run(plan(engine), true));
  EXPECT_TRUE(fs::exists(marker));
}

TEST_F(LocalRunTest, AModelThatChangedSinceItsInstallDoesNotRun) {
  install_model();
  import_source(3);
  const FakeEngine engine(root() / "engine");
  // This run checks the model and records it as good, so the refusal below has to come from
  // noticing the change.
  ASSERT_TRUE(run(plan(engine), true));
  // Same size, other bytes: the size test still says installed, the digest does not.
  const auto file = model_file_path(paths().stt_folder, testing::test_model_spec());
  std::string bytes = testing::test_model_bytes();
  bytes[0] = 'X';
  std::ofstream(file, std::ios::binary) << bytes;
  // Five seconds ahead makes the file plainly newer than the recorded check, even where file times
  // are coarse.
  fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::seconds(5));
  const auto refused = run(plan(engine), true);
  ASSERT_FALSE(refused);
  EXPECT_STREQ(refused.error().code, "model_corrupt");
  // The count is still that of the first run: the digest is compared before an engine starts.
  EXPECT_EQ(engine.runs().size(), 1u);
}

TEST_F(LocalRunTest, RequestChecksComeBeforeAnyFileIsTouched) {
  const FakeEngine engine(root() / "engine");
  const core::JobContext job{log_.reporter(), core::CancelFlag()};
  // The text is hex apart from the case of its letters: the capitals are what gets it refused,
  // before the missing model is noticed.
  EXPECT_STREQ(transcribe_local(plan(engine), project(), "0123456789ABCDEF0123456789abcdef",
                                std::nullopt, false, job)
                   .error()
                   .code,
               "invalid_request");
  // The source is there now, so the missing model is the next thing to fail.
  import_source(1);
  EXPECT_STREQ(
      transcribe_local(plan(engine), project(), kHash, std::nullopt, false, job).error().code,
      "no_model");
  EXPECT_TRUE(engine.runs().empty());
}

TEST_F(LocalRunTest, TheJobChoosesTheLocalEngineAndItsErrors) {
  const core::JobContext job{log_.reporter(), core::CancelFlag()};
  TranscribeRequest request{.project_folder = project(), .hash = std::string(kHash)};
  request.paths = paths();
  request.engine = "gpu";
  EXPECT_STREQ(transcribe_source(request, job).error().code, "invalid_request");
  // Spaces and capitals around a known name are accepted: the request gets past the name check and
  // fails later, for want of an engine.
  request.engine = " Whisper ";
  EXPECT_STREQ(transcribe_source(request, job).error().code, "whisper_missing");
  // With no engine named, and neither a local engine nor a cloud key present, the error speaks of
  // speech-to-text as a whole instead of the missing whisper.
  request.engine.reset();
  EXPECT_STREQ(transcribe_source(request, job).error().code, "no_stt");

  const FakeEngine engine(root() / "engine");
  ::setenv("ZORVIK_WHISPER_DIR", (root() / "engine").c_str(), 1);
  // The override now leads to an engine, so the same request gets one step further and lacks just
  // the model.
  request.engine = "local";
  EXPECT_STREQ(transcribe_source(request, job).error().code, "no_model");
  install_model();
  import_source(3);
  const auto done = transcribe_source(request, job);
  ASSERT_TRUE(done) << done.error().message;
  EXPECT_EQ(done->words.size(), 4u);
}

}  // namespace
}  // namespace zorvik::stt
