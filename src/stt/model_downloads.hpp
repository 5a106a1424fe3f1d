// Installing and removing Whisper models and engine packs: one download per item at a time,
// the exact size and pinned digest checked, packs unpacked flat into their folder, and the
// install recorded so the files are checked again before they run.
#pragma once

#include "core/app_error.hpp"
#include "core/job_context.hpp"
#include "stt/catalogue.hpp"
#include "stt/local_run.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::stt {

// `job_id` when given and not empty, else "sttdl-" and the id's ASCII letters and digits.
std::string download_job_id(std::string_view id, const std::optional<std::string>& job_id);

// The model or pack steps; `invalid_request` "ชุดนี้ใช้กับเครื่องนี้ไม่ได้" for an id that is
// neither, and for a pack this platform pins no build of.
core::Status download_item(std::string_view id, const SttPaths& paths, const core::JobContext& job);

// Removes a model (with its part file and install record) or a pack folder (with its zip).
core::Status delete_item(std::string_view id, const SttPaths& paths);

// The bytes an unfinished download of `destination` ("<destination>.part") holds so far; 0 when
// there is none or it cannot be read.
std::uint64_t partial_download_bytes(const std::filesystem::path& destination);

// Passes when the folder's volume has `needed` + 200 MB free, or when that cannot be read.
core::Status check_free_space(const std::filesystem::path& folder, std::uint64_t needed);

// The engine's file names: whisper-cli and its shared libraries (ggml*, whisper, CUDA runtime).
bool is_engine_file(std::string_view name);

// Every engine file of the zip written flat into `target` (created); the number written.
std::expected<std::size_t, std::string> unzip_engine_pack(const std::filesystem::path& zip,
                                                          const std::filesystem::path& target);

// From a verified zip: unpacked into "<tag>.tmp", recorded, and moved into place as the pack
// folder; an old pack folder is moved aside first and put back when the new one cannot be.
core::Status install_engine_pack(const std::filesystem::path& zip, const EnginePack& pack,
                                 const SttPaths& paths);

// The verified download of one file (resumable `.part`, exact size, SHA-256), progress mapped
// to phase "download" within `share` of the job's bar.
core::Status fetch_verified(const std::string& url, const std::filesystem::path& destination,
                            std::uint64_t size, std::string_view sha256, core::ProgressShare share,
                            const core::JobContext& job);

}  // namespace zorvik::stt
