// The reader of Windows Error Reporting folders, on fixture folders.
#include "crash/wer_reader.hpp"
#include "core/clock.hpp"
#include "core/scoped_temp_folder.hpp"
#include "crash_test_files.hpp"

#include <gtest/gtest.h>

namespace zorvik::crash {
namespace {

using testing::set_time;
using testing::write;
using ::zorvik::testing::ScopedTempFolder;

// Starts with the little-endian byte order mark and puts a zero high byte after each character.
// That is right for ASCII input only, since a multi-byte UTF-8 character would come out as several
// wrong code units.
std::string utf16le(std::string_view ascii) {
  std::string bytes = "\xFF\xFE";
  for (char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

TEST(WerReader, FolderNames) {
  // Letter case does not count in the event or the program name, but an underscore must follow the
  // program name: "bex_zorvik.exe_" passes with nothing after it, while "appcrash_zorvik.exe"
  // fails.
  const std::pair<std::string_view, bool> app[] = {
      {"AppCrash_Zorvik.exe_3f2a1b", true},
      {"BEX64_zorvik.exe_1", true},
      {"bex_zorvik.exe_", true},
      {"appcrash_zorvik.exe", false},
      {"AppCrash_other.exe_3f2a1b", false},
      {"AppHang_zorvik.exe_3f2a1b", false},
  };
  for (const auto& [name, expected] : app) {
    EXPECT_EQ(wer_folder_is_app(name), expected) << name;
  }
  EXPECT_TRUE(wer_folder_is_webview("AppCrash_msedgewebview2.exe_x"));
  EXPECT_FALSE(wer_folder_is_webview("AppCrash_msedgewebview2.exe"));
}

TEST(WerReader, Utf16AndUtf8ReportsGiveTheSamePairs) {
  const std::string text =
      "EventType=APPCRASH\r\n  Sig[0].Name = Application Name \r\n"
      "Sig[0].Value=zorvik.exe\r\nno equals here\r\nvalue=with=equals\n";
  // Spaces around a name or value are trimmed, the line without an equals sign is dropped, and the
  // first equals sign splits, so "value=with=equals" gives "value" and "with=equals".
  const WerReport expected = {{"EventType", "APPCRASH"},
                              {"Sig[0].Name", "Application Name"},
                              {"Sig[0].Value", "zorvik.exe"},
                              {"value", "with=equals"}};
  EXPECT_EQ(wer_parse_pairs(decode_report_text(text)), expected);
  EXPECT_EQ(wer_parse_pairs(decode_report_text(utf16le(text))), expected);
  // An odd last byte is dropped; a lone surrogate and bad UTF-8 become U+FFFD.
  EXPECT_EQ(decode_report_text(std::string("\xFF\xFE"
                                           "a\0\x00\xD8"
                                           "b\0x",
                                           9)),
            "a\uFFFDb");
  EXPECT_EQ(decode_report_text("a\xFF"), "a\uFFFD");

  // Keys are found whatever their letter case, but the label looked up through a Sig name must
  // match exactly.
  EXPECT_EQ(wer_value(expected, "eventtype"), "APPCRASH");
  EXPECT_EQ(wer_sig_value(expected, "Application Name"), "zorvik.exe");
  EXPECT_EQ(wer_sig_value(expected, "application name"), std::nullopt);
}

// Holds no EventType, so the word APPCRASH in the expected lines cannot come from this text. An
// empty argument gives a report without any offset, whose line then ends after the exception code.
std::string report(std::string_view offsets) {
  return "Sig[0].Name=Application Name\nSig[0].Value=zorvik.exe\n"
         "Sig[1].Name=Application Version\nSig[1].Value=0.1.45.0\n"
         "Sig[3].Name=Fault Module Name\nSig[3].Value=ntdll.dll\n"
         "Sig[6].Name=Exception Code\nSig[6].Value=c0000005\n" +
         std::string(offsets);
}

TEST(WerReader, LinesNewestFirstAtMostTen) {
  ScopedTempFolder temp;
  const auto root = temp.path() / "ReportArchive";
  const std::uint64_t base = 1'700'000'000'000;
  for (int i = 0; i < 11; ++i) {
    const auto folder = root / ("AppCrash_zorvik.exe_" + std::to_string(100 + i));
    write(folder / "Report.wer",
          report(i == 10  ? "Sig[7].Name=Exception Offset\nSig[7].Value=00ab\n"
                            "Sig[8].Name=Fault Module Offset\nSig[8].Value=0011\n"
                 : i == 9 ? "Sig[8].Name=Fault Module Offset\nSig[8].Value=0011\n"
                          : ""));
    // Report i is i seconds and 250 ms after base, which is 22:13:20. The milliseconds are cut
    // from the printed time, so report 10 shows as 22:13:30.000.
    set_time(folder / "Report.wer", base + static_cast<std::uint64_t>(i) * 1000 + 250);
  }
  write(root / "AppCrash_zorvik.exe_nosig" / "Report.wer", "EventType=BEX64\n");
  set_time(root / "AppCrash_zorvik.exe_nosig" / "Report.wer", base + 20'000);
  // Keeps its fresh write time, which is later than base, so only the folder name can keep it out.
  write(root / "AppCrash_other.exe_1" / "Report.wer", report(""));

  // The report without a signature takes one of the ten places, which leaves reports 10 down to 2.
  // The missing root adds nothing and does no harm.
  const auto lines = wer_report_lines({root, temp.path() / "missing"}, wer_folder_is_app, base);
  // The newest ten are read; the newest of all has no application name and is skipped.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(
      lines[0],
      "2023-11-14T22:13:30.000Z · APPCRASH zorvik.exe 0.1.45.0 in ntdll.dll (c0000005) +00ab");
  EXPECT_EQ(
      lines[1],
      "2023-11-14T22:13:29.000Z · APPCRASH zorvik.exe 0.1.45.0 in ntdll.dll (c0000005) +0011");
  EXPECT_TRUE(lines[2].ends_with("(c0000005)"));
  EXPECT_TRUE(lines[8].starts_with("2023-11-14T22:13:22.000Z"));

  const auto candidates = wer_candidates({root}, wer_folder_is_app, base + 9'000);
  EXPECT_EQ(candidates.size(), 3u);  // 9, 10 and the one without a name
}

}  // namespace
}  // namespace zorvik::crash
