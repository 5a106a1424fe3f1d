// The updater's checks: the release manifest, the minisign signature of the download, and the
// replacement of the executable.
#include "shell/minisign.hpp"
#include "shell/minisign_signer.hpp"
#include "shell/update_install.hpp"
#include "shell/update_manifest.hpp"

#include "core/base64.hpp"
#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace zorvik::shell {
namespace {

using testing::MinisignSigner;
using ::zorvik::testing::ScopedTempFolder;
namespace fs = std::filesystem;

// Opens in binary so the bytes compare unchanged. A file that cannot be opened reads as an empty
// string, not as an error, so callers compare with non-empty text.
std::string read_all(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Each signer has its own key pair; only the key of `signer` is parsed, so a signature by
// `stranger` must fail on the key before the content matters.
TEST(Minisign, VerifiesBothFormsAndRefusesEveryTamperedPart) {
  MinisignSigner signer;
  MinisignSigner stranger;
  const auto key = parse_minisign_public_key(signer.public_key_base64());
  ASSERT_TRUE(key.has_value()) << key.error();
  const std::string release = "the new executable\n";

  // The flag picks one of the two signature forms. The verifier is not told which, so it has to
  // find out from the signature itself.
  EXPECT_TRUE(verify_minisign(*key, signer.sign(release, true), release));
  EXPECT_TRUE(verify_minisign(*key, signer.sign(release, false), release));

  struct Case {
    const char* what;
    std::string signature;
    std::string message;
    std::string error;
  };
  // The signature travels as base64 around its text, so it is decoded, altered and encoded again.
  // Both comments are 11 characters long, so only one digit changes and the rest of the text stays
  // in place. Were the comment not found, replace would throw and fail the test.
  std::string comment_swapped = *core::base64_decode(signer.sign(release, true, "timestamp:1"));
  comment_swapped.replace(comment_swapped.find("timestamp:1"), 11, "timestamp:2");
  const Case cases[] = {
      {"another file", signer.sign(release), "the old executable\n",
       "the signature does not match the file"},
      {"another key", stranger.sign(release), release, "the signature was made with another key"},
      {"changed trusted comment", core::base64_encode(comment_swapped), release,
       "the trusted comment of the signature does not verify"},
      {"not base64", "!!!", release, "the signature is not base64"},
      {"not a signature", core::base64_encode("hello"), release,
       "the signature is not a minisign signature"},
  };
  // The exact text is compared, not just the refusal: a case turned away by a different check than
  // the one it aims at fails here.
  for (const auto& c : cases) {
    const auto verified = verify_minisign(*key, c.signature, c.message);
    ASSERT_FALSE(verified.has_value()) << c.what;
    EXPECT_EQ(verified.error(), c.error) << c.what;
  }
}

TEST(Minisign, FilesInBothForms) {
  ScopedTempFolder temp;
  MinisignSigner signer;
  const auto key = parse_minisign_public_key(signer.public_key_base64());
  ASSERT_TRUE(key.has_value());
  const auto file = temp.path() / "update.bin";
  std::string content(300 * 1024, 'z');
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is verified.
  std::ofstream(file, std::ios::binary) << content;
  EXPECT_TRUE(verify_minisign_file(*key, signer.sign(content, true), file));
  EXPECT_TRUE(verify_minisign_file(*key, signer.sign(content, false), file));
  // Only the string in memory changes; the file keeps its last 'z'. The new signatures therefore
  // cover content that differs from the file in one byte out of 307,200.
  content.back() = 'y';
  EXPECT_FALSE(verify_minisign_file(*key, signer.sign(content, true), file));
  EXPECT_FALSE(verify_minisign_file(*key, signer.sign(content, false), temp.path() / "missing"));
}

TEST(Minisign, TheBuildsPublicKeyReads) {
  // The key of this build: 152 characters of base64 around the key file's two lines.
  const std::string build_key =
      "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRTFDRjBFRUY1NEY4QTU1OQpSV1JacGZoVTd3N1A0"
      "WmZ0TmNEVTQxamJ1UGJja2ljYXU0eHhBcVJlc1d4M01FN09ZRndlNFM1WAo=";
  // Guards the two joined literals against a character lost or added when the key is edited.
  EXPECT_EQ(build_key.size(), 152u);
  EXPECT_TRUE(parse_minisign_public_key(build_key).has_value());
  EXPECT_FALSE(parse_minisign_public_key("bm90IGEga2V5").has_value());
}

TEST(UpdateManifest, ReadsTheReleaseManifest) {
  const std::string manifest = R"({
    "version": "0.2.0", "notes": "ดีขึ้น", "pub_date": "2025-01-02T03:04:05Z",
    "minVersion": "0.1.40",
    "platforms": {"linux-x86_64": {"signature": "c2ln", "url": "https://example.com/z"}}
  })";
  // The result has two layers: the outer one holds an error for a bad manifest, the inner one is
  // empty when there is nothing newer. Both are asserted before the fields are read.
  const auto update = read_update_manifest(manifest, "0.1.45");
  ASSERT_TRUE(update.has_value()) << update.error();
  ASSERT_TRUE(update->has_value());
  EXPECT_EQ((*update)->version, "0.2.0");
  EXPECT_EQ((*update)->date, "2025-01-02T03:04:05Z");
  EXPECT_EQ((*update)->body, "ดีขึ้น");
  EXPECT_EQ((*update)->url, "https://example.com/z");
  EXPECT_EQ((*update)->signature, "c2ln");
  EXPECT_EQ((*update)->raw["minVersion"], "0.1.40");

  // Flat manifests carry the address and signature at the top.
  const auto flat = read_update_manifest(
      R"({"version":"v0.1.46","url":"https://example.com/z","signature":"s"})", "0.1.45");
  ASSERT_TRUE(flat.has_value() && flat->has_value());
  EXPECT_FALSE((*flat)->date.has_value());

  // An equal version, an older one and a pre-release of the running one: 0.1.45-beta.2 sorts
  // before 0.1.45. Having no update is a successful answer with an empty inner value, not an
  // error.
  for (const auto* same_or_older : {R"({"version":"0.1.45","url":"u","signature":"s"})",
                                    R"({"version":"0.1.44","url":"u","signature":"s"})",
                                    R"({"version":"0.1.45-beta.2","url":"u","signature":"s"})"}) {
    const auto none = read_update_manifest(same_or_older, "0.1.45");
    ASSERT_TRUE(none.has_value()) << same_or_older;
    EXPECT_FALSE(none->has_value()) << same_or_older;
  }
}

TEST(UpdateManifest, RefusesIncompleteManifestsWithTheUpdatersTexts) {
  struct Case {
    const char* manifest;
    const char* error;
  };
  // The readable versions are all 0.2.0, newer than the running 0.1.45, so "nothing newer" cannot
  // hide the fault. In the platforms case, the complete entry for another platform must not be
  // used instead.
  const Case cases[] = {
      {R"({"version":"0.2.0","url":"https://x"})",
       "the `signature` field was not set on the updater response"},
      {R"({"version":"0.2.0","signature":"s"})",
       "the `url` field was not set on the updater response"},
      {R"({"version":"0.2.0","pub_date":"yesterday","url":"u","signature":"s"})",
       "invalid value for `pub_date`: yesterday"},
      {R"({"version":"0.2.0","platforms":{"windows-x86_64":{"url":"u","signature":"s"}}})",
       "the platform `linux-x86_64` was not found on the response `platforms` object"},
      {R"({"version":"two","url":"u","signature":"s"})", "invalid value for `version`: two"},
  };
  for (const auto& c : cases) {
    const auto result = read_update_manifest(c.manifest, "0.1.45");
    ASSERT_FALSE(result.has_value()) << c.manifest;
    EXPECT_EQ(result.error(), c.error) << c.manifest;
  }
}

TEST(SemanticVersion, Ordering) {
  // Dereferences without a check, so it may only be given text that parses; the refused forms
  // below call the parser directly.
  const auto v = [](std::string_view text) { return *parse_semantic_version(text); };
  EXPECT_LT(compare_versions(v("0.1.45"), v("0.2.0")), 0);
  EXPECT_LT(compare_versions(v("0.2.0-beta.2"), v("0.2.0")), 0);
  // Numeric parts compare as numbers, 2 before 10, where plain text order would put "10" first.
  EXPECT_LT(compare_versions(v("0.2.0-beta.2"), v("0.2.0-beta.10")), 0);
  // A numeric pre-release part sorts before one with letters.
  EXPECT_LT(compare_versions(v("0.2.0-1"), v("0.2.0-alpha")), 0);
  // The leading "v" and the build part after "+" play no role in the order.
  EXPECT_EQ(compare_versions(v("v1.2.3+build.7"), v("1.2.3")), 0);
  EXPECT_FALSE(parse_semantic_version("1.2").has_value());
  EXPECT_FALSE(parse_semantic_version("01.2.3").has_value());
}

TEST(UpdateInstall, ReplacesAWritableExecutableWhole) {
  ScopedTempFolder temp;
  const auto executable = temp.path() / "bin" / "zorvik";
  fs::create_directories(executable.parent_path());
  std::ofstream(executable, std::ios::binary) << "old";
  // Kept outside `bin`, so the count of entries at the end sees only the executable and whatever
  // the install left there.
  const auto download = temp.path() / "update.download";
  std::ofstream(download, std::ios::binary) << "new executable";

  ASSERT_TRUE(install_update_file(download, executable));
  EXPECT_EQ(read_all(executable), "new executable");
  struct stat info {};
  ASSERT_EQ(::stat(executable.c_str(), &info), 0);
  // The mask drops the file type bits. The download was written as a plain file without execute
  // permission, so 0755 has to be set by the install.
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  // Nothing is left beside it.
  EXPECT_EQ(
      std::distance(fs::directory_iterator(executable.parent_path()), fs::directory_iterator()), 1);
}

TEST(UpdateInstall, LeavesAReadOnlyInstallationToThePackageManager) {
  ScopedTempFolder temp;
  const auto executable = temp.path() / "usr" / "bin" / "zorvik";
  fs::create_directories(executable.parent_path());
  std::ofstream(executable, std::ios::binary) << "packaged";
  // Only the file loses its write permission; its folder stays writable, so a rename over it could
  // still succeed. The refusal has to come from the file's own permission.
  fs::permissions(executable, fs::perms::owner_read | fs::perms::owner_exec);
  const auto download = temp.path() / "update.download";
  std::ofstream(download, std::ios::binary) << "new";
  // Root passes this check whatever the mode says, and the refusal below could not be provoked.
  if (::access(executable.c_str(), W_OK) == 0) {
    GTEST_SKIP() << "this user can write any file (root), so no installation is read-only";
  }
  const auto installed = install_update_file(download, executable);
  ASSERT_FALSE(installed.has_value());
  EXPECT_EQ(installed.error(), kPackageManagerUpdates);
  EXPECT_EQ(read_all(executable), "packaged");
}

}  // namespace
}  // namespace zorvik::shell
