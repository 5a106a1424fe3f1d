/*
 * Decides whether an animation request may run and derives the numbers a render is built on,
 * without touching the disk or a browser. check_render_request takes the checks in a fixed order
 * and stops at the first that fails, whereas lint_animation_document gathers its problems so they
 * can be shown together. The lint does not parse HTML: it looks for fixed pieces of text in a
 * lower-cased copy, so a forbidden word inside a comment or visible text is refused as well. The
 * two record tables tie the members of request and reply to their outside names.
 */
#include "animation/render_request.hpp"

#include "animation/animation_texts.hpp"
#include "core/ascii_text.hpp"
#include "core/record.hpp"
#include "core/utf8.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorvik::animation {
namespace {

// Both ends of these ranges are allowed.
constexpr std::uint32_t kMinSide = 16;
constexpr std::uint32_t kMaxSide = 2160;
constexpr double kMinDuration = 0.5;
constexpr double kMaxDuration = 30;

// Sides must be even because the encoder's yuv420p output stores colour at half size both ways:
// 1080 passes, 1081 is refused.
bool valid_side(std::uint32_t side) {
  return side >= kMinSide && side <= kMaxSide && side % 2 == 0;
}

// Moves `at` past one code point and tells whether it was white space, so callers can loop on it
// alone.
bool is_unicode_white_space_at(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  const char32_t cp = core::next_code_point(text, at);
  // Passing the end marks a sequence that is cut off. Stepping one byte from the start keeps the
  // scan moving and `at` inside the text.
  if (at > text.size()) {
    at = start + 1;
    return false;
  }
  return core::is_unicode_space(cp);
}

// True for an empty text as well, which is how an empty document gets reported.
bool only_white_space(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    if (!is_unicode_white_space_at(text, at)) {
      return false;
    }
  }
  return true;
}

// The lower-cased copy the content tests read: the four namespace names an inline SVG or XHTML
// fragment may declare are taken out, so only addresses the page would load remain.
std::string lint_copy(std::string_view document) {
  std::string copy = core::ascii_lower(document);
  static constexpr std::string_view kNamespaces[] = {
      "http://www.w3.org/2000/svg",
      "http://www.w3.org/1999/xlink",
      "http://www.w3.org/1999/xhtml",
      "http://www.w3.org/xml/1998/namespace",
  };
  for (const std::string_view name : kNamespaces) {
    for (auto at = copy.find(name); at != std::string::npos; at = copy.find(name, at)) {
      copy.erase(at, name.size());
    }
  }
  return copy;
}

// Splits the inside of a script tag at white space and "/", as an HTML parser separates its
// attributes, and answers whether one of the pieces is a `src` attribute.
bool script_tag_has_src(std::string_view tag) {
  // Compares from the start of the piece, so `data-src=` and `srcset=` do not count. A bare `src`
  // does, which covers `src = "a.js"` written with spaces.
  const auto is_src = [](std::string_view token) {
    return token == "src" || token.starts_with("src=");
  };
  std::size_t token_start = 0;
  std::size_t at = 0;
  while (at < tag.size()) {
    const std::size_t here = at;
    // For "/" the right-hand side is not evaluated and `at` stays put; the max on the next line
    // then supplies the one-byte step. Without it the loop would not end.
    const bool separator = tag[here] == '/' || is_unicode_white_space_at(tag, at);
    at = std::max(at, here + 1);
    if (separator) {
      // Two separators in a row give an empty piece, which matches nothing. `<script defer
      // src="a.js"` is tested as `<script`, `defer` and `src="a.js"`.
      if (is_src(tag.substr(token_start, here - token_start))) {
        return true;
      }
      token_start = at;
    }
  }
  // The last piece has no separator after it, so the loop has not tested it yet.
  return is_src(tag.substr(token_start));
}

}  // namespace

const core::record::Table& RenderParams::fields() {
  namespace record = core::record;
  // The order is part of the interface, because the list form is read by position. New members
  // belong at the end and need a default if older lists are to stay readable.
  static constexpr record::Field kFields[] = {
      record::required<&RenderParams::key>("key"),
      record::required<&RenderParams::document>("document"),
      record::required<&RenderParams::source>("source"),
      record::required<&RenderParams::width>("width"),
      record::required<&RenderParams::height>("height"),
      record::required<&RenderParams::fps>("fps"),
      record::required<&RenderParams::duration_sec>("durationSec"),
      record::defaulted<&RenderParams::force>("force"),
  };
  static constexpr record::Table kTable{"RenderParams", kFields, record::Form::object_or_list};
  return kTable;
}

const core::record::Table& RenderResult::fields() {
  namespace record = core::record;
  // Outside names are camel case: `html_rel_path` is written as `htmlRelPath`. Renaming a string
  // here changes the reply its readers see.
  static constexpr record::Field kFields[] = {
      record::written<&RenderResult::path>("path"),
      record::written<&RenderResult::rel_path>("relPath"),
      record::written<&RenderResult::html_rel_path>("htmlRelPath"),
      record::written<&RenderResult::cached>("cached"),
      record::written<&RenderResult::frames>("frames"),
      record::written<&RenderResult::duration_sec>("durationSec"),
      record::written<&RenderResult::width>("width"),
      record::written<&RenderResult::height>("height"),
      record::written<&RenderResult::fps>("fps"),
      record::written<&RenderResult::blocked>("blocked"),
      record::written<&RenderResult::size>("size"),
      record::written<&RenderResult::elapsed_ms>("elapsedMs"),
  };
  static constexpr record::Table kTable{"AnimationRenderResult", kFields};
  return kTable;
}

core::Status check_render_params(const RenderParams& params) {
  if (!valid_side(params.width) || !valid_side(params.height)) {
    return std::unexpected(core::app_error_new(
        "invalid_request", fmt::format(texts::kBadSize, params.width, params.height)));
  }
  // Together with the longest duration this bounds a render at 60 × 30 = 1800 frames.
  if (params.fps < 1 || params.fps > 60) {
    return std::unexpected(
        core::app_error_new("invalid_request", fmt::format(texts::kBadFps, params.fps)));
  }
  // The finite test is needed for NaN, which compares false with both limits and would otherwise
  // pass.
  if (!std::isfinite(params.duration_sec) || params.duration_sec < kMinDuration ||
      params.duration_sec > kMaxDuration) {
    return std::unexpected(core::app_error_new(
        "invalid_request", fmt::format(texts::kBadDuration, kMinDuration, kMaxDuration)));
  }
  return {};
}

// The key becomes a file name, so "/", "\" and "." are left out: it can neither name another
// folder nor alter the extension. `abc` fails on length and `ab_cd` on the underscore.
bool valid_animation_key(std::string_view key) {
  return key.size() >= 4 && key.size() <= 64 && std::ranges::all_of(key, [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-';
         });
}

// 30 fps over 2.5 seconds gives 75 frames; 24 fps over 0.52 seconds gives 12.48, rounded to 12.
std::uint32_t frame_count(std::uint32_t fps, double duration_sec) {
  const double frames = std::round(static_cast<double>(fps) * duration_sec);
  // Converting a double outside the range of uint32 is undefined, so the value is brought into
  // range first. Infinity and NaN become 0 and so end up as one frame.
  const double clamped = std::clamp(std::isfinite(frames) ? frames : 0.0, 0.0,
                                    static_cast<double>(std::numeric_limits<std::uint32_t>::max()));
  return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(clamped));
}

// 300 frames get 45 + 180 = 225 seconds. The cap is reached at 1425 frames.
double render_time_limit_secs(std::uint32_t frames) {
  return std::min(45.0 + 0.6 * static_cast<double>(frames), 900.0);
}

std::vector<std::string> lint_animation_document(std::string_view document) {
  std::vector<std::string> problems;
  if (only_white_space(document)) {
    problems.emplace_back(texts::kEmptyDocument);
  }
  if (document.size() > kMaxDocumentBytes) {
    problems.push_back(
        fmt::format(texts::kDocumentOverLimit, document.size() / 1024, kMaxDocumentBytes / 1024));
  }
  // Made after the size test, which must measure the document as sent, before the namespace names
  // are taken out.
  const std::string copy = lint_copy(document);
  // `data:` is not listed, so pictures and fonts embedded in the page pass.
  static constexpr std::string_view kLinks[] = {
      "http://",   "https://",    "ws://",   "wss://", "ftp://",      "file:",
      "blob:http", "filesystem:", "chrome:", "edge:",  "javascript:",
  };
  for (const std::string_view link : kLinks) {
    if (copy.find(link) != std::string::npos) {
      problems.push_back(fmt::format(texts::kNoOutsideLinks, link));
    }
  }
  // Addresses starting with "//" take over the scheme of the page, so the list above cannot see
  // them. The variants cover double quotes, single quotes and none.
  static constexpr std::string_view kLoads[] = {
      "src=\"//", "src='//", "src=//",   "href=\"//", "href='//",
      "href=//",  "url(//",  "url(\"//", "url('//",   "@import",
  };
  for (const std::string_view load : kLoads) {
    if (copy.find(load) != std::string::npos) {
      problems.push_back(fmt::format(texts::kNoOutsideLoads, load));
    }
  }
  // The names have no closing bracket, so longer tags that begin alike are caught too: `<frameset`
  // falls under `<frame`.
  static constexpr std::string_view kTags[] = {
      "<iframe", "<frame", "<object", "<embed", "<link", "<base", "<form", "<portal", "<applet",
  };
  for (const std::string_view tag : kTags) {
    if (copy.find(tag) != std::string::npos) {
      problems.push_back(fmt::format(texts::kNoSuchTag, tag));
    }
  }
  // The text from `at` up to the next ">", or to the end of the document when the tag is not
  // closed.
  const auto tag_text = [&](std::size_t at) {
    const auto end = copy.find('>', at);
    return std::string_view(copy).substr(at,
                                         end == std::string::npos ? std::string::npos : end - at);
  };
  for (auto at = copy.find("<script"); at != std::string::npos; at = copy.find("<script", at + 1)) {
    if (script_tag_has_src(tag_text(at))) {
      problems.emplace_back(texts::kNoScriptSrc);
      // One report is enough, however many script tags have the attribute.
      break;
    }
  }
  // Content security policy is the one http-equiv let through. Its name has to follow the
  // attribute within the same tag, so `http-equiv="refresh"` is refused.
  for (auto at = copy.find("http-equiv"); at != std::string::npos;
       at = copy.find("http-equiv", at + 1)) {
    if (tag_text(at).find("content-security-policy") == std::string_view::npos) {
      problems.emplace_back(texts::kNoMetaRefresh);
      break;
    }
  }
  return problems;
}

// The lint comes last because it reads through the whole document, while the checks before it look
// at a few numbers and lengths.
core::Status check_render_request(const RenderParams& params) {
  if (auto checked = check_render_params(params); !checked) {
    return checked;
  }
  if (!valid_animation_key(params.key)) {
    return std::unexpected(
        core::app_error_new("invalid_request", std::string(texts::kBadAnimationId)));
  }
  if (params.source.size() > kMaxSourceBytes) {
    return std::unexpected(core::app_error_new(
        "invalid_request", fmt::format(texts::kSourceTooLong, params.source.size() / 1024)));
  }
  if (const auto problems = lint_animation_document(params.document); !problems.empty()) {
    return std::unexpected(core::app_error_new("invalid_animation",
                                               fmt::format("{}", fmt::join(problems, " \u00b7 "))));
  }
  return {};
}

}  // namespace zorvik::animation
