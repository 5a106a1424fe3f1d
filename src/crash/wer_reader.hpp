// Reports of Windows Error Reporting: the report folders of the application and of the web view,
// their `Report.wer` text (UTF-16LE with a byte-order mark, or UTF-8) and its signature fields,
// for the start-up collector and the diagnostics. On Linux the default roots do not exist, so
// nothing is found there; the reader works on any folder it is given. Only reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorvik::crash {

// The (key, value) lines of a report, in order, duplicates kept.
using WerReport = std::vector<std::pair<std::string, std::string>>;

// FF FE: the rest as UTF-16 little-endian (an odd last byte ignored); otherwise UTF-8. Invalid
// units or sequences become U+FFFD.
std::string decode_report_text(std::string_view bytes);

// Each line (split at line feeds, a trailing carriage return removed) with a "=": the text before
// the first one is the key, the rest the value, both trimmed of white space.
WerReport wer_parse_pairs(std::string_view text);

// The first value whose key equals `key` in ASCII case-insensitive comparison.
std::optional<std::string> wer_value(const WerReport& report, std::string_view key);

// `Sig[i].Value` of the first i in 0..15 whose `Sig[i].Name` is exactly `name` (none when that
// value is missing); `prefix` "DynamicSig" reads the dynamic signature the same way.
std::optional<std::string> wer_sig_value(const WerReport& report, std::string_view name,
                                         std::string_view prefix = "Sig");

// Every `<prefix>[i].Name` → `<prefix>[i].Value` pair for i in 0..15 where both keys exist.
std::vector<std::pair<std::string, std::string>> wer_signature(const WerReport& report,
                                                               std::string_view prefix);

// Folder-name filters, on the name in ASCII lower case: "appcrash_", "bex64_" or "bex_", then a
// remainder longer than 10 characters starting with "zorvik.exe_" (the application) or longer
// than 18 starting with "msedgewebview2.exe_" (the web view).
bool wer_folder_is_app(std::string_view folder_name);
bool wer_folder_is_webview(std::string_view folder_name);
using WerFolderFilter = bool (*)(std::string_view);

// `$LOCALAPPDATA` and then `$ProgramData`, each joined with Microsoft/Windows/WER/ReportArchive
// and ReportQueue, for each variable that is set.
std::vector<std::filesystem::path> wer_report_roots();

// A report or crash file found at start-up: its path and last-modified time.
struct NativeCandidate {
  std::filesystem::path path;
  std::uint64_t time_millis = 0;
};

// The `Report.wer` of every folder of `roots` whose name passes `filter`, modified after
// `since_millis`. Missing files and unreadable roots are skipped.
std::vector<NativeCandidate> wer_candidates(const std::vector<std::filesystem::path>& roots,
                                            WerFolderFilter filter, std::uint64_t since_millis);

// At most 10 lines, newest first: "<time> · <event type> <application>[ <version>] in <module>
// (<code>)[ +<offset>]", the time as YYYY-MM-DDTHH:MM:SS.000Z. Reports without an application
// name, and unreadable ones, are skipped.
std::vector<std::string> wer_report_lines(const std::vector<std::filesystem::path>& roots,
                                          WerFolderFilter filter, std::uint64_t since_millis);

// The report file, decoded and parsed; nothing when it cannot be read.
std::optional<WerReport> read_wer_report(const std::filesystem::path& path);

// The modification time of `path` in milliseconds since 1970, when it can be read.
std::optional<std::uint64_t> file_time_millis(const std::filesystem::path& path);

}  // namespace zorvik::crash
