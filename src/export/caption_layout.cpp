/*
 * Cuts a caption's text into plain and popped runs and finds the vertical centre of its block of
 * lines. The functions keep no state, and the runs joined together give the text back unchanged.
 * The line count is what a caller passes on to the centring.
 */
#include "export/caption_layout.hpp"

#include "core/app_error.hpp"

#include <algorithm>
#include <cmath>

namespace zorvik::exports {

namespace {

// The byte length of the UTF-8 character starting with `lead` (1 for a stray byte).
std::size_t char_length(unsigned char lead) {
  if (lead >= 0xF0) {
    return 4;
  }
  if (lead >= 0xE0) {
    return 3;
  }
  if (lead >= 0xC0) {
    return 2;
  }
  return 1;
}

}  // namespace

std::vector<CaptionRun> caption_runs(std::string_view text, const std::vector<std::string>& pops) {
  std::vector<std::string> words;
  for (const auto& pop : pops) {
    auto word = core::trim_unicode(pop);
    if (!word.empty()) {
      words.push_back(std::move(word));
    }
  }
  // Longest first, so that with "super" and "superman" the longer word wins where both match.
  std::stable_sort(words.begin(), words.end(),
                   [](const auto& a, const auto& b) { return a.size() > b.size(); });
  words.erase(std::unique(words.begin(), words.end()), words.end());

  std::vector<CaptionRun> runs;
  std::string plain;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto rest = text.substr(i);
    const auto match = std::find_if(words.begin(), words.end(),
                                    [&](const auto& word) { return rest.starts_with(word); });
    if (match != words.end()) {
      if (!plain.empty()) {
        runs.push_back({std::move(plain), false});
        plain.clear();
      }
      runs.push_back({*match, true});
      i += match->size();
      continue;
    }
    // The step is cut to what is left, so a character broken off at the end stays inside the text.
    const std::size_t length =
        std::min(char_length(static_cast<unsigned char>(text[i])), text.size() - i);
    plain.append(text.substr(i, length));
    i += length;
  }
  if (!plain.empty()) {
    runs.push_back({std::move(plain), false});
  }
  return runs;
}

double caption_center_y(double size, CaptionPosition position, std::size_t lines,
                        std::uint32_t width, std::uint32_t height) {
  // Zero lines count as one. Two lines of size 50 make 2 * 66 = 132 pixels.
  const double block =
      static_cast<double>(std::max<std::size_t>(lines, 1)) * std::round(size * 1.32);
  const bool portrait = height > width;
  const double h = height;
  double y = 0;
  switch (position) {
    case CaptionPosition::top:
      y = portrait ? h * 0.14 : h * 0.08;
      break;
    case CaptionPosition::middle:
      y = h * 0.5 - block * 0.5;
      break;
    case CaptionPosition::bottom:
      y = portrait ? h * 0.8 - block : h * 0.9 - block;
      break;
  }
  // Until here y is the block's top edge. At the bottom of a portrait frame 1920 high, that block
  // starts at 1404 and is centred at 1470.
  return std::round(y) + block * 0.5;
}

std::size_t caption_line_count(std::string_view text) {
  if (text.empty()) {
    return 0;
  }
  const auto feeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  return text.back() == '\n' ? feeds : feeds + 1;
}

}  // namespace zorvik::exports
