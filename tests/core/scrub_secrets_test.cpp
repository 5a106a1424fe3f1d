/*
 * Checks the scrubbing of text before it is reported: user folders, quotations, file paths,
 * credentials and email addresses give way to short marks, while harmless words around them stay.
 * Most tests are tables of input and expected output run through expect_cases. The last ones cover
 * the length cap, very long input and the two walkers that scrub the strings inside a JSON value.
 */
#include "core/scrub_secrets.hpp"

#include "core/utf8.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

namespace zorvik::core {
namespace {

constexpr std::string_view kWindowsProfile = "C:\\Users\\Vovurez";
constexpr std::string_view kLinuxProfile = "/home/somchai";

struct Case {
  std::string in;
  std::string out;
  // Comes last so that a case may leave it out and get the Linux profile.
  std::string_view profile = kLinuxProfile;
};

// The cap of 12000 characters is far above the length of these cases, so none of them is cut.
void expect_cases(std::span<const Case> cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(scrub_secrets(c.in, c.profile, 12000), c.out) << c.in;
  }
}

// A user folder standing alone becomes "~", one with more path behind it "<path>", with a short
// extension kept. The Windows profile matches in either letter case and with either slash.
// Vovurez2 merely begins like the profile, yet is hidden too, as another user's folder.
TEST(ScrubSecrets, ProfileAndUserFolders) {
  const Case cases[] = {
      {"C:\\Users\\Vovurez\\Desktop", "<path>", kWindowsProfile},
      {"at C:\\Users\\Vovurez2\\x", "at <path>", kWindowsProfile},
      {"x C:/users/vovurez: gone", "x ~: gone", kWindowsProfile},
      {"open /home/somchai/Videos/คลิป.mp4", "open <path>.mp4"},
      {"cwd is /home/somchai", "cwd is ~"},
      {"home=/home/somchai2/x", "home=<path>"},
      {"x/home/anan/y", "x~/y"},
      {"x/Volumes/Work Disk/clip.mov", "x/Volumes/[disk] Disk/clip.mov"},
      {"d:/users/", "<path>"},
      // A profile shorter than 4 characters is left to the later steps.
      {"in /ab/x", "in /ab/x", "/ab"},
  };
  expect_cases(cases);
}

// ASCII quotations stay when short (10 letters) and go when long (25 digits); Thai ones go even
// when short. A straight mark right after a letter opens nothing, as in don't. The curly marks are
// split from "abc" because a hex escape would swallow those letters as more digits.
TEST(ScrubSecrets, Quotations) {
  const Case cases[] = {
      {"said \"สวัสดี\" twice", "said \"[text]\" twice"},
      {"name \"abcdefghij\"", "name \"abcdefghij\""},
      {"don't stop 'here'", "don't stop 'here'"},
      {"`0123456789012345678901234` end", "`[text]` end"},
      {"\xE2\x80\x9C"
       "abc"
       "\xE2\x80\x9D",
       "\xE2\x80\x9C"
       "abc"
       "\xE2\x80\x9D"},
      {"\xE2\x80\x98"
       "ไทย"
       "\xE2\x80\x99",
       "\xE2\x80\x98[text]\xE2\x80\x99"},
      {"open \"unclosed\nline\" x", "open \"unclosed\nline\" x"},
      {"ไทย'ไทย' and 'ok'", "ไทย'ไทย' and 'ok'"},
  };
  expect_cases(cases);
}

// A usual extension survives, but "backup2023" is dropped with its path. Program Files and
// /usr/lib paths stay readable, and punctuation after a path is left in place. A slash between
// words or numbers, as in 3/4, starts no path.
TEST(ScrubSecrets, Paths) {
  const Case cases[] = {
      {"file \"D:\\Clips\\final cut.mp4\" missing", "file \"<path>.mp4\" missing"},
      {"C:\\Data\\archive.backup2023", "<path>"},
      {"C:\\Program Files\\Zorvik\\zorvik.exe", "C:\\Program Files\\Zorvik\\zorvik.exe"},
      {"lib /usr/lib/x86_64-linux-gnu/libc.so.6 (0x1)",
       "lib /usr/lib/x86_64-linux-gnu/libc.so.6 (0x1)"},
      {"at /opt/tools/run.sh: line 3", "at <path>.sh: line 3"},
      {"see (/var/log/syslog), then", "see (<path>), then"},
      {"url https://site.example/home/page", "url https://site.example~"},
      {"\\\\server\\share\\a.txt.", "<path>.txt."},
      {"~/x.json", "<path>.json"},
      {"data /home/somchai/.local/share/com.velquorin.zorvik/crash",
       "data ~/.local/share/com.velquorin.zorvik/crash"},
      {"ratio 3/4 and a/b", "ratio 3/4 and a/b"},
  };
  expect_cases(cases);
}

// A value after a credential name is hidden up to the next "&" or ";", but monkey= is no such
// name. Without a name, length and mixture decide: 27 letters and digits go, 30 letters alone
// stay, as do UUIDs and mangled C++ symbols. After "sk-", 16 characters are enough and 7 are not.
// An email needs a dot in its domain.
TEST(ScrubSecrets, CredentialsKeysAndEmails) {
  const Case cases[] = {
      {"Authorization: Bearer abc.DEF", "Authorization: Bearer [key]"},
      {"GET /v1?api_key=S3CR3T&lang=th", "GET /v1?api_key=[key]&lang=th"},
      {"x?X-Amz-Signature=ab12&b=1", "x?X-Amz-Signature=[key]&b=1"},
      {"a?sig=ab12&token=zz;password=hunter2", "a?sig=[key]&token=[key];password=[key]"},
      {"monkey=1 key=", "monkey=1 key="},
      {"id abc123def456ghi789jkl012mno", "id [key]"},
      {"word abcdefghijklmnopqrstuvwxyzabcd", "word abcdefghijklmnopqrstuvwxyzabcd"},
      {"uuid 123e4567-e89b-12d3-a456-426614174000", "uuid 123e4567-e89b-12d3-a456-426614174000"},
      {"sk-abcdefgh12345678", "[key]"},
      {"sk-abc1234", "sk-abc1234"},
      {"AIzaSyA1b2C3d4E5f6", "[key]"},
      {"at _ZN6zorvik4core3runEv1234567 done", "at _ZN6zorvik4core3runEv1234567 done"},
      {"write to somchai.k@example.co.th.", "write to [email]."},
      {"team @channel and a@b", "team @channel and a@b"},
      {"x@.com", "x@.com"},
  };
  expect_cases(cases);
}

TEST(ScrubSecrets, CutsAtTheCapInCharacters) {
  std::string thai_200;
  for (int i = 0; i < 200; ++i) {
    thai_200 += "ก";
  }
  const std::string cut = scrub_secrets(thai_200, std::nullopt, 160);
  EXPECT_EQ(utf8_length(cut), 160u);
  // Each Thai letter here takes three bytes, so 159 letters are 477 bytes; the ellipsis is the
  // 160th character and counts towards the cap.
  EXPECT_EQ(cut, thai_200.substr(0, 159 * 3) + "…");
  EXPECT_EQ(scrub_secrets(thai_200, std::nullopt, 200), thai_200);
  // A byte that is not valid UTF-8 comes out as U+FFFD.
  EXPECT_EQ(scrub_secrets("bad \xff byte", std::nullopt, 100), "bad \xEF\xBF\xBD byte");
}

// Hostile input: unclosed quotations, long tokens and runs of "@" end in a bounded text, and
// every step sees the whole of it.
TEST(ScrubSecrets, AdversarialInputStaysBounded) {
  std::string text;
  while (text.size() < 12000) {
    text += " \xE2\x80\x9Cx \xE2\x80\x98y ";  // opening marks that never close
    // Forty letters and a digit make one long mixed token, which has to become [key].
    text += std::string(40, 'a') + "1";
    text += " @@@@a.b@ /home/x";
  }
  const std::string out = scrub_secrets(text, kLinuxProfile, 12000);
  EXPECT_LE(utf8_length(out), 12000u);
  EXPECT_EQ(out.find("aaaaaaaaaaaaaaaaaaaaaaaa1"), std::string::npos);
  // The unclosed mark and the run of "@" pass through unchanged, while the token and the folder
  // beside them are still replaced.
  EXPECT_NE(out.find("\xE2\x80\x98y [key] @@@@a.b@ ~"), std::string::npos);
}

TEST(ScrubSecrets, JsonWalkersScrubEveryStringAndKeepTheRest) {
  ::setenv("HOME", "/home/somchai", 1);
  // The first key looks like a credential on purpose: keys stay as they are, only string values
  // are scrubbed.
  const nlohmann::json value = {
      {"token=abc", {{"path", "/home/somchai/a.mp4"}, {"n", 3}, {"list", {"Bearer x", true}}}},
      {"long", std::string(1500, 'x')},
      {"none", nullptr}};
  const auto event = scrub_event_value(value);
  EXPECT_EQ(event["token=abc"]["path"], "<path>.mp4");
  EXPECT_EQ(event["token=abc"]["n"], 3);
  EXPECT_EQ(event["token=abc"]["list"], nlohmann::json({"Bearer [key]", true}));
  EXPECT_EQ(event["long"], std::string(1500, 'x'));
  EXPECT_TRUE(event["none"].is_null());

  // This walker changes its argument in place, hence the copy. It also cuts each string at 1000
  // characters, where scrub_event_value left all 1500.
  auto diagnostics = value;
  scrub_json_strings(diagnostics);
  EXPECT_EQ(utf8_length(diagnostics["long"].get<std::string>()), 1000u);
  EXPECT_EQ(diagnostics["token=abc"], event["token=abc"]);
}

}  // namespace
}  // namespace zorvik::core
