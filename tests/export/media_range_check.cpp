/*
 * Checks that clips in an exported document or model stay within the media they use. The checkers
 * return an empty string when nothing is wrong, otherwise one line per problem, so a caller can
 * compare with "" and print the rest. The two XML checkers parse the text into a tree and walk it
 * twice, first to collect media lengths by id and then to hold the clips against them. Times there
 * are compared as exact fractions, so a clip ending right on its media's end isn't reported
 * through rounding. The JSON checker compares whole microseconds, and the model checker goes from
 * frames to floating-point seconds.
 */
#include "export/media_range_check.hpp"

#include "core/number_text.hpp"
#include "export/frame_math.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::exports::testing {

namespace {

// Just enough XML for the two documents: elements, attributes in quotes, text; declarations,
// the document type and comments skipped. Entities are left as written (only numbers and ids are
// read).
struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::vector<Element> children;
  std::string text;

  // Looks at direct children and returns the first match. The pointer leads into the vector, so it
  // holds only while the tree is neither changed nor destroyed.
  const Element* child(std::string_view wanted) const {
    for (const auto& c : children) {
      if (c.name == wanted) {
        return &c;
      }
    }
    return nullptr;
  }
  std::optional<std::string> attribute(const std::string& key) const {
    const auto found = attributes.find(key);
    return found == attributes.end() ? std::nullopt : std::optional(found->second);
  }
};

// Keeps a stack of the elements still open, with a nameless root at the bottom that holds the
// top-level elements. Empty input gives a root without children, not a failure.
std::optional<Element> parse_xml(std::string_view text) {
  Element root;
  // These pointers lead into the children vectors. They stay valid because elements are added only
  // to the innermost open one, whose earlier children are closed, so a reallocation never moves an
  // element still on the stack.
  std::vector<Element*> open{&root};
  std::size_t i = 0;
  const auto skip_past = [&](std::string_view end) {
    const auto at = text.find(end, i);
    if (at == std::string_view::npos) {
      return false;
    }
    i = at + end.size();
    return true;
  };
  while (i < text.size()) {
    if (text[i] != '<') {
      const auto next = text.find('<', i);
      // Without a further '<', next is npos and substr cuts the length down to the end of the
      // text. Text on both sides of a child is joined, white space included.
      open.back()->text += text.substr(i, next - i);
      i = next == std::string_view::npos ? text.size() : next;
      continue;
    }
    if (text.substr(i).starts_with("<?")) {
      if (!skip_past("?>")) {
        return std::nullopt;
      }
    } else if (text.substr(i).starts_with("<!--")) {
      if (!skip_past("-->")) {
        return std::nullopt;
      }
    } else if (text.substr(i).starts_with("<!")) {
      if (!skip_past(">")) {
        return std::nullopt;
      }
    } else if (text.substr(i).starts_with("</")) {
      // A stack of one holds just the nameless root, so there is nothing left for this tag to
      // close.
      if (!skip_past(">") || open.size() < 2) {
        return std::nullopt;
      }
      open.pop_back();
    } else {
      ++i;
      Element element;
      while (i < text.size() && text[i] != ' ' && text[i] != '>' && text[i] != '/' &&
             text[i] != '\n') {
        element.name += text[i++];
      }
      bool empty = false;
      while (i < text.size()) {
        const char c = text[i];
        if (c == '>') {
          ++i;
          break;
        }
        // A slash is seen here only outside quotes, because the attribute code jumps past the
        // closing quote. The one in duration="151/25s" therefore doesn't make the element empty.
        if (c == '/') {
          empty = true;
          ++i;
          continue;
        }
        if (c == ' ' || c == '\n' || c == '\t') {
          ++i;
          continue;
        }
        const auto equals = text.find('=', i);
        // The second condition makes sure there is a character after '=' to read as the quote.
        if (equals == std::string_view::npos || equals + 1 >= text.size()) {
          return std::nullopt;
        }
        const char quote = text[equals + 1];
        const auto close = text.find(quote, equals + 2);
        if ((quote != '"' && quote != '\'') || close == std::string_view::npos) {
          return std::nullopt;
        }
        // emplace keeps the first value when an attribute is repeated.
        element.attributes.emplace(std::string(text.substr(i, equals - i)),
                                   std::string(text.substr(equals + 2, close - equals - 2)));
        i = close + 1;
      }
      open.back()->children.push_back(std::move(element));
      if (!empty) {
        // Taken after the move into the tree, so the stack points at the stored element and not at
        // the local one.
        open.push_back(&open.back()->children.back());
      }
    }
  }
  // Anything above the root was never closed, as in a document cut short.
  if (open.size() != 1) {
    return std::nullopt;
  }
  return root;
}

// Visits a parent before its children and starts with the nameless root, so a visitor has to pick
// out its elements by name or attribute.
template <typename Visit>
void each_element(const Element& element, const Visit& visit) {
  visit(element);
  for (const auto& child : element.children) {
    each_element(child, visit);
  }
}

// An exact fraction of seconds, as FCPXML writes it: "151/25s", "6s".
// Products of two such fractions' terms pass 64 bits.
__extension__ using Wide = __int128;
// The denominator must stay positive, as the comparison multiplies across by it. The functions
// that build a fraction refuse zero and negative ones, and sums and multiples keep the sign.
// Fractions are not reduced.
struct Fraction {
  Wide num = 0;
  Wide den = 1;
};

std::optional<std::int64_t> whole(std::string_view text) {
  return core::parse_whole_integer<std::int64_t>(text);
}

// Gives no value without the trailing "s", so a missing attribute passed in as "" comes out as
// unreadable. "151/25s" becomes 151 over 25 and "6s" becomes 6 over 1.
std::optional<Fraction> fraction(std::string_view text) {
  if (!text.ends_with('s')) {
    return std::nullopt;
  }
  text.remove_suffix(1);
  const auto slash = text.find('/');
  const auto num = whole(text.substr(0, slash));
  const auto den = slash == std::string_view::npos ? std::optional<std::int64_t>(1)
                                                   : whole(text.substr(slash + 1));
  if (!num || !den || *den <= 0) {
    return std::nullopt;
  }
  return Fraction{*num, *den};
}

Fraction operator+(Fraction a, Fraction b) {
  // 4s + 151/25s gives (4 × 25 + 151 × 1) / 25 = 251/25.
  return {a.num * b.den + b.num * a.den, a.den * b.den};
}

bool operator<(Fraction a, Fraction b) {
  // Compares without dividing: 1/25 < 1/24 becomes 24 < 25.
  return a.num * b.den < b.num * a.den;
}

std::string as_text(Fraction value) {
  return fmt::format("{}/{}s", static_cast<std::int64_t>(value.num),
                     static_cast<std::int64_t>(value.den));
}

// The length of one frame at an xmeml rate element.
std::optional<Fraction> xmeml_frame(const Element* rate) {
  if (rate == nullptr || rate->child("timebase") == nullptr) {
    return std::nullopt;
  }
  const auto timebase = whole(rate->child("timebase")->text);
  if (!timebase || *timebase <= 0) {
    return std::nullopt;
  }
  const Element* ntsc = rate->child("ntsc");
  if (ntsc != nullptr && ntsc->text == "TRUE") {
    // At timebase 30 a frame lasts 1001/30000 s. The flag counts only when its text is exactly
    // TRUE.
    return Fraction{1001, *timebase * 1000};
  }
  return Fraction{1, *timebase};
}

Fraction times(Fraction frame, std::int64_t count) {
  return {frame.num * count, frame.den};
}

// The newline goes before a line and only when there is text already, so the result never ends in
// one and stays empty without errors.
void add_line(std::string& out, const std::string& line) {
  out += out.empty() ? "" : "\n";
  out += line;
}

}  // namespace

std::string fcpxml_range_errors(std::string_view document) {
  const auto root = parse_xml(document);
  if (!root) {
    return "not readable as XML";
  }
  struct Range {
    Fraction start;
    Fraction duration;
  };
  std::map<std::string, Range> assets;
  std::string errors;
  each_element(*root, [&](const Element& element) {
    if (element.name != "asset") {
      return;
    }
    // A missing start counts as zero, while a missing duration turns into "" and is reported.
    const auto start = fraction(element.attribute("start").value_or("0s"));
    const auto duration = fraction(element.attribute("duration").value_or(""));
    if (!start || !duration) {
      add_line(errors,
               fmt::format("asset {} has no readable range", element.attribute("id").value_or("")));
      return;
    }
    assets.emplace(element.attribute("id").value_or(""), Range{*start, *duration});
  });
  // A second walk, so that an element may stand before the asset it refers to.
  each_element(*root, [&](const Element& element) {
    const auto ref = element.attribute("ref");
    const auto asset = ref ? assets.find(*ref) : assets.end();
    // Skips elements without a ref, those whose ref isn't a collected asset, and assets of zero
    // duration, which set no end to check against. The first test must come first, since the
    // second reads through the iterator.
    if (asset == assets.end() || asset->second.duration.num == 0) {
      return;
    }
    const auto start = fraction(element.attribute("start").value_or("0s"));
    const auto duration = fraction(element.attribute("duration").value_or(""));
    const std::string name = element.attribute("name").value_or(*ref);
    if (!start || !duration) {
      add_line(errors, fmt::format("{} {} has no readable range", element.name, name));
      return;
    }
    const Range& media = asset->second;
    if (*start < media.start) {
      add_line(errors, fmt::format("{} {} starts at {}, before its asset's start {}", element.name,
                                   name, as_text(*start), as_text(media.start)));
    }
    // Ending exactly at the asset's end is fine. With an asset from 0s to 10s, a clip at 4s
    // lasting 151/25s ends at 251/25s = 10.04 s and is reported.
    if (media.start + media.duration < *start + *duration) {
      add_line(errors,
               fmt::format("{} {} ends at {}, past its asset's end {}", element.name, name,
                           as_text(*start + *duration), as_text(media.start + media.duration)));
    }
  });
  return errors;
}

std::string xmeml_range_errors(std::string_view document) {
  const auto root = parse_xml(document);
  if (!root) {
    return "not readable as XML";
  }
  std::map<std::string, Fraction> files;  // id to length in seconds
  each_element(*root, [&](const Element& element) {
    const Element* duration = element.child("duration");
    // A file element without a duration, such as one that only repeats an id, adds nothing here;
    // the clip check finds the length by that id.
    if (element.name != "file" || duration == nullptr) {
      return;
    }
    const auto frame = xmeml_frame(element.child("rate"));
    const auto count = whole(duration->text);
    if (frame && count) {
      // Stored in seconds because a file may have another rate than the clip that uses it.
      files.emplace(element.attribute("id").value_or(""), times(*frame, *count));
    }
  });
  std::string errors;
  each_element(*root, [&](const Element& element) {
    if (element.name != "clipitem") {
      return;
    }
    const std::string id = element.attribute("id").value_or("");
    const Element* in = element.child("in");
    const Element* out = element.child("out");
    const Element* duration = element.child("duration");
    const auto frame = xmeml_frame(element.child("rate"));
    const auto first = in ? whole(in->text) : std::nullopt;
    const auto last = out ? whole(out->text) : std::nullopt;
    const auto length = duration ? whole(duration->text) : std::nullopt;
    // A clip that lacks one of these values, or has one that isn't a number, is reported once and
    // not checked further.
    if (!frame || !first || !last || !length) {
      add_line(errors, fmt::format("clipitem {} has no readable range", id));
      return;
    }
    if (*first < 0 || *last < *first) {
      add_line(errors, fmt::format("clipitem {} runs from {} to {}", id, *first, *last));
    }
    // The out point is the frame after the last one used, so it may equal the duration.
    if (*last > *length) {
      add_line(errors, fmt::format("clipitem {} ends at frame {}, past its duration {}", id, *last,
                                   *length));
    }
    const Element* file = element.child("file");
    const auto media = file ? files.find(file->attribute("id").value_or("")) : files.end();
    // 300 frames of a clip at 25 fps last 12 s, which is past the end of a file of 300 frames at
    // 30 fps, or 10 s, though the counts are equal.
    if (media != files.end() && media->second < times(*frame, *last)) {
      add_line(errors, fmt::format("clipitem {} ends at {}, past its file's end {}", id,
                                   as_text(times(*frame, *last)), as_text(media->second)));
    }
  });
  return errors;
}

// The videos and audios lists under materials, and the tracks with their segments, must be
// present: operator[] on a const json object can't add a missing key. An empty list is fine.
std::string capcut_range_errors(const nlohmann::json& content) {
  std::map<std::string, std::int64_t> lengths;  // material id to duration, photos left out
  for (const char* kind : {"videos", "audios"}) {
    for (const auto& material : content["materials"][kind]) {
      if (material.value("type", "") != "photo" && material.contains("duration")) {
        lengths.emplace(material["id"].get<std::string>(),
                        material["duration"].get<std::int64_t>());
      }
    }
  }
  std::string errors;
  for (const auto& track : content["tracks"]) {
    for (const auto& segment : track["segments"]) {
      const auto found = lengths.find(segment.value("material_id", ""));
      // Photos were never collected, so their segments stop here, along with segments whose source
      // range is absent or null.
      if (found == lengths.end() || !segment.contains("source_timerange") ||
          !segment["source_timerange"].is_object()) {
        continue;
      }
      const auto& range = segment["source_timerange"];
      const auto start = range["start"].get<std::int64_t>();
      const auto end = start + range["duration"].get<std::int64_t>();
      // For a material of 5,000,000 us, a segment from 4,000,000 lasting 1,000,000 just fits; one
      // microsecond more is reported.
      if (start < 0 || end > found->second) {
        add_line(errors, fmt::format("segment {} runs {}..{} us of a {} us material",
                                     segment.value("id", ""), start, end, found->second));
      }
    }
  }
  return errors;
}

std::string model_range_errors(const ExportModel& model) {
  std::string errors;
  const auto check = [&](const ExportClip& clip, std::string_view track) {
    // Source and timeline spans must have the same number of frames, as 10..40 for 100..130 does.
    // The check needs no file facts, so it runs for stills as well.
    if (clip.source_in < 0 || clip.source_out - clip.source_in != clip.end - clip.start) {
      add_line(errors,
               fmt::format("{} clip {} has source {}..{} for timeline {}..{}", track, clip.path,
                           clip.source_in, clip.source_out, clip.start, clip.end));
    }
    const auto* facts = find_source_facts(model.sources, clip.path);
    // Written as a negated comparison so that a NaN duration is left out along with zero and
    // negative ones.
    if (facts == nullptr || facts->is_still || !(facts->duration > 0)) {
      return;
    }
    // source_out counts frames at the timeline's rate, not the file's: frame 300 at 30 NTSC is
    // 10.01 s.
    const double end = frames_to_seconds(clip.source_out, model.rate);
    if (end > facts->duration + 1e-6) {  // a probe gives six decimals
      add_line(errors, fmt::format("{} clip {} ends at {:.6f} s, past its file's {:.6f} s", track,
                                   clip.path, end, facts->duration));
    }
  };
  for (const auto& clip : model.video) {
    check(clip, "main");
  }
  for (const auto& clip : model.broll) {
    check(clip, "b-roll");
  }
  for (const auto& clip : model.cutaways) {
    check(clip, "speaker");
  }
  for (const auto& clip : model.audio) {
    check(clip, "sound");
  }
  return errors;
}

}  // namespace zorvik::exports::testing
