// The pure rules of social publishing: the reply classifiers and their Thai messages, the
// encoders, connection ids, the redirect's query and pages, and how posts and statistics are
// shaped before anything is sent.
#include "social/accounts.hpp"
#include "social/client/social_http.hpp"
#include "social/oauth/connect.hpp"
#include "social/oauth/redirect_listener.hpp"
#include "social/stats.hpp"
#include "social/tiktok/creator_info.hpp"
#include "social/tiktok/tiktok_upload.hpp"
#include "social/youtube/youtube_upload.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace zorvik::social {
namespace {

using nlohmann::json;

// Builds the value the classifiers take without any network. Headers default to none because most
// judgements need just a status and a body; the range checks further down pass a Range header
// through the third argument.
SocialResponse reply_of(int status, std::string body, core::http::Headers headers = {}) {
  SocialResponse response;
  response.head.status = status;
  response.head.headers = std::move(headers);
  response.body = std::move(body);
  return response;
}

// Pins the order of judgement. A known error code decides first: 401 with rate_limit_exceeded is
// social_rate and may be retried, while 401 with an empty body falls back to the status and
// becomes social_reconnect. Changing that order would ask users to reconnect an account that
// merely sent too many requests.
TEST(SocialRules, TikTokRepliesAreJudgedByTheirErrorCodeBeforeTheirStatus) {
  struct Case {
    int status;
    std::string body;
    std::string code;
    std::string message;
    bool retry;
  };
  // A 200 is still a failure when the body carries an error code other than ok, and a 500 is still
  // a failure when the code says ok. Codes are matched with their exact case, so
  // Rate_Limit_Exceeded is unknown and ends as social_http with the raw code in the message. When
  // invalid_param comes without a message, a dash takes its place.
  const Case cases[] = {
      {500, R"({"data":{},"error":{"code":"ok","message":""}})", "social_server",
       "TikTok ขัดข้องชั่วคราว · ลองอีกครั้งในอีกสักครู่", true},
      {400, R"({"error":{"code":"spam_risk_too_many_posts"}})", "social_daily_cap",
       "วันนี้บัญชีนี้โพสต์ครบจำนวนที่ TikTok ให้แล้ว · ลองใหม่พรุ่งนี้ หรือบันทึก MP4 ไปโพสต์เอง", false},
      {400, R"({"error":{"code":"foo_bar"}})", "social_http",
       "TikTok ตอบกลับผิดปกติ (รหัส 400 · foo_bar)", false},
      {400, "{}", "social_http", "TikTok ตอบกลับผิดปกติ (รหัส 400)", false},
      {200, R"({"error":{"code":"invalid_param"}})", "social_bad_request", "TikTok ไม่รับข้อมูลโพสต์: -",
       false},
      {400, R"({"error":{"code":"invalid_param","message":"title too long"}})",
       "social_bad_request", "TikTok ไม่รับข้อมูลโพสต์: title too long", false},
      {401, R"({"error":{"code":"rate_limit_exceeded"}})", "social_rate",
       "ส่งคำขอถี่เกินไป · รอสักครู่แล้วลองอีกครั้ง", true},
      {401, "", "social_reconnect",
       "การเชื่อมบัญชี TikTok หมดอายุหรือถูกยกเลิก · กด \"เชื่อมบัญชีใหม่\" ในหน้าช่อง", false},
      {429, "", "social_rate", "ส่งคำขอถี่เกินไป · รอสักครู่แล้วลองอีกครั้ง", true},
      {403, R"({"error":{"code":"reached_active_user_cap"}})", "social_app_cap",
       "วันนี้มีคนโพสต์ผ่าน Zorvik ครบจำนวนที่ TikTok ให้แล้ว · ลองใหม่พรุ่งนี้ หรือบันทึก MP4 ไปโพสต์เอง", true},
      {403, R"({"error":{"code":"unaudited_client_can_only_post_to_private_accounts"}})",
       "social_private_only",
       "แอป Zorvik ยังไม่ผ่านการตรวจของ TikTok — ตอนนี้โพสต์ได้เฉพาะบัญชีที่ตั้งเป็นส่วนตัว (และโพสต์จะเห็นแค่คุณ) · "
       "บันทึก MP4 ไปโพสต์เองได้",
       false},
      {200, R"({"error":{"code":"Rate_Limit_Exceeded"}})", "social_http",
       "TikTok ตอบกลับผิดปกติ (รหัส 200 · Rate_Limit_Exceeded)", false},
      {302, "", "social_http", "TikTok ตอบกลับผิดปกติ (รหัส 302)", false},
  };
  // The trace names the body of the failing row, since the rows share these assertions. ASSERT
  // stops the test before error() is read from a reply that was judged good.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const auto judged = check_tiktok_reply(reply_of(c.status, c.body));
    ASSERT_FALSE(judged);
    // The whole error is compared, so a change to the wording or to the retry flag fails here just
    // as a changed code does.
    EXPECT_EQ(judged.error(), (SocialError{c.code, c.message, c.retry}));
  }
  // Success hands back the whole document with its data envelope, so callers still have to step
  // into data themselves.
  const auto ok = check_tiktok_reply(reply_of(200, R"({"data":{"x":1},"error":{"code":"ok"}})"));
  ASSERT_TRUE(ok);
  EXPECT_EQ((*ok)["data"]["x"], 1);
  // An empty or unparsable body under status 200 counts as success with a null document. A caller
  // that needs a field must therefore check that it is there.
  EXPECT_TRUE(check_tiktok_reply(reply_of(200, ""))->is_null());
  EXPECT_TRUE(check_tiktok_reply(reply_of(200, "not json"))->is_null());
}

// The reason is found in two shapes: inside the errors list of an error object, or as the error
// string itself, as with invalid_grant. A known reason outranks the status, so 400 with
// uploadLimitExceeded is a daily cap; an unknown one such as backendError leaves the decision to
// the 503.
TEST(SocialRules, GoogleRepliesAreJudgedByTheirReasonThenTheirStatus) {
  struct Case {
    int status;
    std::string body;
    std::string code;
    std::string message;
    bool retry;
  };
  // The two limits differ in their retry flag: quotaExceeded, the app's own quota, allows a retry,
  // while uploadLimitExceeded, the channel's limit, does not. Status 308 has no meaning of its own
  // here and becomes social_http, so code that expects 308 as upload progress has to handle it
  // before asking for an error.
  const Case cases[] = {
      {403, R"({"error":{"errors":[{"reason":"quotaExceeded"}]}})", "social_quota",
       "วันนี้ Zorvik ใช้โควต้าอัปโหลดของ YouTube ครบแล้ว · ลองใหม่พรุ่งนี้ หรือบันทึก MP4 ไปโพสต์เอง", true},
      {403, "{}", "social_http", "YouTube ตอบกลับผิดปกติ (รหัส 403)", false},
      {400, R"({"error":"invalid_grant"})", "social_reconnect",
       "การเชื่อมบัญชี YouTube หมดอายุหรือถูกยกเลิก · กด \"เชื่อมบัญชีใหม่\" ในหน้าช่อง", false},
      {503, R"({"error":{"errors":[{"reason":"backendError"}]}})", "social_server",
       "YouTube ขัดข้องชั่วคราว · ลองอีกครั้งในอีกสักครู่", true},
      {403, R"({"error":{"errors":[{"reason":"QuotaExceeded"}]}})", "social_http",
       "YouTube ตอบกลับผิดปกติ (รหัส 403 · QuotaExceeded)", false},
      {403, R"({"error":{"errors":[{"reason":"insufficientPermissions"}]}})", "social_scope",
       "ตอนเชื่อมบัญชีไม่ได้อนุญาตให้อัปโหลดวิดีโอ · เชื่อมบัญชีใหม่แล้วติ๊กอนุญาตทุกข้อ", false},
      {400, R"({"error":{"errors":[{"reason":"uploadLimitExceeded"}]}})", "social_daily_cap",
       "วันนี้ช่องนี้อัปโหลดครบจำนวนที่ YouTube ให้แล้ว · ลองใหม่พรุ่งนี้", false},
      {400, R"({"error":{"errors":[{"reason":"invalidTitle"}]}})", "social_bad_request",
       "YouTube ไม่รับชื่อคลิปนี้ (ห้ามว่าง ไม่เกิน 100 ตัว ห้ามมี < >)", false},
      {404, R"({"error":"channelNotFound"})", "social_no_channel",
       "บัญชี Google นี้ยังไม่มีช่อง YouTube · สร้างช่องที่ https://www.youtube.com ก่อนแล้วเชื่อมใหม่", false},
      {401, "{}", "social_reconnect",
       "การเชื่อมบัญชี YouTube หมดอายุหรือถูกยกเลิก · กด \"เชื่อมบัญชีใหม่\" ในหน้าช่อง", false},
      {429, "null", "social_rate", "ส่งคำขอถี่เกินไป · รอสักครู่แล้วลองอีกครั้ง", true},
      {308, "null", "social_http", "YouTube ตอบกลับผิดปกติ (รหัส 308)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // Unlike the TikTok check, google_error takes a parsed body and gives back an error directly,
    // with no success branch. Whether the reply failed at all is decided before the call.
    EXPECT_EQ(google_error(c.status, parse_json_body(c.body)),
              (SocialError{c.code, c.message, c.retry}));
  }
}

TEST(SocialRules, PercentEncodingKeepsOnlyTheUnreservedBytes) {
  // A space becomes %20 and not a plus sign, and the tilde stays because RFC 3986 lists it as
  // unreserved.
  EXPECT_EQ(percent_encode("a,b c~"), "a%2Cb%20c~");
  // Encoding works on UTF-8 bytes, so one Thai letter turns into three escapes.
  EXPECT_EQ(percent_encode("ก"), "%E0%B8%81");
  // Pairs keep the order they are given in, and values are encoded before joining. A slash or
  // space inside an authorization code thus cannot disturb the form.
  EXPECT_EQ(form_body({{"code", "4/a b"}, {"grant_type", "authorization_code"}}),
            "code=4%2Fa%20b&grant_type=authorization_code");
}

TEST(SocialRules, ConnectionIdsAreTwoLettersAHyphenAndSixteenLowerHexDigits) {
  EXPECT_TRUE(connection_id_valid("tt-0123456789abcdef"));
  EXPECT_TRUE(connection_id_valid("yt-ffffffffffffffff"));
  // Each entry breaks one rule: upper-case digits, fifteen digits, seventeen digits, an underscore
  // for the hyphen, an unknown prefix, and nothing at all.
  for (const std::string bad :
       {"tt-0123456789ABCDEF", "tt-0123456789abcdeF", "tt-0123456789abcde", "tt-0123456789abcdef0",
        "tt_0123456789abcdef", "ig-0123456789abcdef", ""}) {
    EXPECT_FALSE(connection_id_valid(bad)) << bad;
  }
  // The generator and the validator have to agree on prefix, length and digit case; change them
  // together, or newly made ids would be refused.
  const std::string fresh = new_social_id(SocialPlatform::youtube);
  EXPECT_TRUE(fresh.starts_with("yt-")) << fresh;
  EXPECT_TRUE(connection_id_valid(fresh)) << fresh;
}

TEST(SocialRules, TheRedirectQueryIsDecodedAsBrowsersWriteIt) {
  // Broken escapes are kept as text instead of failing the query: %zz has no hex digits and the
  // final %4 is cut short, so both pass through.
  EXPECT_EQ(oauth_query_decode("a+b%2Fc%zz%4"), "a b/c%zz%4");
  EXPECT_EQ(oauth_query_decode("%e0%B8%81"), "ก");
  // A byte that is not valid UTF-8 is replaced by U+FFFD, whose encoding is the three bytes
  // expected here. Decoded text therefore stays valid when it later goes into a message or JSON.
  EXPECT_EQ(oauth_query_decode("%FF"), "\xEF\xBF\xBD");
  // The query covers an empty segment, a repeated name and a name without an equals sign. The
  // first code wins even though it is empty, so the later code=second cannot fill the gap; names
  // are matched with their case.
  const auto pairs = oauth_query_pairs("&state=s1&code=&code=second&flag&error_description=a+b");
  EXPECT_EQ(query_param(pairs, "code"), "");
  EXPECT_EQ(query_param(pairs, "flag"), "");
  EXPECT_EQ(query_param(pairs, "Code"), std::nullopt);

  struct Case {
    std::string query;
    std::string code;
    std::string message;
  };
  // The state is checked first, then error, then code. A missing or different state is refused
  // whatever else the query holds, and access_denied wins over a code that came along with it. For
  // other errors the decoded description is shown, or the error name when there is no description.
  const Case cases[] = {
      {"code=c1&state=other", "social_state", "หน้ายืนยันในเบราว์เซอร์ไม่ตรงกับที่แอปเปิด · ลองเชื่อมบัญชีใหม่"},
      {"code=c1", "social_state", "หน้ายืนยันในเบราว์เซอร์ไม่ตรงกับที่แอปเปิด · ลองเชื่อมบัญชีใหม่"},
      {"state=s1&error=access_denied&code=c1", "social_denied", "ยกเลิกในเบราว์เซอร์ · ยังไม่ได้เชื่อมบัญชี"},
      {"state=s1&error=user_cancelled", "social_denied", "ยกเลิกในเบราว์เซอร์ · ยังไม่ได้เชื่อมบัญชี"},
      {"state=s1&error=server_error&error_description=try+again%21", "social_denied",
       "เชื่อมบัญชีไม่สำเร็จ: try again!"},
      {"state=s1&error=server_error", "social_denied", "เชื่อมบัญชีไม่สำเร็จ: server_error"},
      {"state=s1&code=", "social_denied", "เบราว์เซอร์ไม่ได้ส่งรหัสยืนยันกลับมา · ลองใหม่"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const auto outcome = callback_outcome(oauth_query_pairs(c.query), "s1");
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), (SocialError{c.code, c.message, false}));
  }
  // Unknown parameters such as scope are ignored. The code comes back decoded, 4%2Fabc as 4/abc,
  // so it has to be encoded again when it is sent in a form.
  EXPECT_EQ(callback_outcome(oauth_query_pairs("state=s1&code=4%2Fabc&scope=x"), "s1"), "4/abc");
  // These are byte counts of the finished pages, so an edit that changes the length of either page
  // needs its number updated.
  EXPECT_EQ(callback_page(true).size(), 320U);
  EXPECT_EQ(callback_page(false).size(), 310U);
}

// Both platforms hash the verifier with SHA-256 but write the digest differently: Google takes
// unpadded base64url, 43 characters, and TikTok lower-case hex, 64 characters. Exchanging the two
// would make the sign-in fail.
TEST(SocialRules, PkceChallengesFollowRfc7636AndTikTokHex) {
  // The verifier and challenge of RFC 7636, appendix B.
  EXPECT_EQ(google_code_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  EXPECT_EQ(tiktok_code_challenge("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(SocialRules, YouTubeMetadataIsCleanedAsYouTubeAcceptsIt) {
  // Angle brackets are removed while the text between them stays, runs of whitespace shrink to one
  // space, and the ends are trimmed.
  EXPECT_EQ(clean_youtube_title("  Morning   <b>walk</b>  "), "Morning bwalk/b");
  // A title with nothing left is reported as absent and not as an empty string, so the caller can
  // tell that there is no usable title.
  EXPECT_EQ(clean_youtube_title(" <> \t<"), std::nullopt);
  EXPECT_EQ(clean_youtube_title(std::string(120, 'x')), std::string(100, 'x'));
  // Combining marks are characters of their own: 99 letters and a mark fill the 100.
  EXPECT_EQ(clean_youtube_title(std::string(99, 'e') + "\xCC\x81" + "zz"),
            std::string(99, 'e') + "\xCC\x81");
  // Descriptions swap angle brackets for similar-looking characters, where titles drop them.
  EXPECT_EQ(clean_youtube_description("a<b>c"), "a‹b›c");
  // The description limit is 5000 bytes, not characters. 4998 + 3 bytes for the Thai letter is
  // 5001, so the letter is dropped whole and never split. On the next line the bracket grows from
  // one byte to three, and 4997 + 3 fits exactly.
  EXPECT_EQ(clean_youtube_description(std::string(4998, 'd') + "ก").size(), 4998U);
  EXPECT_EQ(clean_youtube_description(std::string(4997, 'd') + ">").size(), 5000U);
  // The hash sign and commas are stripped before duplicates are compared, so #Travel and Travel
  // count as one. Case still separates Travel from travel.
  EXPECT_EQ(keep_youtube_tags({"#Travel", "Travel", "travel", "", "a,b", "#"}),
            (std::vector<std::string>{"Travel", "travel", "ab"}));
  // 50 tags of 9 letters cost 9 + 49 × 10 = 499; the 51st (cost 10) and a shorter one after it
  // are not tried.
  std::vector<std::string> many;
  // Zero padding keeps each tag at nine letters, and the differing numbers keep duplicate removal
  // from shortening the list.
  for (int i = 0; i < 52; ++i) {
    many.push_back(fmt::format("tag{:06}", i));
  }
  many.push_back("z");
  EXPECT_EQ(keep_youtube_tags(many).size(), 50U);

  PostRequest request;
  request.title = "t";
  request.privacy = "unlisted";
  request.tags = {"#x"};
  request.synthetic = true;
  // The document is compared as text, which also fixes the key order. An empty description is
  // still sent, and the title comes from the second argument.
  EXPECT_EQ(youtube_metadata(request, "t"),
            R"({"snippet":{"title":"t","description":"","tags":["x"]},)"
            R"("status":{"privacyStatus":"unlisted","selfDeclaredMadeForKids":false,)"
            R"("containsSyntheticMedia":true}})");
  // A tag list that cleans down to nothing leaves the key out instead of sending an empty array.
  request.tags = {"#"};
  EXPECT_EQ(json::parse(youtube_metadata(request, "t"))["snippet"].contains("tags"), false);
}

TEST(SocialRules, UploadAddressesAndRangesAreReadStrictly) {
  const std::string base = "https://www.googleapis.com";
  // Scheme, host and port all have to equal the base. A simple prefix test would accept the next
  // two addresses, which begin with the base but lead to another host: one continues the name, the
  // other turns it into user information before the @. User information is refused even in front
  // of the right host.
  EXPECT_TRUE(upload_location_allowed("https://www.googleapis.com/upload/x?upload_id=1", base));
  EXPECT_FALSE(upload_location_allowed("https://www.googleapis.com.evil.example/upload", base));
  EXPECT_FALSE(upload_location_allowed("https://www.googleapis.com@evil.example/upload", base));
  EXPECT_FALSE(upload_location_allowed("https://me@www.googleapis.com/upload", base));
  EXPECT_FALSE(upload_location_allowed("http://www.googleapis.com/upload", base));
  EXPECT_FALSE(upload_location_allowed("https://www.googleapis.com:8443/upload", base));

  const auto offset = [](std::string value) {
    return offset_after_range(reply_of(308, "", {{"Range", std::move(value)}}));
  };
  // Range names the last byte received, inclusive, so the next one to send is 8388607 + 1 =
  // 8388608.
  EXPECT_EQ(offset("bytes=0-8388607"), 8'388'608U);
  EXPECT_EQ(offset(" bytes=0-+41 "), 42U);
  // A value that cannot be read gives 0, as does a missing header: the upload then starts again
  // from the first byte instead of skipping bytes the server may not have.
  EXPECT_EQ(offset("bytes=0"), 0U);
  EXPECT_EQ(offset("bytes 0-9"), 0U);
  EXPECT_EQ(offset("bytes=0--9"), 0U);
  EXPECT_EQ(offset_after_range(reply_of(308, "")), 0U);
}

TEST(SocialRules, TikTokChunkPlansAndCaptions) {
  struct Case {
    std::uint64_t total;
    std::uint64_t size;
    std::uint64_t count;
    std::uint64_t last_first;
  };
  // Up to 20,000,000 bytes go as one chunk. Above that the size is 10,000,000 and the count is
  // rounded down, so the last chunk also carries the remainder: 55,555,555 gives 5 chunks, the
  // last running from 40,000,000 to the end with 15,555,555 bytes.
  const Case cases[] = {
      {20'000'000, 20'000'000, 1, 0},
      {20'000'001, 10'000'000, 2, 10'000'000},
      {55'555'555, 10'000'000, 5, 40'000'000},
      {1, 1, 1, 0},
  };
  for (const auto& c : cases) {
    const auto plan = tiktok_chunk_plan(c.total);
    EXPECT_EQ(plan.chunk_size, c.size) << c.total;
    EXPECT_EQ(plan.chunk_count, c.count) << c.total;
    // Chunk indexes start at zero, first() is the first byte of a chunk and end() lies one past
    // its last byte, so the final end must equal the total.
    EXPECT_EQ(plan.first(plan.chunk_count - 1), c.last_first) << c.total;
    EXPECT_EQ(plan.end(plan.chunk_count - 1, c.total), c.total) << c.total;
  }
  // The caption limit counts UTF-16 units, of which the emoji takes two. 2199 + 2 = 2201 is over
  // 2200 and the emoji goes as a whole; 2198 + 2 fits exactly.
  const std::string bmp(2199, 'a');
  EXPECT_EQ(tiktok_caption(bmp + "😀"), bmp);
  EXPECT_EQ(tiktok_caption(std::string(2198, 'a') + "😀"), std::string(2198, 'a') + "😀");

  PostRequest request;
  request.title = "cap";
  request.privacy = "SELF_ONLY";
  // The request says what is allowed and TikTok is told what is disabled, so the flag is inverted.
  // Duet is left at its default here and is therefore sent as disabled.
  request.allow_comment = true;
  const json document = json::parse(tiktok_init_document(request, 5, tiktok_chunk_plan(5)));
  EXPECT_EQ(document["post_info"]["disable_comment"], false);
  EXPECT_EQ(document["post_info"]["disable_duet"], true);
  EXPECT_FALSE(document["post_info"].contains("video_cover_timestamp_ms"));
  // Zero is a real cover time, the first frame, and must be sent. Testing the value for truth
  // instead of presence would lose it.
  request.cover_ms = 0;
  EXPECT_EQ(json::parse(tiktok_init_document(
                request, 5, tiktok_chunk_plan(5)))["post_info"]["video_cover_timestamp_ms"],
            0);
}

TEST(SocialRules, StatisticsInputsAndNumbers) {
  // Ids are trimmed, then dropped when empty, when they contain a space or when they are too long
  // at 65 characters. Duplicates stay, and the order is kept.
  std::vector<std::string> ids = {"  abc  ", "", "a b", std::string(65, 'x'), "ok_1-2", "abc"};
  EXPECT_EQ(kept_stats_ids(ids), (std::vector<std::string>{"abc", "ok_1-2", "abc"}));
  EXPECT_EQ(kept_stats_ids(std::vector<std::string>(250, "v")).size(), 200U);

  const auto seconds = [](json value) { return youtube_duration_seconds(value); };
  // The parts add up as 3600 + 120 + 3.
  EXPECT_EQ(seconds("PT1H2M3S"), 3723);
  EXPECT_EQ(seconds("P1DT1S"), 86401);
  EXPECT_EQ(seconds("PT15.5S"), 15.5);
  // A duration without any counted part reads as 0, while malformed text, a missing P or a value
  // that is not a string gives no value. Callers can so tell zero from unreadable.
  EXPECT_EQ(seconds("P2W"), 0);
  EXPECT_EQ(seconds("P"), 0);
  EXPECT_EQ(seconds("PTxS"), std::nullopt);
  EXPECT_EQ(seconds("1M"), std::nullopt);
  EXPECT_EQ(seconds(12), std::nullopt);

  // The value is wrapped in an object because json_u64 looks it up by key. Counts may arrive as
  // JSON numbers or as decimal strings, and both are read.
  const auto count = [](json value) { return json_u64(json{{"n", value}}, "n"); };
  EXPECT_EQ(count("12345"), 12345U);
  EXPECT_EQ(count("+7"), 7U);
  EXPECT_EQ(count(8), 8U);
  // The long number is 2 to the power of 64, one more than the type can hold; it is refused and
  // does not wrap to 0.
  for (const json& bad : {json("-1"), json("1e3"), json(""), json("+"),
                          json("18446744073709551616"), json(-1), json(1.5), json(true)}) {
    EXPECT_EQ(count(bad), std::nullopt) << bad.dump();
  }
  EXPECT_EQ(utc_date(0), "1970-01-01");
  // This is the last second of the leap day; one second more would be 1 March.
  EXPECT_EQ(utc_date(1'709'251'199), "2024-02-29");
}

TEST(SocialRules, CreatorInfoKeepsWhatItKnowsAndDefaultsTheRest) {
  // The odd entries are deliberate: FRIENDS and the number 3 are not kept as privacy options, and
  // the string "yes" is not a boolean, so comment_disabled falls back to false.
  const json body = {{"data",
                      {{"creator_nickname", "นิก"},
                       {"privacy_level_options", {"PUBLIC_TO_EVERYONE", "FRIENDS", 3, "SELF_ONLY"}},
                       {"comment_disabled", "yes"},
                       {"duet_disabled", true},
                       {"max_video_post_duration_sec", 600}}}};
  const CreatorInfo info = creator_info_of(body);
  EXPECT_EQ(info.nickname, "นิก");
  EXPECT_EQ(info.username, "");
  EXPECT_EQ(info.privacy_options, (std::vector<std::string>{"PUBLIC_TO_EVERYONE", "SELF_ONLY"}));
  EXPECT_FALSE(info.comment_disabled);
  EXPECT_TRUE(info.duet_disabled);
  EXPECT_EQ(info.max_duration_sec, 600U);
  // Only a whole, non-negative JSON number is taken as the limit. Unlike the statistics counts, a
  // numeric string is refused.
  for (const json& limit : {json(600.5), json(-1), json("600")}) {
    EXPECT_EQ(
        creator_info_of({{"data", {{"max_video_post_duration_sec", limit}}}}).max_duration_sec,
        std::nullopt);
  }
  // A data member that is not an object yields the defaults and does not throw.
  const CreatorInfo empty = creator_info_of({{"data", "none"}});
  EXPECT_TRUE(empty.privacy_options.empty());
  EXPECT_EQ(empty.max_duration_sec, std::nullopt);
}

}  // namespace
}  // namespace zorvik::social
