/*
 * Finds Windows error reports on disk and condenses them into key-value pairs or one-line
 * summaries. Folder names are filtered first, then the modification time of the Report.wer inside;
 * wer_report_lines reads only the newest few, decodes them to UTF-8, splits them into pairs and
 * looks up signature fields by name. Nothing is shared between calls, and a root or report that
 * cannot be read is skipped rather than ending the run.
 */
#include "crash/wer_reader.hpp"

#include "core/app_error.hpp"
#include "core/ascii_text.hpp"
#include "core/clock.hpp"
#include "core/read_file.hpp"
#include "core/utf8.hpp"
#include "crash/crash_event.hpp"

#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <system_error>

namespace zorvik::crash {
namespace {

constexpr std::size_t kSignatureSlots = 16;
constexpr std::size_t kMaxReportLines = 10;
constexpr std::uintmax_t kMaxReportBytes = 4 * 1024 * 1024;
constexpr std::array<std::string_view, 3> kWerPrefixes = {"appcrash_", "bex64_", "bex_"};
constexpr std::array<std::string_view, 2> kWerRootTails = {"ReportArchive", "ReportQueue"};

// `program` must be given in lower case, since it is compared with the lowered folder name. The
// remainder must be longer than `min_remainder`: "zorvik.exe_" has 11 characters, so with a limit
// of 10 even a name that ends right there passes.
bool wer_folder_for(std::string_view folder_name, std::string_view program,
                    std::size_t min_remainder) {
  const std::string lower = core::ascii_lower(folder_name);
  for (const auto prefix : kWerPrefixes) {
    if (lower.starts_with(prefix)) {
      const std::string_view rest = std::string_view(lower).substr(prefix.size());
      // The first matching prefix decides. No folder name can match two of them, because "bex64_"
      // and "bex_" already differ in their fourth character.
      return rest.size() > min_remainder && rest.starts_with(program);
    }
  }
  return false;
}

std::string utf16le_to_utf8(std::string_view bytes) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  // Stops before a lone last byte. The low byte comes first, so 41 00 becomes U+0041; the casts to
  // unsigned char keep bytes from 80 up from turning negative and spilling into the high half.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  // Three bytes per unit is the upper bound: a single unit or a U+FFFD substitute needs at most 3,
  // and a surrogate pair needs 4 for its two units. The output is cut to the real length below.
  std::string out(units.size() * 3, '\0');
  int32_t length = 0;
  int32_t substitutions = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, units.data(),
                     static_cast<int32_t>(units.size()), 0xFFFD, &substitutions, &status);
  // ICU's notice that there was no room for a closing NUL is a warning, not a failure, so a
  // completely filled buffer still counts as success.
  if (U_FAILURE(status)) {
    return {};
  }
  out.resize(static_cast<std::size_t>(length));
  return out;
}

}  // namespace

std::string decode_report_text(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) {
    return utf16le_to_utf8(bytes.substr(2));
  }
  return core::utf8_lossy(bytes);
}

WerReport wer_parse_pairs(std::string_view text) {
  WerReport pairs;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a line feed is still handled, because `text` only becomes empty after
    // `line` was taken. "a=1\r\nb=2" gives two pairs.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      continue;
    }
    // Splitting at the first "=" keeps later ones in the value: "Path=a=b" becomes "Path" and
    // "a=b". A line starting with "=" yields a pair with an empty key.
    pairs.emplace_back(core::trim_unicode(line.substr(0, equals)),
                       core::trim_unicode(line.substr(equals + 1)));
  }
  return pairs;
}

std::optional<std::string> wer_value(const WerReport& report, std::string_view key) {
  for (const auto& [name, value] : report) {
    if (core::ascii_equal_nocase(name, key)) {
      return value;
    }
  }
  return std::nullopt;
}

std::optional<std::string> wer_sig_value(const WerReport& report, std::string_view name,
                                         std::string_view prefix) {
  for (std::size_t i = 0; i < kSignatureSlots; ++i) {
    const std::string slot = std::string(prefix) + "[" + std::to_string(i) + "].";
    // A missing Name compares unequal, so gaps in the numbering are passed over. Keys ignore case,
    // but the name itself must match exactly. If Sig[3].Name is "Exception Code", the answer is
    // Sig[3].Value, and no later slot is tried.
    if (wer_value(report, slot + "Name") == name) {
      return wer_value(report, slot + "Value");
    }
  }
  return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> wer_signature(const WerReport& report,
                                                               std::string_view prefix) {
  std::vector<std::pair<std::string, std::string>> signature;
  for (std::size_t i = 0; i < kSignatureSlots; ++i) {
    const std::string slot = std::string(prefix) + "[" + std::to_string(i) + "].";
    auto name = wer_value(report, slot + "Name");
    auto value = wer_value(report, slot + "Value");
    // An incomplete slot is left out without ending the loop, so the result can be shorter than
    // the highest index suggests.
    if (name && value) {
      signature.emplace_back(std::move(*name), std::move(*value));
    }
  }
  return signature;
}

bool wer_folder_is_app(std::string_view folder_name) {
  return wer_folder_for(folder_name, "zorvik.exe_", 10);
}

bool wer_folder_is_webview(std::string_view folder_name) {
  return wer_folder_for(folder_name, "msedgewebview2.exe_", 18);
}

std::vector<std::filesystem::path> wer_report_roots() {
  std::vector<std::filesystem::path> roots;
  // The order counts: per-user roots come before machine-wide ones, and reports with equal times
  // keep that order in wer_report_lines. Whether the folders exist is found out only in
  // wer_candidates.
  for (const char* variable : {"LOCALAPPDATA", "ProgramData"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr) {
      continue;
    }
    for (const auto tail : kWerRootTails) {
      roots.push_back(std::filesystem::path(value) / "Microsoft" / "Windows" / "WER" / tail);
    }
  }
  return roots;
}

std::optional<std::uint64_t> file_time_millis(const std::filesystem::path& path) {
  std::error_code error;
  const auto time = std::filesystem::last_write_time(path, error);
  if (error) {
    return std::nullopt;
  }
  return core::unix_millis(time);
}

std::vector<NativeCandidate> wer_candidates(const std::vector<std::filesystem::path>& roots,
                                            WerFolderFilter filter, std::uint64_t since_millis) {
  std::vector<NativeCandidate> found;
  for (const auto& root : roots) {
    std::error_code error;
    std::filesystem::directory_iterator entries(root, error);
    if (error) {
      continue;
    }
    for (const auto& entry : entries) {
      const std::string name = entry.path().filename().string();
      if (!core::is_valid_utf8(name) || !filter(name)) {
        continue;
      }
      const auto report = entry.path() / "Report.wer";
      const auto time = file_time_millis(report);
      // Strictly later: with `since_millis` 5000 a report stamped 5000 is left out and one stamped
      // 5001 is kept. A folder without a Report.wer has no time and drops out here too.
      if (time && *time > since_millis) {
        found.push_back(NativeCandidate{report, *time});
      }
    }
  }
  return found;
}

std::optional<WerReport> read_wer_report(const std::filesystem::path& path) {
  const auto bytes = core::read_file(path, kMaxReportBytes);
  if (!bytes) {
    return std::nullopt;
  }
  return wer_parse_pairs(decode_report_text(*bytes));
}

std::vector<std::string> wer_report_lines(const std::vector<std::filesystem::path>& roots,
                                          WerFolderFilter filter, std::uint64_t since_millis) {
  auto candidates = wer_candidates(roots, filter, since_millis);
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return a.time_millis > b.time_millis; });
  // Cut before reading, so at most ten files are opened. A report skipped below is not replaced by
  // an older one, and fewer than ten lines may come back.
  if (candidates.size() > kMaxReportLines) {
    candidates.resize(kMaxReportLines);
  }
  std::vector<std::string> lines;
  for (const auto& candidate : candidates) {
    const auto report = read_wer_report(candidate.path);
    if (!report) {
      continue;
    }
    const auto application = wer_sig_value(*report, "Application Name");
    if (!application) {
      continue;
    }
    // A full line body looks like "APPCRASH zorvik.exe 1.2 in some.dll (c0000005) +1f40". A
    // missing module or code shows as "?", while a missing version or offset is simply left out.
    std::string line = wer_value(*report, "EventType").value_or("APPCRASH") + " " + *application;
    if (const auto version = wer_sig_value(*report, "Application Version")) {
      line += " " + *version;
    }
    line += " in " + wer_sig_value(*report, "Fault Module Name").value_or("?") + " (" +
            wer_sig_value(*report, "Exception Code").value_or("?") + ")";
    // The exception's own offset is preferred; the module offset is asked for only when the first
    // is absent.
    auto offset = wer_sig_value(*report, "Exception Offset");
    if (!offset) {
      offset = wer_sig_value(*report, "Fault Module Offset");
    }
    if (offset) {
      line += " +" + *offset;
    }
    // Integer division drops the milliseconds: 1700000000987 becomes 1700000000000, which is why
    // the printed time ends in ".000Z". Sorting has already used the full value.
    const std::uint64_t whole_seconds = candidate.time_millis / 1000 * 1000;
    lines.push_back(utc_time_text(whole_seconds) + " · " + line);
  }
  return lines;
}

}  // namespace zorvik::crash
