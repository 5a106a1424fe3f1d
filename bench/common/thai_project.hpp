// Generated project documents for the store benchmarks: a Thai transcript with word timings and
// a list of clips, the shape the page saves, grown to a wanted size.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace zorvik::bench {

// A project's `data`, about `bytes` long once written with two-space indentation. The same seed
// gives the same document.
nlohmann::json thai_project_data(std::size_t bytes, std::uint32_t seed);

// The bytes the store keeps for `data`: its envelope, two-space indentation, no final newline.
std::string project_file_bytes(const nlohmann::json& data, std::uint64_t saved_at);

}  // namespace zorvik::bench
