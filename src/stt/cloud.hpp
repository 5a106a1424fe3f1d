// The cloud engine: each audio chunk uploaded to the ElevenLabs speech-to-text service (model
// `scribe_v2`), its answer mapped to words shifted by the chunk's start, and the raw answers
// kept in `scribe_raw.json`.
#pragma once

#include "core/app_error.hpp"
#include "core/http.hpp"
#include "stt/local_run.hpp"
#include "stt/transcript.hpp"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::stt {

inline constexpr std::string_view kCloudModel = "scribe_v2";
inline constexpr std::string_view kCloudEndpoint = "https://api.elevenlabs.io/v1/speech-to-text";

// One answered chunk in `scribe_raw.json` (cloud.cpp).
struct CloudRawEntry;

struct CloudMergeState {
  std::vector<Word> words;
  std::string text;
  std::optional<std::string> language;
  // The raw entries, one per answered chunk; made on first use.
  std::shared_ptr<std::vector<CloudRawEntry>> raw;
};

// 300 s plus 20 s for each whole MiB of the chunk.
std::chrono::seconds cloud_timeout(std::uint64_t bytes);

// The status table of the service's answers; the detail is "HTTP <status>: <body cut to 2000>".
core::AppError map_cloud_status(int status, std::string_view body);
core::AppError map_cloud_send_error(const core::http::TransportError& error);

// The reply's words, text, language and raw entry added to the state.
void merge_cloud_reply(CloudMergeState& state, double offset, const nlohmann::ordered_json& reply);

struct CloudChunk {
  std::string bytes;
  double offset = 0;
  std::size_t index = 0;
  std::size_t count = 1;
  double base = 0;
  double step = 0;
};

core::Status transcribe_chunk_cloud(const CloudChunk& chunk,
                                    const std::optional<std::string>& language,
                                    const std::string& key, const core::JobContext& job,
                                    CloudMergeState& state);

// The transcript of a finished cloud job; `scribe_raw.json` written in the source folder.
core::Result<Transcript> finish_cloud_job(CloudMergeState state,
                                          const std::filesystem::path& source_folder,
                                          const std::optional<std::string>& language,
                                          double duration, std::size_t chunks);

}  // namespace zorvik::stt
