/*
 * Builds a project document from a seeded random generator, adding transcript segments until the
 * estimated file size reaches the wanted one, and wraps such a document in the stored envelope.
 * The generator and a running clock pass through each segment, so segments must be made in order
 * for a seed to repeat its document.
 */
#include "common/thai_project.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <random>
#include <string_view>

namespace zorvik::bench {
namespace {

constexpr std::array<std::string_view, 40> kWords{
    "สวัสดี", "ครับ",  "วันนี้",    "เรา",  "จะ",    "มา",    "ทำ",    "อาหาร", "ไทย",   "กัน",
    "นะ",   "ค่ะ",   "ก่อน",    "อื่น",   "ต้อง",   "เตรียม", "วัตถุดิบ", "ให้",    "พร้อม",  "แล้ว",
    "ก็",    "ใส่",   "น้ำมัน",   "ลง",   "กระทะ", "รอ",    "จน",    "ร้อน",   "จากนั้น", "ผัด",
    "ผัก",   "อย่าง", "รวดเร็ว", "อร่อย", "มาก",   "ขอบคุณ", "ที่",     "ติดตาม", "ช่อง",   "ของ"};

// Cuts toward zero to whole milliseconds: 1.2345 becomes 1.234.
double round_ms(double seconds) {
  return static_cast<double>(static_cast<long>(seconds * 1000)) / 1000;
}

// Draws 6 to 14 words and moves the caller's clock past them, so the next segment starts where
// this one ends.
nlohmann::json segment(std::mt19937& random, std::size_t index, double& clock) {
  std::uniform_int_distribution<std::size_t> pick(0, kWords.size() - 1);
  std::uniform_int_distribution<int> count(6, 14);
  std::uniform_real_distribution<double> length(0.12, 0.6);
  nlohmann::json words = nlohmann::json::array();
  std::string text;
  const double start = clock;
  const int n = count(random);
  for (int i = 0; i < n; ++i) {
    const std::string_view word = kWords[pick(random)];
    const double begin = clock;
    clock += length(random);
    // Half of a 0.12 to 0.6 draw on top of 0.7 keeps the confidence between 0.76 and 1.
    words.push_back({{"text", word},
                     {"start", round_ms(begin)},
                     {"end", round_ms(clock)},
                     {"confidence", round_ms(0.7 + length(random) / 2)}});
    text += word;
  }
  // The pause counts as part of this segment: its end lies 0.3 s after its last word.
  clock += 0.3;
  return {{"id", "seg-" + std::to_string(index)},
          {"start", round_ms(start)},
          {"end", round_ms(clock)},
          {"speaker", index % 3 == 0 ? "ผู้พูด 2" : "ผู้พูด 1"},
          {"text", text},
          {"words", std::move(words)},
          {"deleted", index % 11 == 0}};
}

}  // namespace

nlohmann::json thai_project_data(std::size_t bytes, std::uint32_t seed) {
  std::mt19937 random(seed);
  nlohmann::json clips = nlohmann::json::array();
  for (int i = 0; i < 12; ++i) {
    // Each clip's in point stays below its out point, and that below its duration: clip 11 has
    // 13.75, 31 and 41.5.
    clips.push_back({{"id", "clip-" + std::to_string(i)},
                     {"path", "/home/ผู้ใช้/วิดีโอ/ถ่ายทำ วันที่ " + std::to_string(i + 1) + ".mp4"},
                     {"hash", std::string(16, static_cast<char>('a' + i))},
                     {"duration", 30.5 + i},
                     {"in", 1.25 * i},
                     {"out", 20.0 + i},
                     {"width", 1920},
                     {"height", 1080},
                     {"fps", 29.97},
                     {"label", "คลิปที่ " + std::to_string(i + 1)}});
  }
  nlohmann::json data = {
      {"title", "สูตรอาหารไทยง่ายๆ ตอนที่ " + std::to_string(seed)},
      {"aspect", "9:16"},
      {"language", "th"},
      {"clips", std::move(clips)},
      {"style", {{"font", "Sarabun"}, {"size", 64}, {"color", "#ffffff"}, {"outline", 4}}},
  };
  nlohmann::json segments = nlohmann::json::array();
  double clock = 0;
  // Each segment's share of the file, measured once and then counted, so the document grows in
  // one pass whatever its size.
  std::size_t written = data.dump(2).size() + 64;
  // Tested before each addition, so the estimate passes the wanted size by less than one segment;
  // a size below the fixed part gives an empty transcript.
  while (written < bytes) {
    auto next = segment(random, segments.size(), clock);
    // Three levels deeper in the file than on its own: six more spaces on each line.
    const std::string alone = next.dump(2);
    // Starts at 1 because the last line has no newline after it.
    std::size_t lines = 1;
    for (const char c : alone) {
      lines += c == '\n' ? 1 : 0;
    }
    // The 2 covers the comma and newline between segments: 400 bytes on 20 lines count as 400 +
    // 120 + 2 = 522.
    written += alone.size() + lines * 6 + 2;
    segments.push_back(std::move(next));
  }
  data["transcript"] = {{"engine", "whisper"}, {"segments", std::move(segments)}};
  return data;
}

std::string project_file_bytes(const nlohmann::json& data, std::uint64_t saved_at) {
  // The ordered type writes the envelope's keys as inserted; the plain json type would sort them,
  // as it does inside `data`.
  nlohmann::ordered_json envelope;
  envelope["schemaVersion"] = 3;
  envelope["envelopeVersion"] = 1;
  envelope["kind"] = "project";
  envelope["savedAt"] = saved_at;
  envelope["data"] = data;
  return envelope.dump(2);
}

}  // namespace zorvik::bench
