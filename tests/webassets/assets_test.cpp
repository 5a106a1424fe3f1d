// The embedded table against the very build output it was made from.
#include "webassets/assets.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "webassets/csp.hpp"
#include "webassets/mime_types.hpp"

namespace zorvik::webassets {
namespace {

namespace fs = std::filesystem;

// Walks the snapshot directory and keys each regular file by its URL path. The map keeps its keys
// in sorted order, and the comparison with asset_paths() depends on that order.
std::map<std::string, std::string> dist_files() {
  std::map<std::string, std::string> files;
  const fs::path root = ZORVIK_DIST_SNAPSHOT;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file())
      continue;
    // Binary mode keeps the bytes as they are on disk; text mode could translate line endings on
    // Windows and the comparison with the embedded bytes would fail.
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // generic_string() uses forward slashes on every platform, so a file at assets/a.js under the
    // root becomes "/assets/a.js".
    files["/" + entry.path().lexically_relative(root).generic_string()] = bytes.str();
  }
  return files;
}

TEST(WebAssets, EveryFileOfTheBuildOutputDecodesToItsBytes) {
  const auto files = dist_files();
  ASSERT_TRUE(files.contains("/index.html"));
  ASSERT_GE(files.size(), 3u) << "index.html, the main bundle and the style sheet";
  std::vector<std::string_view> expected_paths;
  for (const auto& [path, bytes] : files) {
    // These are views of the map's own keys, so the map has to stay alive and unchanged until the
    // final comparison.
    expected_paths.push_back(path);
    const std::optional<Asset> asset = find_asset(path);
    ASSERT_TRUE(asset.has_value()) << path;
    EXPECT_EQ(asset->path, path);
    EXPECT_EQ(asset->bytes, bytes) << path;
    EXPECT_EQ(asset->mime_type, mime_type_for(path)) << path;
  }
  // The loop proves that no file is missing from the table; this equality also catches an embedded
  // path with no file behind it, and a list that is out of order.
  EXPECT_EQ(asset_paths(), expected_paths);
}

TEST(WebAssets, BuildOutputNamesCarryAnEightCharacterHash) {
  // The hash may itself contain hyphens or underscores: in "/assets/a-b-cdefgh.js" the name is "a"
  // and the hash is "b-cdefgh". The extension has to be lower case.
  const std::regex asset_name(R"(/assets/[A-Za-z0-9_.-]+-[A-Za-z0-9_-]{8}\.[a-z0-9]+)");
  for (const std::string_view path : asset_paths()) {
    if (path == k_index_path)
      continue;
    EXPECT_TRUE(std::regex_match(std::string(path), asset_name)) << path;
  }
}

// Near misses of real paths: lookup has to be exact, with no case folding, query stripping, slash
// trimming or dot-segment resolution.
TEST(WebAssets, UnknownPathsAreNotFound) {
  for (const std::string_view path :
       {"", "/", "index.html", "/index.htm", "/INDEX.HTML", "/index.html/", "/index.html?x=1",
        "/assets/", "/assets/missing-00000000.js", "//index.html", "/../index.html"}) {
    EXPECT_FALSE(find_asset(path).has_value()) << path;
  }
  // The explicit length of 12 takes in the null byte after the 11 characters of the path. Without
  // it the view would end at the null and name the real page.
  EXPECT_FALSE(find_asset(std::string_view("/index.html\0", 12)).has_value());
}

TEST(WebAssets, StartPageIsThaiWithNoInlineScript) {
  const std::optional<Asset> index = find_asset(k_index_path);
  ASSERT_TRUE(index.has_value());
  EXPECT_EQ(index->mime_type, "text/html; charset=utf-8");
  const std::string& html = index->bytes;
  EXPECT_NE(html.find("<html lang=\"th\">"), std::string::npos);
  EXPECT_NE(html.find("<title>Zorvik</title>"), std::string::npos);
  // The loading line is in the document itself, drawn before any script runs.
  EXPECT_NE(html.find("<div id=\"root\"><p class=\"boot-loading\" role=\"status\">"),
            std::string::npos);
  EXPECT_NE(html.find("<span class=\"boot-loading__text\">กำลังโหลด…</span>"), std::string::npos);
  // Matches opening tags only, with their attributes up to the first ">"; a closing tag has a
  // slash after "<" and is not counted.
  const std::regex script_tag(R"(<script\b[^>]*>)");
  int scripts = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), script_tag);
       it != std::sregex_iterator(); ++it) {
    ++scripts;
    // An inline script has no src attribute, so it fails here. The count after the loop ensures
    // that one tag was really examined.
    EXPECT_NE(it->str().find(" src=\"/assets/"), std::string::npos) << it->str();
  }
  EXPECT_EQ(scripts, 1);
}

// The page draws Thai only with the faces it carries (a machine may have no Thai font), so
// every font its style sheet names must be served, as a font.
TEST(WebAssets, EveryFontTheStyleSheetNamesIsServedAsWoff2) {
  std::vector<std::string> fonts;
  // The raw string needs its own delimiter because the pattern contains a parenthesis followed by
  // a quote, which would end a plain one. Quotes around the URL are optional, and group 1 holds
  // the path without them.
  const std::regex font_url(R"re(url\("?(/assets/[^")]+\.woff2)"?\))re");
  for (const std::string_view path : asset_paths()) {
    if (!path.ends_with(".css"))
      continue;
    const std::optional<Asset> sheet = find_asset(path);
    ASSERT_TRUE(sheet.has_value()) << path;
    for (auto it = std::sregex_iterator(sheet->bytes.begin(), sheet->bytes.end(), font_url);
         it != std::sregex_iterator(); ++it) {
      // The match points into the sheet's bytes, which go away with this iteration, so the path is
      // copied out.
      fonts.push_back((*it)[1].str());
    }
  }
  ASSERT_FALSE(fonts.empty());
  bool thai_ui_face = false;
  for (const std::string& path : fonts) {
    const std::optional<Asset> font = find_asset(path);
    ASSERT_TRUE(font.has_value()) << path;
    EXPECT_EQ(font->mime_type, "font/woff2") << path;
    // A WOFF2 file begins with these four bytes, so this checks the content as well as the type
    // derived from the name.
    EXPECT_TRUE(font->bytes.starts_with("wOF2")) << path;
    // The prefix stops before the hash, so a rebuilt font with a new hash still counts.
    thai_ui_face = thai_ui_face || path.starts_with("/assets/noto-sans-thai-thai-400-normal-");
  }
  EXPECT_TRUE(thai_ui_face);
}

TEST(WebAssets, MediaTypesFollowTheExtension) {
  // Besides the usual types, the cases cover an upper-case extension, a name with no extension,
  // and a dot in a directory name, which must not be taken for the start of an extension.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-abcdefgh.js", "text/javascript; charset=utf-8"},
      {"/assets/pdf.worker-abcdefgh.mjs", "text/javascript; charset=utf-8"},
      {"/assets/index-abcdefgh.css", "text/css; charset=utf-8"},
      {"/assets/kanit-thai-400-abcdefgh.woff2", "font/woff2"},
      {"/assets/intro-1-abcdefgh.MP4", "video/mp4"},
      {"/assets/logo-abcdefgh.png", "image/png"},
      {"/assets/noext", "application/octet-stream"},
      {"/assets.d/noext", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases)
    EXPECT_EQ(mime_type_for(path), type) << path;
}

TEST(WebAssets, PolicyAllowsOnlyThePageAssetAndIpcSchemes) {
  const std::string policy(k_content_security_policy);
  for (const std::string_view directive : {
           "default-src 'self'",
           "script-src 'self'",
           "style-src 'self' 'unsafe-inline'",
           "img-src 'self' data: blob: asset: asset://localhost",
           "media-src 'self' blob: asset: asset://localhost",
           "font-src 'self' data:",
           "connect-src 'self' ipc: ipc://localhost",
       }) {
    // Each directive is looked up on its own, so their order in the policy does not matter.
    EXPECT_NE(policy.find(directive), std::string::npos) << directive;
  }
  EXPECT_EQ(policy.find("media-src 'self' blob: data:"), std::string::npos);
  EXPECT_TRUE(k_asset_origin.starts_with(k_asset_scheme));
  EXPECT_TRUE(k_ipc_origin.starts_with(k_ipc_scheme));
  EXPECT_TRUE(k_start_url.starts_with(k_page_origin));
}

}  // namespace
}  // namespace zorvik::webassets
