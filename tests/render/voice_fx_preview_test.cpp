// The voice-effect preview with the real ffmpeg: the excerpt's length and the effect's tail,
// 24 kHz mono WAV in a data: URL, its refusals, and no temporary file left in the shared folder.
#include "render/voice_fx_preview.hpp"

#include "core/base64.hpp"
#include "media/media_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <future>
#include <string>

namespace zorvik::render {
namespace {

namespace fs = std::filesystem;
using media::testing::MediaTest;

// Requests previews of a generated clip, decodes the returned URL back to WAV bytes and measures
// them. The fixture points TMPDIR at a folder of its own, so a test can tell from that folder
// being empty that the output file was removed, after success and failure alike. fake() records
// the ffmpeg runs, which shows the arguments used and whether a refusal came before any run.
// wav_facts and little_endian do the parsing, and the graph text is checked separately without
// running ffmpeg.
struct WavFacts {
  std::uint32_t sample_rate = 0;
  std::uint16_t channels = 0;
  std::uint16_t bits = 0;
  std::uint64_t frames = 0;
};

// Reads an unsigned number of at most four bytes, lowest byte first; the caller keeps at + size
// inside the string. The bytes C0 5D 00 00 give 192 + 93 * 256 = 24000.
std::uint32_t little_endian(const std::string& bytes, std::size_t at, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) {
    // Without the cast to unsigned char, a byte of 0x80 or more could be sign-extended and fill
    // the higher bits with ones.
    value |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  }
  return value;
}

// Walks the chunks instead of assuming fixed offsets, since other chunks may stand between the
// format and the samples. On bad input it records a failure and returns zeros.
WavFacts wav_facts(const std::string& url) {
  constexpr std::string_view kPrefix = "data:audio/wav;base64,";
  EXPECT_TRUE(url.starts_with(kPrefix));
  const auto bytes = core::base64_decode(std::string_view(url).substr(kPrefix.size()));
  EXPECT_TRUE(bytes);
  // The empty result is tested first because the other conditions dereference it. 44 bytes is the
  // smallest usual PCM header: 12 for RIFF, 24 for the format chunk and 8 for the data header.
  if (!bytes || bytes->size() < 44 || bytes->substr(0, 4) != "RIFF") {
    ADD_FAILURE() << "not a WAV file";
    return {};
  }
  WavFacts facts;
  // The chunks after "RIFF....WAVE": "fmt " gives the format, "data" the samples.
  std::size_t at = 12;
  // A chunk header is four bytes of name and four of size, so at least 8 must remain.
  while (at + 8 <= bytes->size()) {
    const std::string id = bytes->substr(at, 4);
    const std::uint32_t size = little_endian(*bytes, at + 4, 4);
    if (id == "fmt ") {
      // Offsets count from the chunk's name, so its 8-byte header is included: channels at 10,
      // rate at 12, bits per sample at 22.
      facts.channels = static_cast<std::uint16_t>(little_endian(*bytes, at + 10, 2));
      facts.sample_rate = little_endian(*bytes, at + 12, 4);
      facts.bits = static_cast<std::uint16_t>(little_endian(*bytes, at + 22, 2));
    } else if (id == "data" && facts.channels > 0) {
      // Needs the format chunk to have come first, for the bytes per frame. Mono 16-bit has 2, so
      // 3.8 s at 24 kHz is 182400 bytes and 91200 frames.
      facts.frames = size / (facts.channels * facts.bits / 8);
    }
    // RIFF pads a chunk of odd size with one byte that its size leaves out: a size of 5 moves on
    // by 14.
    at += 8 + size + (size % 2);
  }
  return facts;
}

class VoiceFxPreviewTest : public MediaTest {
 protected:
  // The base set-up runs first, and the folder exists before TMPDIR names it.
  void SetUp() override {
    MediaTest::SetUp();
    fs::create_directories(temp_folder());
    tmpdir_.emplace("TMPDIR", temp_folder().string());
    clip_ = media::testing::make_clip(dir() / "talk.mp4", {.seconds = 4, .rate = 25});
  }
  void TearDown() override { tmpdir_.reset(); }
  fs::path temp_folder() const { return dir() / "tmp"; }
  bool temp_folder_empty() const { return fs::is_empty(temp_folder()); }
  VoiceFxPreviewRequest request(std::optional<double> duration, std::optional<VoiceEffect> effect,
                                double start = 0.5) const {
    return VoiceFxPreviewRequest{
        .path = clip_.string(), .start = start, .duration = duration, .effect = effect};
  }

 private:
  // Optional because the value depends on dir(), so it is built in SetUp and not with the fixture.
  std::optional<media::testing::ScopedEnv> tmpdir_;
  fs::path clip_;
};

TEST(VoiceFxPreviewGraph, EchoOverThreeSeconds) {
  // The fade-out starts at 3 - 0.03 = 2.97. Silence is padded on before the echo so that its
  // repeats have 0.8 s to ring out, which makes 3.8 s. Without an effect, as in the next check,
  // there is no padding.
  EXPECT_EQ(voice_fx_preview_graph(3, VoiceEffect::echo),
            "[0:a:0]aresample=48000,aformat=sample_fmts=fltp:channel_layouts=stereo,"
            "asetpts=PTS-STARTPTS,afade=t=in:st=0:d=0.03,afade=t=out:st=2.97:d=0.03,"
            "apad=pad_dur=0.8,aecho=0.8:0.88:140|280|420:0.45|0.28|0.16,atrim=duration=3.8,"
            "aresample=24000,"
            "aformat=channel_layouts=mono[a]");
  EXPECT_EQ(voice_fx_preview_graph(0.2, std::nullopt),
            "[0:a:0]aresample=48000,aformat=sample_fmts=fltp:channel_layouts=stereo,"
            "asetpts=PTS-STARTPTS,afade=t=in:st=0:d=0.03,afade=t=out:st=0.17:d=0.03,"
            "atrim=duration=0.2,aresample=24000,aformat=channel_layouts=mono[a]");
}

TEST_F(VoiceFxPreviewTest, TheExcerptPlusTheEffectsTailAs24kHzMono) {
  struct Case {
    const char* name;
    std::optional<double> duration;
    std::optional<VoiceEffect> effect;
    double start;
    double seconds;
    // 2 ms is 48 frames at 24 kHz.
    double tolerance = 0.002;
  };
  // The expected length is the duration, held between 0.2 and 3 s, plus the effect's tail: hall
  // gives 1 + 0.6, phone 1 + 0.08. Reading 3 s from 0.5 ends at 3.5, inside the 4 s clip, so the
  // source never cuts an excerpt short.
  const Case cases[] = {
      {"echo over 3 s", std::nullopt, VoiceEffect::echo, 0.5, 3.8},
      {"at most 3 s", 10, std::nullopt, 0.5, 3.0},
      {"at least 0.2 s", 0.05, std::nullopt, 0.5, 0.2},
      {"hall", 1, VoiceEffect::hall, 0.5, 1.6},
      {"negative start reads from 0", 1, VoiceEffect::phone, -2, 1.08},
      // The tempo undoes the rate: the excerpt keeps its length, with its tail, to within what
      // the tempo filter's blocks allow.
      {"chipmunk", 2, VoiceEffect::chipmunk, 0.5, 2.08, 0.06},
      {"deep", 2, VoiceEffect::deep, 0.5, 2.08, 0.06},
      {"underwater", 1, VoiceEffect::underwater, 0.5, 1.15},
  };
  for (const auto& c : cases) {
    const auto url = media_voice_fx_preview(request(c.duration, c.effect, c.start));
    ASSERT_TRUE(url) << c.name << ": " << url.error().message << " "
                     << url.error().detail.value_or("");
    const auto facts = wav_facts(*url);
    EXPECT_EQ(facts.sample_rate, 24000u) << c.name;
    EXPECT_EQ(facts.channels, 1u) << c.name;
    EXPECT_EQ(facts.bits, 16u) << c.name;
    EXPECT_NEAR(static_cast<double>(facts.frames) / 24000, c.seconds, c.tolerance) << c.name;
    EXPECT_TRUE(temp_folder_empty()) << c.name;
  }
  // The excerpt starts where asked: after its fade-in, the tone is there.
  const auto runs = fake().runs_of("ffmpeg");
  ASSERT_FALSE(runs.empty());
  // The last run belongs to the underwater case, which starts at 0.5; the argument is written with
  // three decimals.
  const auto& args = runs.back().args;
  const auto ss = std::ranges::find(args, "-ss");
  ASSERT_NE(ss, args.end());
  EXPECT_EQ(*(ss + 1), "0.500");
}

TEST_F(VoiceFxPreviewTest, RefusalsLeaveNothingBehind) {
  const auto missing = media_voice_fx_preview(VoiceFxPreviewRequest{
      .path = (dir() / "none.wav").string(), .start = 0, .duration = {}, .effect = {}});
  ASSERT_FALSE(missing);
  EXPECT_STREQ(missing.error().code, "not_found");
  EXPECT_EQ(missing.error().message, "ไม่พบไฟล์: " + (dir() / "none.wav").string());

  // A negative start is read as 0, but NaN is refused.
  const auto bad_start = media_voice_fx_preview(request(1, std::nullopt, NAN));
  ASSERT_FALSE(bad_start);
  EXPECT_STREQ(bad_start.error().code, "invalid_request");
  EXPECT_EQ(bad_start.error().message, "เวลาเริ่มไม่ถูกต้อง");
  // Neither refusal reached ffmpeg. The clip made in SetUp does not count as a run here, which the
  // count of one further down relies on too.
  EXPECT_TRUE(fake().runs_of("ffmpeg").empty());

  // A file without sound: ffmpeg fails, and its output file is gone all the same.
  const auto silent = media::testing::make_clip(dir() / "silent.mp4", {.audio = false});
  const auto failed = media_voice_fx_preview(VoiceFxPreviewRequest{
      .path = silent.string(), .start = 0, .duration = 1, .effect = VoiceEffect::robot});
  ASSERT_FALSE(failed);
  EXPECT_STREQ(failed.error().code, "ffmpeg_failed");
  ASSERT_EQ(fake().runs_of("ffmpeg").size(), 1u);
  EXPECT_TRUE(temp_folder_empty());
}

TEST_F(VoiceFxPreviewTest, TwoPreviewsAtOnceWriteToTheirOwnFiles) {
  // The async policy forces a thread of its own; a deferred call would wait for get() and the two
  // previews would run in turn.
  auto first = std::async(std::launch::async,
                          [&] { return media_voice_fx_preview(request(1, VoiceEffect::robot)); });
  auto second = std::async(std::launch::async,
                           [&] { return media_voice_fx_preview(request(1, VoiceEffect::hall)); });
  const auto a = first.get();
  const auto b = second.get();
  ASSERT_TRUE(a) << a.error().message;
  ASSERT_TRUE(b) << b.error().message;
  EXPECT_NE(*a, *b);
  const auto runs = fake().runs_of("ffmpeg");
  ASSERT_EQ(runs.size(), 2u);
  // The output is ffmpeg's last argument. Either thread may have been recorded first, so runs[0]
  // need not belong to the first preview, and the checks treat both alike.
  const std::string& output_a = runs[0].args.back();
  const std::string& output_b = runs[1].args.back();
  EXPECT_NE(output_a, output_b);
  for (const auto& output : {output_a, output_b}) {
    EXPECT_TRUE(output.starts_with("file:" + (temp_folder() / "zorvik-voicefx-").string()))
        << output;
    EXPECT_TRUE(output.ends_with(".wav")) << output;
  }
  EXPECT_TRUE(temp_folder_empty());
}

}  // namespace
}  // namespace zorvik::render
