// The speech-energy track: WAV decoding, levels and crossings per hop, and the stored record.
#include "media/speech_energy.hpp"
#include "analysis_test_support.hpp"
#include "core/base64.hpp"
#include "core/read_file.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;

// Little-endian, as RIFF files store their numbers.
void put16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

void put32(std::string& out, std::uint32_t value) {
  put16(out, static_cast<std::uint16_t>(value & 0xFFFF));
  put16(out, static_cast<std::uint16_t>(value >> 16));
}

// The size field counts the body without the pad byte. chunk("LIST", "abc") writes size 3 but
// takes 12 bytes: 8 of header, 3 of body and 1 zero, which puts the next chunk on an even offset.
std::string chunk(std::string_view id, std::string_view body, bool pad = true) {
  std::string out(id);
  put32(out, static_cast<std::uint32_t>(body.size()));
  out += body;
  if (pad && body.size() % 2 == 1) {
    out.push_back('\0');
  }
  return out;
}

// The 16-byte format body. Byte rate and frame size are derived from the other values: 16000 Hz,
// one channel and 16 bits give 32000 bytes per second and 2 bytes per frame.
std::string fmt_body(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                     std::uint16_t bits) {
  std::string body;
  put16(body, tag);
  put16(body, channels);
  put32(body, rate);
  put32(body, rate * channels * bits / 8);
  put16(body, static_cast<std::uint16_t>(channels * bits / 8));
  put16(body, bits);
  return body;
}

std::string pcm(const std::vector<std::int16_t>& samples) {
  std::string out;
  for (const auto s : samples) {
    // The cast wraps modulo 65536 and so keeps the two's complement bits: -3 becomes 0xFFFD,
    // stored as FD FF.
    put16(out, static_cast<std::uint16_t>(s));
  }
  return out;
}

std::string riff(const std::string& chunks) {
  std::string out = "RIFF";
  // The size leaves out "RIFF" and itself but includes the 4 bytes of "WAVE".
  put32(out, static_cast<std::uint32_t>(4 + chunks.size()));
  return out + "WAVE" + chunks;
}

// Samples are interleaved, so with two channels a pair of neighbours forms one frame.
std::string wav(const std::vector<std::int16_t>& samples, std::uint32_t rate = 16000,
                std::uint16_t channels = 1) {
  return riff(chunk("fmt ", fmt_body(1, channels, rate, 16)) + chunk("data", pcm(samples)));
}

// The record keeps levels and crossings as base64 text with one byte per hop. value() throws if
// the text does not decode.
std::string bytes_of(const SpeechEnergy& record, bool levels) {
  return core::base64_decode(levels ? record.db : record.zcr).value();
}

SpeechEnergy energy(const std::string& file_bytes) {
  auto audio = decode_wav_mono16(file_bytes);
  // EXPECT rather than ASSERT, because a fatal assertion returns void and cannot be used in a
  // function with a result.
  EXPECT_TRUE(audio);
  auto record = compute_speech_energy(*audio, "h", core::CancelFlag());
  EXPECT_TRUE(record);
  return *record;
}

TEST(SpeechEnergyTest, HopsLevelsAndCrossings) {
  // 1.005 s at 16 kHz: 101 hops, the last of 80 samples; digital silence is 0 and 0.
  const auto silence = energy(wav(std::vector<std::int16_t>(16080, 0)));
  EXPECT_EQ(silence.frames, 101u);
  EXPECT_EQ(bytes_of(silence, true), std::string(101, '\0'));
  EXPECT_EQ(bytes_of(silence, false), std::string(101, '\0'));
  EXPECT_EQ(silence.hop_sec, 0.01);

  // A full-scale square wave alternating every sample: level 100, 159 crossings per hop.
  std::vector<std::int16_t> square(320);
  for (std::size_t i = 0; i < square.size(); ++i) {
    square[i] = i % 2 == 0 ? 32767 : -32767;
  }
  const auto loud = energy(wav(square));
  EXPECT_EQ(bytes_of(loud, true), std::string(2, '\x64'));
  // 0x9f is 159: a hop of 160 samples has 159 neighbouring pairs. The sign change between the two
  // hops is counted in neither.
  EXPECT_EQ(bytes_of(loud, false), std::string(2, '\x9f'));
  // 30 kHz gives hops of 300 samples: 299 crossings are capped at 255.
  std::vector<std::int16_t> long_hop(300);
  for (std::size_t i = 0; i < long_hop.size(); ++i) {
    long_hop[i] = i % 2 == 0 ? 100 : -100;
  }
  EXPECT_EQ(bytes_of(energy(wav(long_hop, 30000)), false), "\xff");

  // -20.5 dBFS rounds to -21 before 100 is added: 79. A constant hop has that level exactly.
  const auto level = static_cast<std::int16_t>(std::lround(32768.0 * std::pow(10.0, -20.5 / 20)));
  const auto quiet = energy(wav(std::vector<std::int16_t>(160, level)));
  EXPECT_EQ(bytes_of(quiet, true), std::string(1, static_cast<char>(79)));
  EXPECT_EQ(bytes_of(quiet, false), std::string(1, '\0'));
}

TEST(SpeechEnergyTest, ChannelsAreAveragedTowardZero) {
  // Stereo frames (-3, 0) and (3, 2): -1 and 2.
  auto audio = decode_wav_mono16(wav({-3, 0, 3, 2}, 16000, 2));
  ASSERT_TRUE(audio);
  // The sums are -3 and 5. Halving toward zero gives -1 and 2, while rounding down would turn the
  // first into -2.
  EXPECT_EQ(audio->samples, (std::vector<std::int16_t>{-1, 2}));
  EXPECT_EQ(audio->sample_rate, 16000u);
}

TEST(SpeechEnergyTest, ChunkWalkAndRefusedFormats) {
  // An odd-sized list chunk with its pad byte before "fmt ", and a data chunk that claims more
  // than the file holds.
  std::string data_header = "data";
  // The header claims 1000 bytes but only the 6 bytes of three samples follow; the decoder has to
  // take what is there.
  put32(data_header, 1000);
  // Skipping LIST without its pad byte would leave the walk one byte off, and "fmt " would be
  // missed. Format tag 0xFFFE is accepted here, while tag 3 is refused below.
  const std::string walked =
      riff(chunk("LIST", "abc") + chunk("fmt ", fmt_body(0xFFFE, 1, 8000, 16)) + data_header +
           pcm({5, -5, 7}));
  auto audio = decode_wav_mono16(walked);
  ASSERT_TRUE(audio);
  EXPECT_EQ(audio->samples, (std::vector<std::int16_t>{5, -5, 7}));

  // Shorter than a frame: no hops.
  const auto empty = energy(riff(chunk("fmt ", fmt_body(1, 2, 8000, 16)) + chunk("data", "ab")));
  EXPECT_EQ(empty.frames, 0u);
  EXPECT_EQ(empty.db, "");

  // In order: a file cut off after its id, data before its format, 8 bits, 24 bits, format tag 3,
  // zero channels, no data chunk, and a wrong container id. The last is padded to 24 bytes, so it
  // is not refused merely for being as short as the first.
  const std::vector<std::string> refused = {
      "RIFF",
      riff(chunk("data", pcm({1})) + chunk("fmt ", fmt_body(1, 1, 8000, 16))),
      riff(chunk("fmt ", fmt_body(1, 1, 8000, 8)) + chunk("data", "ab")),
      riff(chunk("fmt ", fmt_body(1, 1, 8000, 24)) + chunk("data", "abc")),
      riff(chunk("fmt ", fmt_body(3, 1, 8000, 16)) + chunk("data", "ab")),
      riff(chunk("fmt ", fmt_body(1, 0, 8000, 16)) + chunk("data", "ab")),
      riff(chunk("fmt ", fmt_body(1, 1, 8000, 16))),
      "RIFX" + std::string(20, '\0'),
  };
  for (const auto& bytes : refused) {
    auto refusal = decode_wav_mono16(bytes);
    ASSERT_FALSE(refusal);
    // All refusals share one code and one message, so callers cannot tell the causes apart.
    EXPECT_STREQ(refusal.error().code, "bad_audio");
    EXPECT_EQ(refusal.error().message, "อ่านไฟล์เสียงไม่ได้");
  }
}

TEST(SpeechEnergyTest, LimitsAndCancellation) {
  EXPECT_EQ(speech_energy_limit(600), std::chrono::seconds(20));
  EXPECT_EQ(speech_energy_limit(3000), std::chrono::seconds(60));
  EXPECT_EQ(speech_energy_limit(0), std::chrono::seconds(20));
  // NaN compares false with any number, so a careless clamp could let it through; it has to give
  // the same 20 seconds as a zero duration.
  EXPECT_EQ(speech_energy_limit(std::nan("")), std::chrono::seconds(20));
  core::CancelSource source;
  source.set();
  // Three samples make a single short hop, so the flag has to be noticed even on the smallest
  // input. Decoding takes no flag and still succeeds.
  auto audio = decode_wav_mono16(wav({1, 2, 3}));
  EXPECT_STREQ(compute_speech_energy(*audio, "h", source.flag()).error().code, "cancelled");
}

// Adds nothing to MediaTest, but needs its own name: GoogleTest does not allow TEST and TEST_F in
// one suite.
class SpeechEnergySourceTest : public testing::MediaTest {};

TEST_F(SpeechEnergySourceTest, ImportedAudioIsAnalysedStoredAndReused) {
  const auto clip = testing::import_into(dir() / "project",
                                         testing::make_clip(dir() / "clip.mp4", {.seconds = 1.5}));
  const core::CancelFlag nobody;
  auto record = speech_energy_for(clip.project, clip.hash, nobody);
  ASSERT_TRUE(record) << record.error().message;
  // The extracted speech audio is 16 kHz: about 1.5 s gives about 150 hops of a steady tone.
  EXPECT_NEAR(static_cast<double>(record->frames), 150, 2);
  const auto levels = bytes_of(*record, true);
  EXPECT_EQ(levels.size(), record->frames);
  // Hop 75 lies in the middle of the clip, away from the edges. The cast matters because char may
  // be signed, and a byte above 127 would then read as negative.
  EXPECT_GT(static_cast<unsigned char>(levels[75]), 60);
  const auto crossings = bytes_of(*record, false);
  // 440 Hz crosses zero 8 or 9 times in 10 ms.
  EXPECT_NEAR(static_cast<unsigned char>(crossings[75]), 9, 1);

  const fs::path cache = clip.folder / "speech_energy.json";
  const auto stored = core::read_file(cache, 1ull << 32);
  ASSERT_TRUE(stored);
  // The fixed text is 21 characters long, so 25 characters reach 4 digits into the hash. This pins
  // the order of the first two keys as well as their values.
  EXPECT_EQ(stored->substr(0, 25), R"({"version":1,"hash":")" + clip.hash.substr(0, 4));

  // A stored record of this source answers without reading the audio; another version does not.
  fs::remove(clip.folder / "audio.wav");
  // With the audio gone, an equal record can only come from the stored file.
  EXPECT_EQ(speech_energy_for(clip.project, clip.hash, nobody), record);
  // The hash is right and the fields are complete, so only the version makes this record unusable.
  // The call then turns to the audio, which was removed above, and answers no_audio.
  std::ofstream(cache) << R"({"version":2,"hash":")" << clip.hash
                       << R"(","hopSec":0.01,"frames":0,"db":"","zcr":""})";
  EXPECT_STREQ(speech_energy_for(clip.project, clip.hash, nobody).error().code, "no_audio");

  // A malformed hash gets its own message instead of the missing-audio error.
  EXPECT_EQ(speech_energy_for(clip.project, "ABC", nobody).error().message, "รหัสไฟล์ไม่ถูกต้อง");
}

TEST_F(SpeechEnergySourceTest, EightBitAudioIsBadAudio) {
  const auto clip = testing::import_into(dir() / "project", testing::make_clip(dir() / "clip.mp4"));
  // The source's audio replaced by an 8-bit file.
  testing::run_real_ffmpeg({"-f", "lavfi", "-i", "sine=frequency=300:duration=0.5", "-c:a",
                            "pcm_u8", (clip.folder / "audio.wav").string()});
  auto refused = speech_energy_for(clip.project, clip.hash, core::CancelFlag());
  ASSERT_FALSE(refused);
  EXPECT_STREQ(refused.error().code, "bad_audio");
  // A refusal must not be stored, or it would outlast a later repair of the audio.
  EXPECT_FALSE(fs::exists(clip.folder / "speech_energy.json"));
}

}  // namespace
}  // namespace zorvik::media
