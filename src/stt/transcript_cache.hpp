// Every transcript a job makes is kept twice in its source folder: as the current
// `transcript.json` and as an archived copy under `transcripts/` named after the model and the
// prompt that made it. Before transcribing again, a job asks here for a fitting one.
#pragma once

#include "core/app_error.hpp"
#include "stt/transcript.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::stt {

// ASCII letters, digits, "-", "." and "_" kept, everything else "_"; "unknown" when empty or
// only dots.
std::string sanitize_cache_name(std::string_view text);

// <folder>/transcripts/<sanitized model>[__p<12 hex digits of the prompt's SHA-256>].json
std::filesystem::path transcript_cache_path(const std::filesystem::path& folder,
                                            std::string_view model, std::string_view prompt);

// The current transcript when it fits, else an archived one, restored as the current file
// (byte for byte). Without a prompt the model alone decides. Never fails.
std::optional<Transcript> restore_cached_transcript(const std::filesystem::path& folder,
                                                    std::string_view model,
                                                    const std::optional<std::string>& prompt);

// The archived copy, then `transcript.json`; the first failure stops (context "บันทึกผลถอดเสียง"
// for the folder, "บันทึกไฟล์" for the writes).
core::Status save_transcript(const std::filesystem::path& folder, const Transcript& transcript);

}  // namespace zorvik::stt
