/*
 * Works in two passes: it first loads a transcript for the sources that have one, keyed by source
 * key, then walks the ranges in order with a running offset and copies out the overlapping words.
 * Reading up front means a source used by several ranges is read from disk once.
 */
#include "render/timeline_words.hpp"

#include "core/test_point.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/source_manifest.hpp"
#include "render/stab_data.hpp"
#include "stt/transcript.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace zorvik::render {

namespace fs = std::filesystem;

namespace {

// Rounds to the nearest millisecond, so 1.23456 becomes 1.235.
double word_time_ms(double seconds) {
  return std::round(seconds * 1000.0) / 1000.0;
}

}  // namespace

const core::record::Table& TimelineWord::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&TimelineWord::text>("text"),
      record::written<&TimelineWord::start>("start"),
      record::written<&TimelineWord::end>("end"),
      record::written<&TimelineWord::type>("type"),
      record::written<&TimelineWord::speaker>("speaker"),
      record::written<&TimelineWord::source>("source"),
      record::written<&TimelineWord::range_index>("rangeIndex"),
  };
  static constexpr record::Table kTable{"TimelineWord", kFields};
  return kTable;
}

std::vector<TimelineWord> timeline_words(const Edl& edl, const fs::path& project_dir) {
  std::map<std::string, stt::Transcript, std::less<>> transcripts;
  for (const auto& [key, path] : edl.sources) {
    core::test_point(kTimelineWordsSourcePoint);
    const fs::path resolved = media::ffmpeg_path_arg(fs::path(path), project_dir);
    const auto id = source_manifest_for_path(project_dir, resolved.string());
    // The id names a folder under the project: only the form the import gives is used.
    if (!id || !media::is_source_id(*id)) {
      continue;
    }
    if (auto transcript = stt::read_transcript(media::media_source_dir(project_dir, *id))) {
      transcripts.emplace(key, std::move(*transcript));
    }
  }

  std::vector<TimelineWord> words;
  double offset = 0;
  for (std::size_t i = 0; i < edl.ranges.size(); ++i) {
    const Range& range = edl.ranges[i];
    const auto transcript = transcripts.find(range.source);
    if (transcript != transcripts.end()) {
      for (const auto& word : transcript->second.words) {
        // The overlap tests are negated so that a NaN time drops the word. A word that only
        // touches an edge, ending exactly at the range's start, is left out too.
        if (word.type == "spacing" || !(word.end > range.start) || !(word.start < range.end)) {
          continue;
        }
        const double start = std::max(word.start, range.start) - range.start + offset;
        // A range 10 to 14 that plays from 5 turns a word at 9.8 to 10.4 into 5 to 5.4. The outer
        // max keeps a word whose end precedes its start from getting a negative length.
        const double end = std::max(std::min(word.end, range.end) - range.start + offset, start);
        words.push_back(TimelineWord{.text = word.text,
                                     .start = word_time_ms(start),
                                     .end = word_time_ms(end),
                                     .type = word.type,
                                     .speaker = word.speaker,
                                     .source = range.source,
                                     .range_index = i});
      }
    }
    // Outside the transcript check, so a range without words still pushes the later ones back.
    offset += range.end - range.start;
  }
  return words;
}

}  // namespace zorvik::render
