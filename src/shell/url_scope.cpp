#include "shell/url_scope.hpp"

#include <glib.h>

#include <memory>

namespace zorvik::shell {
namespace {

// `*` matches any run of characters (also "/"); everything else matches itself.
bool glob_match(std::string_view pattern, std::string_view text) {
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // Mismatch after a star, which began as an empty run: it takes one more character and the
      // rest is tried again. For "a*c" and "abc", `c` fails at `b`, `resume` goes from 1 to 2, and
      // `c` then matches.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') {
    ++p;
  }
  return p == pattern.size();
}

struct UriFree {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};

}  // namespace

std::vector<std::string> default_opener_scope() {
  return {
      "https://docs.anthropic.com/docs/*",
      "https://developers.openai.com/docs/*",
      "https://claude.ai/signup",
      "https://chatgpt.com/pricing",
      "https://nodejs.org/*",
      "https://accounts.google.com/*",
      "https://www.pexels.com/*",
      "https://pixabay.com/*",
      "https://commons.wikimedia.org/*",
      "https://openverse.org/*",
      "https://creativecommons.org/*",
      "https://www.flickr.com/*",
      "https://aistudio.google.com/apikey",
      "https://elevenlabs.io/app/*",
      "https://console.anthropic.com/settings/keys",
      "https://platform.openai.com/api-keys",
      "https://zorvik.app/help/*",
      "https://zorvik.app/chat*",
      "https://velquorin.com/help/*",
      "https://velquorin.com/chat*",
      "https://www.tiktok.com/*",
      "https://www.youtube.com/*",
      "https://studio.youtube.com/*",
  };
}

bool url_in_scope(std::string_view url, std::span<const std::string> patterns) {
  const std::string text(url);
  GError* error = nullptr;
  // Escapes in the path stay encoded, so "%2F" is not compared as "/".
  std::unique_ptr<GUri, UriFree> parsed(g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, &error));
  if (!parsed) {
    g_clear_error(&error);
    return false;
  }
  const char* scheme = g_uri_get_scheme(parsed.get());
  const char* host = g_uri_get_host(parsed.get());
  const int port = g_uri_get_port(parsed.get());
  if (scheme == nullptr || g_ascii_strcasecmp(scheme, "https") != 0 || host == nullptr ||
      g_uri_get_userinfo(parsed.get()) != nullptr || (port != -1 && port != 443)) {
    return false;
  }
  // Only the address is lowered; a pattern must spell its host in lower case.
  std::unique_ptr<char, decltype(&g_free)> lower_host(g_ascii_strdown(host, -1), g_free);
  const char* raw_path = g_uri_get_path(parsed.get());
  const std::string_view path = raw_path != nullptr && *raw_path != '\0' ? raw_path : "/";
  std::string candidate = "https://";
  candidate.append(lower_host.get());
  candidate.append(path);
  for (const auto& pattern : patterns) {
    if (glob_match(pattern, candidate)) {
      return true;
    }
  }
  return false;
}

}  // namespace zorvik::shell
