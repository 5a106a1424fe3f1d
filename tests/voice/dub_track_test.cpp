// The dub track with the real ffmpeg: where the sound lands, batches of 40, what is left on
// disk after a success, a failure and a cancel, and the argument refusals.
#include "voice/dub_track.hpp"
#include "core/jobs.hpp"
#include "media/probe.hpp"
#include "voice/wav_audio.hpp"
#include "voice_fixture.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace zorvik::voice {
namespace {

namespace fs = std::filesystem;
using Dub = testing::VoiceTest;

// A job whose progress events are kept; `on_event` may set the cancel source.
struct TestJob {
  core::CancelSource cancel;
  std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
  std::shared_ptr<std::vector<core::ProgressEvent>> events =
      std::make_shared<std::vector<core::ProgressEvent>>();
  std::function<void(const core::ProgressEvent&, core::CancelSource&)> on_event;

  core::JobContext context() {
    auto sink = [this](const core::ProgressEvent& event) {
      std::lock_guard lock(*mutex);
      events->push_back(event);
      if (on_event) {
        on_event(event, cancel);
      }
    };
    return core::JobContext{core::job_progress_new("dub-test", sink), cancel.flag()};
  }
};

// The largest sample of each tenth of a second of a 48 kHz stereo 16-bit WAV.
std::vector<int> loudness_by_tenth(const std::string& bytes) {
  const auto wav = read_wav(bytes);
  EXPECT_TRUE(wav);
  std::vector<int> tenths;
  const std::size_t frame = 4;
  const std::size_t per_tenth = 4800 * frame;
  for (std::size_t at = 0; at < wav->data.size(); at += per_tenth) {
    int loudest = 0;
    for (std::size_t i = at; i + 1 < std::min(at + per_tenth, wav->data.size()); i += 2) {
      const auto sample =
          static_cast<std::int16_t>(static_cast<unsigned char>(wav->data[i]) |
                                    static_cast<unsigned char>(wav->data[i + 1]) << 8);
      loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    }
    tenths.push_back(loudest);
  }
  return tenths;
}

TEST_F(Dub, TwoPiecesLandWhereTheyAreAndNothingElseSounds) {
  const fs::path relative = "voice/a.wav";
  fs::create_directories(project() / "voice");
  media::testing::make_wav(project() / relative, 1.0, 48000, 1);
  const auto outside = media::testing::make_wav(dir() / "b.wav", 2.0, 44100, 2);
  const fs::path out = project() / "render" / "dub" / "voice.wav";
  TestJob job;
  const DubRequest request{.project = fs::canonical(project()),
                           .pieces = {DubPiece{relative.string(), 1.0, 1.0, std::nullopt},
                                      DubPiece{outside.string(), 3.0, 2.0, 0.5}},
                           .total_sec = 5.0,
                           .out_path = out.string()};
  const auto result = build_dub_track(request, job.context());
  ASSERT_TRUE(result) << result.error().message << " " << result.error().detail.value_or("");
  EXPECT_EQ(result->out_path, out.string());
  EXPECT_EQ(result->pieces, 2u);
  EXPECT_NEAR(result->duration, 5.0, 0.01);
  const auto info = media::probe_media(out, core::CancelSource().flag());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->audio_sample_rate, 48000u);
  EXPECT_EQ(info->audio_channels, 2u);
  EXPECT_EQ(info->audio_codec, "pcm_s16le");

  const auto tenths = loudness_by_tenth(read_file(out));
  ASSERT_EQ(tenths.size(), 50u);
  for (std::size_t i = 0; i < tenths.size(); ++i) {
    const double start = static_cast<double>(i) / 10;
    const bool sounds = (start >= 1.0 && start < 2.0) || (start >= 3.0 && start < 3.5);
    if (sounds) {
      EXPECT_GT(tenths[i], 1000) << "at " << start;
    } else {
      EXPECT_EQ(tenths[i], 0) << "at " << start;
    }
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(out.parent_path())) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"voice.wav"});
  std::lock_guard lock(*job.mutex);
  EXPECT_EQ(job.events->front().phase, "dub");
  EXPECT_EQ(job.events->front().message, "กำลังรวมเสียงพากย์ 2/2");
  EXPECT_EQ(job.events->back().phase, "done");
  EXPECT_EQ(job.events->back().pct, 100);
  EXPECT_EQ(job.events->back().message, "รวมเสียงพากย์เสร็จแล้ว");
}

TEST_F(Dub, FortyOnePiecesTakeTwoRunsAndLeaveNoBatchFiles) {
  const auto piece = media::testing::make_wav(dir() / "p.wav", 0.05, 48000, 1);
  std::vector<DubPiece> pieces;
  for (int i = 0; i < 41; ++i) {
    pieces.push_back(DubPiece{piece.string(), i * 0.1, 1.0, std::nullopt});
  }
  const fs::path out = project() / "voice.wav";
  TestJob job;
  const auto result =
      build_dub_track({fs::canonical(project()), pieces, 4.2, out.string()}, job.context());
  ASSERT_TRUE(result) << result.error().message << " " << result.error().detail.value_or("");
  EXPECT_NEAR(result->duration, 4.2, 0.01);
  const auto runs = fake().runs_of("ffmpeg");
  ASSERT_EQ(runs.size(), 2u);
  const auto& second = runs[1].args;
  const auto input = std::find(second.begin(), second.end(), "-i");
  ASSERT_NE(input, second.end());
  EXPECT_EQ(*(input + 1), "file:" + (fs::canonical(project()) / "voice.b0.wav").string());
  EXPECT_EQ(std::count(second.begin(), second.end(), "-i"), 2) << "the first output and piece 41";
  const auto graph = std::find(second.begin(), second.end(), "-filter_complex");
  ASSERT_NE(graph, second.end());
  EXPECT_TRUE((graph + 1)->starts_with("[0:a:0]aresample=48000")) << *(graph + 1);
  EXPECT_NE((graph + 1)->find(";[1:a:0]aresample"), std::string::npos);
  EXPECT_NE((graph + 1)->find("adelay=delays=4000:all=1[d0]"), std::string::npos);
  // The tenth from 4.0 s holds piece 41's sound, which came in the second run.
  EXPECT_GT(loudness_by_tenth(read_file(out)).at(40), 1000);
  for (const auto& entry : fs::directory_iterator(project())) {
    EXPECT_EQ(entry.path().filename().string().find(".b"), std::string::npos) << entry.path();
    EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
  }
}

TEST_F(Dub, ACancelDuringTheSecondRunKeepsTheOldTrack) {
  const auto piece = media::testing::make_wav(dir() / "p.wav", 0.05, 48000, 1);
  std::vector<DubPiece> pieces(41, DubPiece{piece.string(), 0.5, 1.0, std::nullopt});
  const fs::path out = project() / "voice.wav";
  std::ofstream(out) << "old track";
  const auto canonical = fs::canonical(project());
  // The second run (the one that reads the first run's output) hangs with a child of its own.
  media::testing::FakeBehaviour stuck;
  stuck.mode = media::testing::FakeBehaviour::Mode::hang_with_child;
  stuck.only_with_arg = "file:" + (canonical / "voice.b0.wav").string();
  fake().behave("ffmpeg", stuck);
  TestJob job;
  std::thread canceller([&] {
    if (fake().children_reach(1)) {
      job.cancel.set();
    }
  });
  const auto result = build_dub_track({canonical, pieces, 1.0, out.string()}, job.context());
  canceller.join();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, std::string("cancelled"));
  EXPECT_EQ(read_file(out), "old track");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(project())) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"voice.wav"}));
}

TEST_F(Dub, RefusalsComeBeforeAnyRun) {
  const auto piece = media::testing::make_wav(project() / "p.wav", 0.1, 48000, 1);
  const auto canonical = fs::canonical(project());
  const std::string out = (project() / "dub.wav").string();
  const DubPiece ok{piece.string(), 0, 1, std::nullopt};
  struct Case {
    std::vector<DubPiece> pieces;
    double total;
    std::string out;
    std::string message;
  };
  const auto with = [&](auto change) {
    DubPiece changed = ok;
    change(changed);
    return std::vector<DubPiece>{ok, changed};
  };
  const Case cases[] = {
      {{}, 1, out, "จำนวนบรรทัดเสียงพากย์ต้องอยู่ระหว่าง 1–2000"},
      {std::vector<DubPiece>(2001, ok), 1, out, "จำนวนบรรทัดเสียงพากย์ต้องอยู่ระหว่าง 1–2000"},
      {{ok}, 0, out, "ความยาวคลิปไม่ถูกต้อง"},
      {with([](DubPiece& p) { p.file = "  "; }), 1, out, "เสียงพากย์บรรทัดที่ 2 ไม่มีไฟล์"},
      {with([](DubPiece& p) { p.at = 1; }), 1, out, "เสียงพากย์บรรทัดที่ 2 มีเวลาเริ่มไม่ถูกต้อง"},
      {with([](DubPiece& p) { p.at = -0.1; }), 1, out, "เสียงพากย์บรรทัดที่ 2 มีเวลาเริ่มไม่ถูกต้อง"},
      {with([](DubPiece& p) { p.tempo = 2.01; }), 1, out,
       "เสียงพากย์บรรทัดที่ 2: ความเร็วต้องอยู่ระหว่าง 0.5–2 เท่า"},
      {with([](DubPiece& p) { p.tempo = 0.49; }), 1, out,
       "เสียงพากย์บรรทัดที่ 2: ความเร็วต้องอยู่ระหว่าง 0.5–2 เท่า"},
      {with([](DubPiece& p) { p.max_dur = 0; }), 1, out, "เสียงพากย์บรรทัดที่ 2 มีความยาวไม่ถูกต้อง"},
      {{ok}, 1, (dir() / "dub.wav").string(), "ไฟล์เสียงพากย์ต้องอยู่ในโฟลเดอร์โปรเจกต์"},
      {{ok}, 1, "dub.wav", "ไฟล์เสียงพากย์ต้องอยู่ในโฟลเดอร์โปรเจกต์"},
      {{ok}, 1, (project() / "dub.mp3").string(), "ไฟล์เสียงพากย์ต้องเป็น .wav"},
      {with([](DubPiece& p) { p.file = "voice/none.wav"; }), 1, out,
       "ไม่พบไฟล์เสียงพากย์บรรทัดที่ 2: " + (canonical / "voice/none.wav").string()},
  };
  for (const auto& c : cases) {
    TestJob job;
    const auto result = build_dub_track({canonical, c.pieces, c.total, c.out}, job.context());
    ASSERT_FALSE(result) << c.message;
    EXPECT_EQ(result.error().code, std::string("invalid_request"));
    EXPECT_EQ(result.error().message, c.message);
  }
  EXPECT_TRUE(fake().runs_of("ffmpeg").empty());
  EXPECT_FALSE(fs::exists(out));

  TestJob job;
  const auto capitals = build_dub_track(
      {canonical, {ok, ok}, 0.5, (project() / "sub" / "DUB.WAV").string()}, job.context());
  ASSERT_TRUE(capitals) << capitals.error().message;
  EXPECT_TRUE(fs::exists(project() / "sub" / "DUB.WAV"));
}

TEST_F(Dub, ALengthNoWavHeaderCanHoldIsRefusedBeforeAnyFile) {
  const auto piece = media::testing::make_wav(project() / "p.wav", 0.1, 48000, 1);
  const fs::path out = project() / "render" / "dub" / "voice.wav";
  const std::string too_long = "คลิปยาวเกินกว่าที่เสียงพากย์ทำได้ (ไม่เกิน 22369 วินาที)";
  // Were a length let through, the real ffmpeg would write it at hundreds of MB a second.
  fake().behave("ffmpeg", media::testing::FakeBehaviour::failing(1, "not to be run"));
  struct Case {
    double total;
    double at;
    std::string message;
  };
  const Case cases[] = {
      {1e9, 0, too_long},
      {1e308, 0, too_long},
      {22369.001, 0, too_long},  // just past 2^32 bytes less the header, at 192,000 bytes a second
      {10, 1e9, "เสียงพากย์บรรทัดที่ 1 มีเวลาเริ่มไม่ถูกต้อง"},
      {10, 22370, "เสียงพากย์บรรทัดที่ 1 มีเวลาเริ่มไม่ถูกต้อง"},
  };
  for (const auto& c : cases) {
    TestJob job;
    const auto result = build_dub_track({fs::canonical(project()),
                                         {DubPiece{piece.string(), c.at, 1, std::nullopt}},
                                         c.total,
                                         out.string()},
                                        job.context());
    ASSERT_FALSE(result) << c.total;
    EXPECT_EQ(result.error().code, std::string("invalid_request"));
    EXPECT_EQ(result.error().message, c.message);
  }
  EXPECT_TRUE(fake().runs_of("ffmpeg").empty());
  EXPECT_FALSE(fs::exists(project() / "render")) << "not even the output's folder is made";
}

TEST(DubGraph, ChainsFollowTheirPieces) {
  const std::vector<DubPiece> plain = {{"a", 0, 1, std::nullopt}};
  EXPECT_EQ(dub_batch_graph(plain, false, 2),
            "anullsrc=r=48000:cl=stereo,atrim=duration=2.000[bed];"
            "[0:a:0]aresample=48000,aformat=sample_fmts=fltp:channel_layouts=stereo,"
            "asetpts=PTS-STARTPTS,adelay=delays=0:all=1[d0];"
            "[bed][d0]amix=inputs=2:duration=first:normalize=0:dropout_transition=0,"
            "atrim=duration=2.000[dubout]");
  const std::vector<DubPiece> shaped = {{"a", 1.2345, 1.0005, 0.05}, {"b", 0.0004, 0.5, 3}};
  const std::string graph = dub_batch_graph(shaped, true, 10);
  EXPECT_TRUE(
      graph.starts_with("[0:a:0]aresample=48000,aformat=sample_fmts=fltp:channel_layouts="
                        "stereo,apad,atrim=duration=10.000,asetpts=PTS-STARTPTS[bed];"));
  EXPECT_NE(graph.find("[1:a:0]aresample=48000,aformat=sample_fmts=fltp:channel_layouts=stereo,"
                       "atrim=duration=0.050,afade=t=out:st=0.025:d=0.025,asetpts=PTS-STARTPTS,"
                       "adelay=delays=1235:all=1[d0]"),
            std::string::npos)
      << graph;
  EXPECT_NE(graph.find("[2:a:0]aresample=48000,aformat=sample_fmts=fltp:channel_layouts=stereo,"
                       "atempo=0.5,atrim=duration=3.000,afade=t=out:st=2.960:d=0.040,"
                       "asetpts=PTS-STARTPTS,adelay=delays=0:all=1[d1]"),
            std::string::npos)
      << graph;
  EXPECT_TRUE(
      graph.ends_with("[bed][d0][d1]amix=inputs=3:duration=first:normalize=0:"
                      "dropout_transition=0,atrim=duration=10.000[dubout]"));

  // A limit past the track's end is the time left, faded out before the end.
  const std::vector<DubPiece> endless = {{"c", 9, 1, 1e308}};
  EXPECT_NE(dub_batch_graph(endless, false, 10)
                .find(",atrim=duration=1.000,afade=t=out:st=0.960:d=0.040,"),
            std::string::npos);
}

TEST_F(Dub, ALimitPastTheEndSoundsUntilTheEnd) {
  const auto line = media::testing::make_wav(dir() / "line.wav", 1.0, 48000, 1);
  const fs::path out = project() / "render" / "dub" / "long.wav";
  TestJob job;
  const DubRequest request{.project = fs::canonical(project()),
                           .pieces = {DubPiece{line.string(), 1.5, 1.0, 1e308}},
                           .total_sec = 2.0,
                           .out_path = out.string()};
  const auto result = build_dub_track(request, job.context());
  ASSERT_TRUE(result) << result.error().message << " " << result.error().detail.value_or("");
  EXPECT_NEAR(result->duration, 2.0, 0.01);
  const auto tenths = loudness_by_tenth(read_file(out));
  ASSERT_EQ(tenths.size(), 20u);
  EXPECT_EQ(tenths[14], 0);
  EXPECT_GT(tenths[16], 1000);
}

}  // namespace
}  // namespace zorvik::voice
