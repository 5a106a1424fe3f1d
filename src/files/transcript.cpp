/*
 * Maps the transcript and its words to JSON field tables, from which `transcript_json_text` writes
 * the stored text through `core::record::write`.
 */
#include "files/transcript.hpp"

#include <nlohmann/json.hpp>

namespace zorvik::files {

const core::record::Table& Word::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&Word::text>("text"),       record::required<&Word::start>("start"),
      record::required<&Word::end>("end"),         record::required<&Word::type>("type"),
      record::optional<&Word::speaker>("speaker"),
  };
  // Static because callers get a reference to it.
  static constexpr record::Table kTable{"TranscriptWord", kFields};
  return kTable;
}

const core::record::Table& Transcript::fields() {
  namespace record = core::record;
  // `words` carries its own upper bound, as a long transcript passes the usual list limit.
  static constexpr record::Field kFields[] = {
      record::required<&Transcript::words>("words").up_to(kMaxTranscriptWords),
      record::optional<&Transcript::language>("language"),
      record::required<&Transcript::duration>("duration"),
      record::required<&Transcript::text>("text"),
      record::required<&Transcript::model>("model"),
      record::required<&Transcript::chunks>("chunks"),
      record::optional<&Transcript::prompt>("prompt", record::Empty::omit),
  };
  static constexpr record::Table kTable{"Transcript", kFields};
  return kTable;
}

// Invalid UTF-8 in a text becomes U+FFFD; the default handler of `dump` would throw on it, and one
// bad byte would lose the whole transcript.
std::string transcript_json_text(const Transcript& transcript) {
  return core::record::write(transcript)
      .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace zorvik::files
