/*
 * Keeps transcripts in two places: the current file in the source folder, and an archive below it
 * named by model and prompt. Saving writes the archive and then the current file; restoring tries
 * the current file, then the archive, and copies a hit back. Both sides get archive names from
 * transcript_cache_path, so changing the naming hides files archived earlier.
 */
#include "stt/transcript_cache.hpp"

#include "core/json.hpp"
#include "core/read_file.hpp"
#include "core/sha256.hpp"
#include "core/write_atomic.hpp"

#include <algorithm>
#include <vector>

namespace zorvik::stt {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kArchiveFolder = "transcripts";

// Models are compared in sanitised form, as in the archive's names, so "a/b" equals "a_b". No
// prompt accepts any transcript of the model; an empty one accepts only a transcript whose prompt
// is absent or empty.
bool matches(const Transcript& transcript, std::string_view model,
             const std::optional<std::string>& prompt) {
  if (sanitize_cache_name(transcript.model) != sanitize_cache_name(model)) {
    return false;
  }
  return !prompt || transcript.prompt.value_or("") == *prompt;
}

// The raw bytes stay beside the parsed record so a restore writes back exactly what was archived.
struct Found {
  Transcript transcript;
  std::string bytes;
};

std::optional<Found> read_archived(const fs::path& path) {
  auto bytes = core::read_file(path, kMaxTranscriptFileBytes);
  if (!bytes) {
    return std::nullopt;
  }
  auto transcript = parse_transcript(*bytes);
  if (!transcript) {
    return std::nullopt;
  }
  return Found{std::move(*transcript), std::move(*bytes)};
}

}  // namespace

// "modèle/1" becomes "mod_le_1": the two bytes of "è" yield one underscore.
std::string sanitize_cache_name(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_';
    if (keep) {
      out.push_back(c);
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      // One "_" per character: continuation bytes of a multi-byte character add nothing.
      out.push_back('_');
    }
  }
  // Also true for an empty string, so an empty model name becomes "unknown" too.
  if (std::all_of(out.begin(), out.end(), [](char c) { return c == '.'; })) {
    return "unknown";
  }
  return out;
}

fs::path transcript_cache_path(const fs::path& folder, std::string_view model,
                               std::string_view prompt) {
  std::string name = sanitize_cache_name(model);
  if (!prompt.empty()) {
    core::Sha256 digest;
    digest.update(prompt);
    // Hashing lets a prompt of any length or script fit a file name: model "m" gives "m.json"
    // without a prompt, and "m__p" plus 12 hex digits with one.
    name += "__p" + digest.hex().substr(0, 12);
  }
  return folder / kArchiveFolder / (name + ".json");
}

std::optional<Transcript> restore_cached_transcript(const fs::path& folder, std::string_view model,
                                                    const std::optional<std::string>& prompt) {
  if (auto current = read_transcript(folder); current && matches(*current, model, prompt)) {
    return current;
  }
  std::optional<Found> found;
  if (prompt) {
    // The content is checked as well, since the name holds only a shortened hash of the prompt.
    if (auto archived = read_archived(transcript_cache_path(folder, model, *prompt));
        archived && matches(archived->transcript, model, prompt)) {
      found = std::move(archived);
    }
  } else {
    // Without a prompt, the archive made without one comes first, and only then the prompted ones.
    found = read_archived(transcript_cache_path(folder, model, ""));
    if (!found) {
      const std::string prefix = sanitize_cache_name(model) + "__p";
      std::vector<std::pair<fs::file_time_type, fs::path>> entries;
      std::error_code error;
      fs::directory_iterator it(folder / kArchiveFolder, error);
      // A missing archive folder ends here as a plain miss.
      if (error) {
        return std::nullopt;
      }
      for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) {
          break;
        }
        if (!it->path().filename().string().starts_with(prefix)) {
          continue;
        }
        std::error_code time_error;
        const auto written = it->last_write_time(time_error);
        if (!time_error) {
          entries.emplace_back(written, it->path());
        }
      }
      // Sorted by write time, then path, and walked from the back: the newest file that parses
      // wins and broken ones are passed over.
      std::sort(entries.begin(), entries.end());
      for (auto entry = entries.rbegin(); entry != entries.rend() && !found; ++entry) {
        found = read_archived(entry->second);
      }
    }
  }
  if (!found) {
    return std::nullopt;
  }
  // A failed restore still answers the archived transcript.
  (void)core::write_atomic(folder / kTranscriptFileName, found->bytes);
  return std::move(found->transcript);
}

core::Status save_transcript(const fs::path& folder, const Transcript& transcript) {
  std::string json;
  try {
    // Done before any file is touched, so a failure here leaves both copies as they were.
    json = transcript_json_text(transcript);
  } catch (const std::exception& failure) {
    return std::unexpected(core::app_error_io("บันทึกผลถอดเสียง", core::failure_text(failure)));
  }
  std::error_code error;
  fs::create_directories(folder / kArchiveFolder, error);
  if (error) {
    return std::unexpected(core::app_error_io("บันทึกผลถอดเสียง", error));
  }
  // The archive goes first: if it fails, the current file is untouched, and if the later write
  // fails, the archive already holds the new transcript.
  if (auto archived = core::write_atomic(
          transcript_cache_path(folder, transcript.model, transcript.prompt.value_or("")), json);
      !archived) {
    return archived;
  }
  return core::write_atomic(folder / kTranscriptFileName, json);
}

}  // namespace zorvik::stt
