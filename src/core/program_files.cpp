/*
 * Recognises temporary files by the shape of their names alone, without touching the disk, and
 * reads the writer's process id back out. `program_temp_owner` tries one matcher per shape; each
 * strips a fixed ending, then parses what is left. A name that misses its shape in any part yields
 * nothing rather than a guess.
 */
#include "core/program_files.hpp"

#include "core/number_text.hpp"

#include <climits>

namespace zorvik::core {
namespace {

std::optional<std::uint64_t> digits_value(std::string_view text) {
  return parse_whole_integer<std::uint64_t>(text);
}

bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Zero is refused because `kill` takes it for the caller's own process group, and a value above
// INT_MAX would not survive the cast.
std::optional<pid_t> pid_value(std::string_view text) {
  const auto value = digits_value(text);
  if (!value || *value == 0 || *value > static_cast<std::uint64_t>(INT_MAX)) {
    return std::nullopt;
  }
  return static_cast<pid_t>(*value);
}

// "<pid>-<n>": the process and its count.
std::optional<pid_t> process_tag_pid(std::string_view tag) {
  const auto dash = tag.find('-');
  if (dash == std::string_view::npos || !all_digits(tag.substr(dash + 1))) {
    return std::nullopt;
  }
  return pid_value(tag.substr(0, dash));
}

// ".<name>.<pid>.<nanoseconds>.tmp" with a name that is not empty.
std::optional<TempOwner> replace_temp_owner(std::string_view name) {
  constexpr std::string_view kSuffix = ".tmp";
  // The length test also stops ".tmp" itself, whose single dot would count as both start and
  // ending and make the length below wrap round.
  if (!name.starts_with('.') || !name.ends_with(kSuffix) || name.size() <= 1 + kSuffix.size()) {
    return std::nullopt;
  }
  std::string_view rest = name.substr(1, name.size() - 1 - kSuffix.size());
  // Cut from the right, since the name may hold dots: ".a.json.812.99.tmp" gives 99, then 812, and
  // leaves "a.json".
  const auto nanos_dot = rest.rfind('.');
  if (nanos_dot == std::string_view::npos) {
    return std::nullopt;
  }
  const auto nanos = digits_value(rest.substr(nanos_dot + 1));
  rest = rest.substr(0, nanos_dot);
  const auto pid_dot = rest.rfind('.');
  if (!nanos || pid_dot == std::string_view::npos || pid_dot == 0) {
    return std::nullopt;
  }
  const auto pid = pid_value(rest.substr(pid_dot + 1));
  if (!pid) {
    return std::nullopt;
  }
  return TempOwner{*pid, *nanos};
}

// "<stem>.<pid>-<n>.part.<ext>" or "<stem>.<pid>-<n>.<kind>.part.<ext>", the stem not empty.
std::optional<TempOwner> part_output_owner(std::string_view name) {
  const auto ext_dot = name.rfind('.');
  if (ext_dot == std::string_view::npos || ext_dot + 1 == name.size()) {
    return std::nullopt;
  }
  std::string_view rest = name.substr(0, ext_dot);
  constexpr std::string_view kPart = ".part";
  if (!rest.ends_with(kPart)) {
    return std::nullopt;
  }
  rest.remove_suffix(kPart.size());
  // Two rounds, for the shapes without and with a kind: "clip.812-3.wav.part.flac" is down to
  // "clip.812-3.wav" here, "wav" is no tag, and the second round finds 812.
  for (int kinds = 0; kinds < 2; ++kinds) {
    const auto dot = rest.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
      return std::nullopt;
    }
    if (const auto pid = process_tag_pid(rest.substr(dot + 1))) {
      return TempOwner{*pid, std::nullopt};
    }
    rest = rest.substr(0, dot);
  }
  return std::nullopt;
}

// ".<milliseconds>-<pid>.thumb.jpg".
std::optional<TempOwner> library_picture_owner(std::string_view name) {
  constexpr std::string_view kSuffix = ".thumb.jpg";
  if (!name.starts_with('.') || !name.ends_with(kSuffix)) {
    return std::nullopt;
  }
  // For the bare ".thumb.jpg" the length wraps to npos, leaving "thumb.jpg", which has no dash and
  // is refused below.
  const auto middle = name.substr(1, name.size() - 1 - kSuffix.size());
  const auto dash = middle.find('-');
  if (dash == std::string_view::npos) {
    return std::nullopt;
  }
  const auto millis = digits_value(middle.substr(0, dash));
  const auto pid = pid_value(middle.substr(dash + 1));
  // The bound on the milliseconds keeps the multiplication below from overflowing.
  if (!millis || !pid || *millis > UINT64_MAX / 1'000'000) {
    return std::nullopt;
  }
  return TempOwner{*pid, *millis * 1'000'000};
}

}  // namespace

std::optional<TempOwner> program_temp_owner(std::string_view name, bool part_outputs) {
  // The order does not affect the answer: the endings of the three shapes exclude one another.
  if (auto owner = replace_temp_owner(name)) {
    return owner;
  }
  if (auto owner = library_picture_owner(name)) {
    return owner;
  }
  if (part_outputs) {
    return part_output_owner(name);
  }
  return std::nullopt;
}

bool is_replace_temp_of(std::string_view name, std::string_view target) {
  if (!name.starts_with('.') || !name.ends_with(".tmp")) {
    return false;
  }
  auto middle = name.substr(1, name.size() - 1 - 4);
  if (!middle.starts_with(target) || middle.size() <= target.size() ||
      middle[target.size()] != '.') {
    return false;
  }
  // The dot after the target was checked above, so target "a" does not claim ".a.json.1.2.tmp":
  // what remains is "json.1.2", and "json" is not digits.
  middle.remove_prefix(target.size() + 1);
  const auto dot = middle.find('.');
  return dot != std::string_view::npos && all_digits(middle.substr(0, dot)) &&
         all_digits(middle.substr(dot + 1));
}

}  // namespace zorvik::core
