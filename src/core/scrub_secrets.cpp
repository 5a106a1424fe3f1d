#include "core/scrub_secrets.hpp"

#include "core/utf8.hpp"

#include <re2/re2.h>

namespace zorvik::core {
namespace {

// A parameter or member name that marks its value as a secret.
#define ZORVIK_SECRET_NAME "[A-Za-z0-9_.-]*(?:key|token|secret|password|signature)[A-Za-z0-9_.-]*"

const RE2& bearer_pattern() {
  static const RE2 pattern(R"re((?i)\b(bearer)\s+[A-Za-z0-9._~+/=-]+)re");
  return pattern;
}

const RE2& json_member_pattern() {
  // Also in JSON that is itself escaped inside a string (\"api_key\":\"…\"). The value ends at
  // the first quote, escaped or not.
  static const RE2 pattern(R"re((?i)(\\?")re" ZORVIK_SECRET_NAME
                           R"re(\\?"\s*:\s*\\?")(?:[^"\\]|\\[^"])*)re");
  return pattern;
}

const RE2& assignment_pattern() {
  // Preceded by the start, "?", "&", ";", white space or punctuation, so that only whole names
  // match; the value runs to the next separator of query strings and command lines.
  static const RE2 pattern(R"re((?i)((?:^|[^A-Za-z0-9_.-]))re" ZORVIK_SECRET_NAME
                           R"re(=)[^&\s"',;]+)re");
  return pattern;
}

const RE2& home_pattern() {
  // Only where a path starts (not inside a web address such as "https://site/home/page", nor a
  // front-end route "#/home/…").
  static const RE2 pattern(R"re((^|[^A-Za-z0-9_.#-])/home/[^/\s"'<>|:]+)re");
  return pattern;
}

#undef ZORVIK_SECRET_NAME

}  // namespace

std::string scrub_secrets(std::string_view text, std::size_t limit) {
  std::string scrubbed = utf8_lossy(text);
  RE2::GlobalReplace(&scrubbed, bearer_pattern(), "\\1 [redacted]");
  RE2::GlobalReplace(&scrubbed, json_member_pattern(), "\\1[redacted]");
  RE2::GlobalReplace(&scrubbed, assignment_pattern(), "\\1[redacted]");
  RE2::GlobalReplace(&scrubbed, home_pattern(), "\\1/home/[user]");
  return utf8_truncate_with_ellipsis(scrubbed, limit);
}

}  // namespace zorvik::core
