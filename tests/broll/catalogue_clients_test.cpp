// The four catalogue clients on their own: the request each builds from a normalised query, and
// the page each reads from a reply (which items stay, which rendition previews, which licence),
// with the status mapping of each.
#include "broll/stock_provider.hpp"
#include "broll/wikimedia.hpp"
#include "catalogue/stock_text.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zorvik::broll {
namespace {

using nlohmann::json;

// Page, page size, style and minimum duration keep the query's own defaults; the addresses
// expected below show page 1 and 24 per page.
SearchQuery query_of(std::string text, MediaKind kind = MediaKind::video,
                     Orientation orientation = Orientation::any) {
  SearchQuery query;
  query.query = std::move(text);
  query.kind = kind;
  query.orientation = orientation;
  return query;
}

// A 200 reply that reports no remaining rate limit, which is the empty first field.
ProviderReply ok(const json& body) {
  return {std::nullopt, body.dump(), 200};
}

TEST(PexelsClient, Requests) {
  const auto client = pexels_client("k-123");
  // Percent-encoding works on UTF-8 bytes: each of the four Thai characters takes three bytes and
  // so three escapes, while a space becomes a plus sign.
  auto images = query_of("ทะเล night sky", MediaKind::image, Orientation::square);
  images.page = 2;
  images.per_page = 30;
  const auto request = client->build_search_request(images);
  EXPECT_EQ(request.url,
            "https://api.pexels.com/v1/search?query=%E0%B8%97%E0%B8%B0%E0%B9%80%E0%B8%A5+night+sky"
            "&orientation=square&size=medium&page=2&per_page=30");
  EXPECT_EQ(request.headers,
            (std::vector<std::pair<std::string, std::string>>{{"authorization", "k-123"}}));
  // Orientation any sends no orientation parameter at all, and videos have a path of their own.
  EXPECT_EQ(client->build_search_request(query_of("a")).url,
            "https://api.pexels.com/v1/videos/search?query=a&size=medium&page=1&per_page=24");
  // At most four requests a second.
  EXPECT_EQ(client->min_request_interval(), std::chrono::milliseconds(250));
}

TEST(PexelsClient, VideosRenditionsAndPreview) {
  const auto client = pexels_client("k");
  const auto file = [](int w, int h, std::string type = "video/mp4",
                       std::string link = "https://videos.pexels.com/f.mp4") {
    return json{{"file_type", type}, {"width", w}, {"height", h}, {"link", link}, {"fps", 25}};
  };
  // Item 10 lists seven files and keeps three. The others fall out for a QuickTime type, a type in
  // capitals (the match is case-sensitive), a plain http link and a missing height. Item 11 has
  // nothing but an id and files, to show the fallbacks. Item 12 has no usable file, so the whole
  // item goes.
  const json body = {
      {"page", 1},
      {"per_page", 2},
      {"total_results", 99},
      {"next_page", "https://api.pexels.com/v1/videos/search?page=2"},
      {"videos",
       {{{"id", 10},
         {"width", 1080},
         {"height", 1920},
         {"duration", 12.5},
         {"url", "https://www.pexels.com/video/city-lights-at-night-10/"},
         {"image", "https://images.pexels.com/10.jpg"},
         {"user", {{"name", "Ann"}, {"url", "https://www.pexels.com/@ann"}}},
         {"video_files",
          {file(1080, 1920), file(360, 640), file(240, 426), file(1, 1, "video/quicktime"),
           file(1, 1, "VIDEO/MP4"), file(1, 1, "video/mp4", "http://videos.pexels.com/x.mp4"),
           json{{"file_type", "video/mp4"},
                {"width", 1},
                {"link", "https://videos.pexels.com/y"}}}}},
        {{"id", 11}, {"video_files", {file(240, 426), file(180, 320)}}},
        {{"id", 12}, {"video_files", {file(1, 1, "video/quicktime")}}}}}};
  auto page = client->parse_search_reply(query_of("city"), ok(body));
  ASSERT_TRUE(page) << page.error().message;
  ASSERT_EQ(page->results.size(), 2u);
  const auto& first = page->results[0];
  EXPECT_EQ(first.id, "10");
  EXPECT_EQ(first.files.size(), 3u);
  EXPECT_EQ(first.files[1].width, 360u);
  // The preview is not simply the smallest file: 360 by 640 is taken and 240 by 426 passed over.
  EXPECT_EQ(first.preview_url, first.files[1].link);
  EXPECT_EQ(first.files[0].fps, 25.0);
  EXPECT_EQ(first.author, "Ann");
  // Taken from the words of the page address, without the id at its end.
  EXPECT_EQ(first.title, "city lights at night");
  EXPECT_EQ(first.license_url, "https://www.pexels.com/license/");
  // Without a user the site's name stands in as author, and the page address is built from the id.
  EXPECT_EQ(page->results[1].author, "Pexels");
  EXPECT_EQ(page->results[1].page_url, "https://www.pexels.com/video/11/");
  EXPECT_EQ(page->results[1].preview_url, page->results[1].files[1].link);  // 180 by 320
  EXPECT_TRUE(page->has_next);
  EXPECT_EQ(page->total_results, 99u);
  EXPECT_EQ(page->attribution.text, "วิดีโอจาก Pexels");

  // Item 10 is long enough at 12.5 seconds but upright, and item 11 states neither size nor
  // duration, so nothing is left.
  auto longer = query_of("city", MediaKind::video, Orientation::landscape);
  longer.min_duration_sec = 10;
  EXPECT_TRUE(client->parse_search_reply(longer, ok(body))->results.empty());

  // An object without any fields is a valid empty page: the page number falls back to 1 and the
  // page size to that of the query.
  const auto empty = client->parse_search_reply(query_of("x"), ok(json::object()));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->page, 1u);
  EXPECT_EQ(empty->per_page, 24u);
  EXPECT_FALSE(empty->has_next);
}

TEST(PexelsClient, PhotosFilesAndTitles) {
  const auto client = pexels_client("k");
  // The extra fields replace whole top-level keys. An extra src therefore takes the place of all
  // three links and is not merged with them.
  const auto photo = [](int id, int w, int h, json extra = json::object()) {
    json item = {{"id", id},
                 {"width", w},
                 {"height", h},
                 {"url", "https://www.pexels.com/photo/red-fox-in-snow-123/"},
                 {"src",
                  {{"original", "https://images.pexels.com/o.jpeg"},
                   {"large", "https://images.pexels.com/l.jpeg"},
                   {"medium", "https://images.pexels.com/m.jpeg"}}}};
    item.update(extra);
    return item;
  };
  // Four of the six photos stay. Photo 4 has a width of zero, and the only link of photo 5 lies on
  // a foreign domain. Photo 6 stays because its original link is good, although its large one is
  // plain http.
  const json body = {{"photos",
                      {photo(1, 6000, 4000), photo(2, 4000, 6000, {{"alt", "   "}}),
                       photo(3, 2400, 1600, {{"alt", std::string(250, 'a')}}), photo(4, 0, 10),
                       photo(5, 10, 10, {{"src", {{"original", "https://evil.example/o.jpg"}}}}),
                       photo(6, 10, 10,
                             {{"src",
                               {{"original", "https://images.pexels.com/o.jpeg"},
                                {"large", "http://images.pexels.com/l.jpeg"},
                                {"medium", "https://images.pexels.com/m.jpeg"}}}})}}};
  const auto page = client->parse_search_reply(query_of("fox", MediaKind::image), ok(body));
  ASSERT_TRUE(page);
  ASSERT_EQ(page->results.size(), 4u);
  const auto& wide = page->results[0];
  // Photo ids carry an i in front, which the video ids do not.
  EXPECT_EQ(wide.id, "i1");
  EXPECT_EQ(wide.width, 6000u);
  // The longer side is brought down to 2400, so 6000 by 4000 becomes 2400 by 1600.
  EXPECT_EQ(wide.files[0].width, 2400u);
  EXPECT_EQ(wide.files[0].height, 1600u);
  EXPECT_EQ(wide.files[0].link,
            "https://images.pexels.com/o.jpeg?auto=compress&cs=tinysrgb&w=2400");
  EXPECT_EQ(wide.files[0].file_type, "image/jpeg");
  EXPECT_EQ(wide.title, "red fox in snow");
  // Upright, so the height is the side that is limited: 4000 * 2400 / 6000 gives a width of 1600.
  EXPECT_EQ(page->results[1].files[0].link,
            "https://images.pexels.com/o.jpeg?auto=compress&cs=tinysrgb&w=1600");
  // An alt text of blanks counts as missing, so the title comes from the page address.
  EXPECT_EQ(page->results[1].title, "red fox in snow");
  // At 2400 by 1600 the photo is already within the limit, and its link stays without resize
  // parameters.
  EXPECT_EQ(page->results[2].files[0].link, "https://images.pexels.com/o.jpeg");
  // The alt text of 250 letters is cut to 200.
  EXPECT_EQ(page->results[2].title, std::string(200, 'a'));
  EXPECT_EQ(page->results[3].thumb_url, "");  // a large link off the domain does not fall back
}

TEST(PexelsClient, StatusesAndDecodeFailures) {
  const auto client = pexels_client("k");
  // Only 200 counts as success, so even 201 is a provider error. 404 and 422 are blamed on the
  // request, while 402 is treated like a server failure.
  const struct {
    std::uint16_t status;
    const char* code;
  } cases[] = {{201, "provider_error"}, {503, "provider_error"}, {402, "provider_error"},
               {404, "bad_request"},    {422, "bad_request"},    {403, "unauthorized"},
               {429, "rate_limited"}};
  for (const auto& c : cases) {
    const auto page = client->parse_search_reply(query_of("x"), {std::nullopt, "body", c.status});
    ASSERT_FALSE(page);
    EXPECT_STREQ(page.error().code, c.code) << c.status;
  }
  const auto empty401 = client->parse_search_reply(query_of("x"), {std::nullopt, "", 401});
  EXPECT_EQ(empty401.error().message, "key ของ Pexels ไม่ถูกต้องหรือถูกยกเลิก ตรวจที่ ตั้งค่า → แหล่ง AI");
  // The status stays in the detail even when the body is empty.
  EXPECT_EQ(empty401.error().detail, "HTTP 401: ");
  // This letter takes three bytes in UTF-8, so the text is 1200 bytes long and a cut counted in
  // bytes could fall inside a letter.
  std::string thai;
  for (int i = 0; i < 400; ++i) {
    thai += "ก";
  }
  const auto long_body = client->parse_search_reply(query_of("x"), {std::nullopt, thai, 500});
  EXPECT_EQ(long_body.error().detail, "HTTP 500: " + catalogue::first_chars(thai, 300));

  // An item without an id fails the whole page, unlike one without usable files, which is merely
  // left out.
  const auto no_id = client->parse_search_reply(query_of("x"), ok({{"videos", {{{"width", 1}}}}}));
  ASSERT_FALSE(no_id);
  EXPECT_STREQ(no_id.error().code, "decode");
  EXPECT_EQ(no_id.error().message, "อ่านผลค้นหาจาก Pexels ไม่ได้ ลองใหม่อีกครั้ง");
  EXPECT_TRUE(no_id.error().detail);
  // Text after a complete JSON value makes the reply unreadable, although the object before it is
  // valid.
  EXPECT_STREQ(client->parse_search_reply(query_of("x"), {std::nullopt, "{} x", 200}).error().code,
               "decode");
}

TEST(PixabayClient, RequestsAndStatuses) {
  const auto client = pixabay_client("12-ab");
  // Each value lies outside what the client sends: 120 letters are cut to 100, a page size of 1 is
  // raised to 3, and square is sent as all.
  auto vector_square = query_of(std::string(120, 'q'), MediaKind::image, Orientation::square);
  vector_square.style = FootageStyle::vector;
  vector_square.per_page = 1;
  EXPECT_EQ(client->build_search_request(vector_square).url,
            "https://pixabay.com/api/?key=12-ab&q=" + std::string(100, 'q') +
                "&image_type=vector&orientation=all&safesearch=true&page=1&per_page=3");
  // The video address has no orientation parameter, so portrait leaves no trace in it.
  auto animation = query_of("a b", MediaKind::video, Orientation::portrait);
  animation.style = FootageStyle::animation;
  EXPECT_EQ(client->build_search_request(animation).url,
            "https://pixabay.com/api/videos/?key=12-ab&q=a+b&video_type=animation&safesearch=true"
            "&page=1&per_page=24");
  // The key travels in the address and not in a header.
  EXPECT_TRUE(client->build_search_request(animation).headers.empty());

  // Status 400 has two meanings here, and the body decides: the text about an invalid API key
  // gives unauthorized, any other text a bad request.
  const struct {
    std::uint16_t status;
    std::string body;
    const char* code;
  } cases[] = {{400, "[ERROR 400] Invalid API Key", "unauthorized"},
               {400, "bad", "bad_request"},
               {403, "", "unauthorized"},
               {429, "", "rate_limited"},
               {402, "", "provider_error"},
               {204, "", "provider_error"}};
  for (const auto& c : cases) {
    const auto page = client->parse_search_reply(animation, {std::nullopt, c.body, c.status});
    EXPECT_STREQ(page.error().code, c.code) << c.status << c.body;
  }
  EXPECT_EQ(client->parse_search_reply(animation, {std::nullopt, "x", 400}).error().message,
            "Pixabay ไม่รับคำค้นนี้ ลองเปลี่ยนคำค้น");
  // In turn: no JSON, a hit without an id, a null where a number belongs, a repeated key, and an
  // empty body. All arrive with status 200, so the fault is found in parsing.
  for (const char* body : {"not json", R"({"hits":[{"user":"a"}]})", R"({"totalHits":null})",
                           R"({"totalHits":1,"totalHits":2})", ""}) {
    EXPECT_STREQ(client->parse_search_reply(animation, {std::nullopt, body, 200}).error().code,
                 "decode")
        << body;
  }
}

TEST(PixabayClient, VideoAndImageHits) {
  const auto client = pixabay_client("k");
  const auto rendition = [](int w, int h, std::string url) {
    return json{{"url", url}, {"width", w}, {"height", h}, {"thumbnail", url + ".jpg"}};
  };
  // The first hit has all four renditions and untidy tags. The second offers only a plain http
  // link and is dropped.
  const json videos = {
      {"totalHits", 500},
      {"hits",
       {{{"id", 1},
         {"pageURL", "https://pixabay.com/videos/beach-1/"},
         {"tags", " sea , ,beach,"},
         {"user", "Jo Ann"},
         {"user_id", 42},
         {"duration", 7},
         {"videos",
          {{"large", rendition(1920, 1080, "https://cdn.pixabay.com/l.mp4")},
           {"medium", rendition(1280, 720, "https://cdn.pixabay.com/m.mp4")},
           {"small", rendition(960, 540, "https://cdn.pixabay.com/s.mp4")},
           {"tiny", rendition(640, 360, "https://cdn.pixabay.com/t.mp4")}}}},
        {{"id", 2},
         {"pageURL", "https://elsewhere.example/2"},
         {"videos", {{"large", rendition(1920, 1080, "http://cdn.pixabay.com/l.mp4")}}}}}}};
  auto query = query_of("beach");
  query.per_page = 10;
  // The 7 is the remaining rate limit, which the page hands on.
  auto page = client->parse_search_reply(query, {7, videos.dump(), 200});
  ASSERT_TRUE(page);
  ASSERT_EQ(page->results.size(), 1u);
  const auto& hit = page->results[0];
  // Three renditions share the work: the size and the thumbnail come from large, the preview clip
  // from tiny.
  EXPECT_EQ(hit.width, 1920u);
  EXPECT_EQ(hit.preview_url, "https://cdn.pixabay.com/t.mp4");
  EXPECT_EQ(hit.thumb_url, "https://cdn.pixabay.com/l.mp4.jpg");
  EXPECT_EQ(hit.author, "Jo Ann");
  // The space in the user's name is left out of the address, and the user id is joined on.
  EXPECT_EQ(hit.author_url, "https://pixabay.com/users/JoAnn-42/");
  // Tags are trimmed and blank ones dropped; joined again, they serve as the title.
  EXPECT_EQ(hit.tags, (std::vector<std::string>{"sea", "beach"}));
  EXPECT_EQ(hit.title, "sea, beach");
  EXPECT_EQ(page->rate_limit_remaining, 7u);
  // Ten results a page out of 500 leave more to fetch.
  EXPECT_TRUE(page->has_next);
  // The one good hit lasts 7 seconds, just under the new minimum.
  query.min_duration_sec = 8;
  EXPECT_TRUE(client->parse_search_reply(query, {7, videos.dump(), 200})->results.empty());

  // The first image has no smaller web picture and no page address, so both must be derived. The
  // second has its own web picture but an empty user.
  const json images = {{"hits",
                        {{{"id", 5},
                          {"largeImageURL", "https://cdn.pixabay.com/photo_1280.PNG"},
                          {"imageWidth", 6000},
                          {"imageHeight", 4000}},
                         {{"id", 6},
                          {"largeImageURL", "https://cdn.pixabay.com/p.jpg"},
                          {"webformatURL", "https://cdn.pixabay.com/w.jpg"},
                          {"imageWidth", 1280},
                          {"imageHeight", 1280},
                          {"user", ""}}}}};
  page = client->parse_search_reply(query_of("x", MediaKind::image), ok(images));
  ASSERT_EQ(page->results.size(), 2u);
  EXPECT_EQ(page->results[0].id, "i5");
  EXPECT_EQ(page->results[0].files[0].width, 1280u);
  // The picture behind the link is 1280 wide, so its height follows from the full size: 4000 *
  // 1280 / 6000 = 853.3, rounded to 853.
  EXPECT_EQ(page->results[0].files[0].height, 853u);
  // Read from the link's ending, whatever its case.
  EXPECT_EQ(page->results[0].files[0].file_type, "image/png");
  // Made from the large link by putting _640 in place of _1280.
  EXPECT_EQ(page->results[0].thumb_url, "https://cdn.pixabay.com/photo_640.PNG");
  EXPECT_EQ(page->results[0].page_url, "https://pixabay.com/photos/id-5/");
  EXPECT_EQ(page->results[1].files[0].width, 1280u);
  // An empty user gives the site's name, and no profile address is made up for it.
  EXPECT_EQ(page->results[1].author, "Pixabay");
  EXPECT_EQ(page->results[1].author_url, "");
  // Without totalHits the total is 0, and no further page is promised.
  EXPECT_EQ(page->total_results, 0u);
  EXPECT_FALSE(page->has_next);
}

TEST(OpenverseClient, RequestsAndImages) {
  const auto client = openverse_image_client();
  // Asks for images although the query's kind is video. Page size 50 is lowered to 20 and page 30
  // to 12, so no request goes beyond the first 240 results.
  auto query = query_of("red fox", MediaKind::video, Orientation::landscape);
  query.page = 30;
  query.per_page = 50;
  EXPECT_EQ(client->build_search_request(query).url,
            "https://api.openverse.org/v1/images/?q=red+fox&license=cc0%2Cpdm%2Cby%2Cby-sa"
            "&excluded_source=wikimedia&mature=false&aspect_ratio=wide&page=12&page_size=20");
  // Three seconds apart is 20 requests a minute, the figure named in the rate limit hint below.
  EXPECT_EQ(client->min_request_interval(), std::chrono::seconds(3));

  // A complete, acceptable item; each use below changes it in one or a few fields, so the reason
  // for its fate is plain.
  const auto image = [](json extra) {
    json item = {{"id", "0D5C7A1E-1234-4ABC-9DEF-0123456789AB"},
                 {"url", "https://live.staticflickr.com/1/a.jpg"},
                 {"foreign_landing_url", "https://www.flickr.com/photos/x/1"},
                 {"license", " BY-SA "},
                 {"license_version", "2.0"},
                 {"filetype", "jpg"},
                 {"width", 800},
                 {"height", 600},
                 {"source", "flickr"}};
    item.update(extra);
    return item;
  };
  // Three of nine stay: the first, the one whose missing file type is read from a .JPEG ending
  // before the query string, and the last. The others fail on a non-commercial licence, a
  // malformed id, mature content, a plain http link, a GIF, and a size of one byte over
  // 40,000,000.
  const json body = {
      {"result_count", 1000},
      {"page_count", 50},
      {"page", 11},
      {"results",
       {image({{"creator", "  "},
               {"tags", {{{"name", "fox"}}, {{"name", " "}}, {{"name", "red"}}}},
               {"thumbnail", "https://evil.example/t.jpg"}}),
        image({{"license", "by-nc"}}), image({{"id", "nope"}}), image({{"mature", true}}),
        image({{"url", "http://live.staticflickr.com/1/a.jpg"}}), image({{"filetype", "gif"}}),
        image({{"filetype", nullptr}, {"url", "https://live.staticflickr.com/a.JPEG?x=1"}}),
        image({{"filesize", 40000001}}),
        image({{"creator_url", "https://" + std::string(493, 'a')}})}}};
  const auto page = client->parse_search_reply(query, ok(body));
  ASSERT_TRUE(page) << page.error().detail.value_or("");
  ASSERT_EQ(page->results.size(), 3u);
  const auto& first = page->results[0];
  EXPECT_EQ(first.id, "0d5c7a1e-1234-4abc-9def-0123456789ab");
  // A creator of blanks counts as missing and gets the fixed Thai text instead.
  EXPECT_EQ(first.author, "ไม่ระบุชื่อผู้สร้าง");
  // The licence arrives as " BY-SA " and is trimmed before it is matched.
  EXPECT_EQ(first.license, "CC BY-SA 2.0");
  EXPECT_EQ(first.license_url, "https://creativecommons.org/licenses/by-sa/2.0/");
  EXPECT_TRUE(first.share_alike);
  EXPECT_EQ(first.title, "fox, red");
  // The thumbnail on a foreign domain is refused, and the image itself takes its place.
  EXPECT_EQ(first.thumb_url, "https://live.staticflickr.com/1/a.jpg");
  EXPECT_EQ(first.site, "Flickr");
  EXPECT_EQ(page->results[1].files[0].file_type, "image/jpeg");
  EXPECT_EQ(page->results[2].author_url, "");  // 501 bytes
  // The reply states no page size, so this is the query's 50 after lowering.
  EXPECT_EQ(page->per_page, 20u);
  // The reply is page 11 of 50, and page 12 is the last the client will ask for.
  EXPECT_TRUE(page->has_next);

  // A null here is neither true nor false, so the whole reply is unreadable, whereas true only
  // drops the item.
  EXPECT_STREQ(client->parse_search_reply(query, ok({{"results", {image({{"mature", nullptr}})}}}))
                   .error()
                   .code,
               "decode");
  const auto limited = client->parse_search_reply(query, {std::nullopt, "slow down", 429});
  EXPECT_STREQ(limited.error().code, "rate_limited");
  EXPECT_EQ(limited.error().hint, "Openverse ให้ค้นแบบไม่ล็อกอินได้ 20 ครั้ง/นาที และ 200 ครั้ง/วัน");
  // This client is made without a key, so a 401 cannot blame one and counts as a bad request.
  EXPECT_STREQ(client->parse_search_reply(query, {std::nullopt, "", 401}).error().code,
               "bad_request");
}

TEST(WikimediaClient, RequestAndPages) {
  const auto client = wikimedia_client();
  auto query = query_of("sea", MediaKind::image);
  // Lowered to 30, which also sets the offset: page 3 starts at (3 - 1) * 30 = 60.
  query.per_page = 80;
  query.page = 3;
  EXPECT_EQ(client->build_search_request(query).url,
            "https://commons.wikimedia.org/w/api.php?action=query&format=json&formatversion=2"
            "&generator=search&gsrsearch=sea+filetype%3Abitmap&gsrnamespace=6&gsrlimit=30"
            "&gsroffset=60&prop=imageinfo&iiprop=url%7Csize%7Cmime%7Cmediatype%7Cextmetadata"
            "&iiurlwidth=500&iiextmetadatafilter=LicenseShortName%7CLicense%7CLicenseUrl%7CArtist"
            "%7CCredit%7CObjectName%7CImageDescription%7CAttributionRequired%7CCategories"
            "%7CRestrictions&maxlag=5");

  // Each metadata field is an object with a value. The artist is HTML with a link that has no
  // scheme, so both the name and the address have to be drawn out of it.
  const auto meta = [](std::string license, std::string extra_key = "",
                       std::string extra_value = "") {
    json m = {
        {"License", {{"value", license}}},
        {"Artist", {{"value", R"(<a href="//commons.wikimedia.org/wiki/User:Ex">Example</a>)"}}}};
    if (!extra_key.empty()) {
      m[extra_key] = {{"value", extra_value}};
    }
    return m;
  };
  // Without an index the field is left out entirely, so the sorting meets a page of unknown rank.
  const auto page_of = [](int id, std::optional<int> index, std::string mime, json metadata,
                          int width = 4000, std::uint64_t size = 1000) {
    json info = {{"size", size},
                 {"width", width},
                 {"height", 3000},
                 {"url", "https://upload.wikimedia.org/a/" + std::to_string(id) + ".jpg"},
                 {"thumburl", "https://upload.wikimedia.org/thumb/a/500px-x.jpg"},
                 {"descriptionurl", "https://commons.wikimedia.org/wiki/File:X.jpg"},
                 {"mime", mime},
                 {"extmetadata", metadata}};
    json page = {{"pageid", id}, {"title", "File:Ocean sunset.webm"}, {"imageinfo", {info}}};
    if (index) {
      page["index"] = *index;
    }
    return page;
  };
  // Sorted by index, the pages come as 3, 4, 1, 5, 6, with page 2 last because it has none. Page 4
  // is a GIF, page 5 has a non-commercial licence, and page 6 is 45,000,000 bytes at a width of
  // 1920, which leaves 3, 1 and 2.
  const json body = {
      {"continue", {{"gsroffset", 30}, {"continue", "gsroffset||"}}},
      {"query",
       {{"pages",
         {page_of(1, 3, "image/jpeg", meta("cc-by-sa-4.0")),
          page_of(2, std::nullopt, "image/png", meta("cc0")),
          page_of(3, 1, "image/jpeg", meta("pd", "Restrictions", "trademarked,personality")),
          page_of(4, 2, "image/gif", meta("cc0")),
          page_of(5, 4, "image/jpeg", meta("CC BY-NC-SA 3.0")),
          page_of(6, 5, "image/jpeg", meta("cc0"), 1920, 45'000'000)}}}}};
  const auto page = client->parse_search_reply(query, ok(body));
  ASSERT_TRUE(page) << page.error().detail.value_or("");
  ASSERT_EQ(page->results.size(), 3u);
  EXPECT_EQ(page->results[0].id, "3");
  EXPECT_EQ(page->results[1].id, "1");
  EXPECT_EQ(page->results[2].id, "2");
  EXPECT_EQ(page->results[0].license, "Public Domain Mark");
  // Each restriction in the comma-separated list becomes a tag, so the warning travels with the
  // hit.
  EXPECT_EQ(page->results[0].tags,
            (std::vector<std::string>{"restriction:trademarked", "restriction:personality"}));
  const auto& by_sa = page->results[1];
  EXPECT_EQ(by_sa.license, "CC BY-SA 4.0");
  EXPECT_TRUE(by_sa.share_alike);
  EXPECT_EQ(by_sa.author, "Example");
  // The link in the artist's HTML gains its https scheme here.
  EXPECT_EQ(by_sa.author_url, "https://commons.wikimedia.org/wiki/User:Ex");
  // Both the File: prefix and the ending are removed.
  EXPECT_EQ(by_sa.title, "Ocean sunset");
  EXPECT_EQ(by_sa.width, 4000u);
  // Made from the 500px thumbnail address by changing its width, and the height follows: 3000 *
  // 1920 / 4000 = 1440. The hit itself keeps the full width of 4000.
  EXPECT_EQ(by_sa.files[0].link, "https://upload.wikimedia.org/thumb/a/1920px-x.jpg");
  EXPECT_EQ(by_sa.files[0].width, 1920u);
  EXPECT_EQ(by_sa.files[0].height, 1440u);
  EXPECT_EQ(page->per_page, 30u);
  EXPECT_EQ(page->total_results, 0u);
  // Comes from the continue block, as the reply gives no total.
  EXPECT_TRUE(page->has_next);

  // The error wins although the same reply also holds the good pages from above. Only the maxlag
  // code means a busy server; an error of another form is a bad request.
  const json maxlag = {{"query", body["query"]}, {"error", {{"code", "maxlag"}}}};
  const auto busy = client->parse_search_reply(query, ok(maxlag));
  EXPECT_STREQ(busy.error().code, "provider_error");
  EXPECT_EQ(busy.error().message, "Wikimedia Commons มีผู้ใช้มาก ลองใหม่อีกครั้งในอีกสักครู่");
  EXPECT_EQ(busy.error().detail, R"({"code":"maxlag"})");
  EXPECT_STREQ(client->parse_search_reply(query, ok({{"error", "x"}})).error().code, "bad_request");
  const auto none = client->parse_search_reply(query, ok(json::object()));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->results.empty());
  EXPECT_FALSE(none->has_next);
}

TEST(WikimediaClient, LicenceClassification) {
  using Licence = std::optional<std::pair<std::string, std::string>>;
  // The short name is used where the licence field is empty. Non-commercial, no-derivatives and
  // unknown licences give no value. CC0 gets version 1.0 though none is stated, while a bare cc-by
  // keeps an empty version.
  const struct {
    const char* license;
    const char* short_name;
    Licence expected;
  } cases[] = {
      {"cc-by-sa-4.0", "CC BY-SA 4.0", std::pair<std::string, std::string>{"by-sa", "4.0"}},
      {"", "CC BY 2.5", std::pair<std::string, std::string>{"by", "2.5"}},
      {"", "CC BY-NC-SA 3.0", std::nullopt},
      {"", "Public domain", std::pair<std::string, std::string>{"pdm", ""}},
      {"CC0", "", std::pair<std::string, std::string>{"cc0", "1.0"}},
      {"cc-by", "", std::pair<std::string, std::string>{"by", ""}},
      {"", "GFDL", std::nullopt},
      {"cc-by-nd-4.0", "", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wikimedia_licence(c.license, c.short_name), c.expected)
        << c.license << " / " << c.short_name;
  }
  // A version needs digits on both sides of the dot, so "3" gives nothing. In the last case ".5"
  // is passed over and the closing full stop stays out of the result.
  EXPECT_EQ(license_version_in("-4.0"), "4.0");
  EXPECT_EQ(license_version_in(" 2.5 generic"), "2.5");
  EXPECT_EQ(license_version_in("3"), "");
  EXPECT_EQ(license_version_in(".5 and 3.0."), "3.0");

  // A tag turns into a space and runs of spaces shrink to one. A lone > is kept, while an unclosed
  // tag is cut off.
  EXPECT_EQ(html_to_text("a<br/>b&amp;c&nbsp;&nbsp;d"), "a b&c d");
  EXPECT_EQ(html_to_text("x > y"), "x > y");
  EXPECT_EQ(html_to_text("kept <span"), "kept");
  // The ampersand is decoded before the other entities, so a doubly escaped < comes out whole. A
  // doubly escaped ampersand loses just one layer, as replaced text is not read again for the same
  // entity.
  EXPECT_EQ(html_to_text("&amp;lt;"), "<");
  EXPECT_EQ(html_to_text("&amp;amp;"), "&amp;");
}

TEST(StockText, TitlesOrientationAndEncoding) {
  EXPECT_EQ(catalogue::title_from_page_url("https://www.pexels.com/video/red-fox-snow-1234/"),
            "red fox snow");
  EXPECT_EQ(catalogue::title_from_page_url("https://www.pexels.com/video/1234/"), "");
  EXPECT_EQ(catalogue::title_from_page_url("not a url"), "");
  // Sides of 9 and 10 count as square and not as portrait, and 11 by 10 is not yet landscape.
  EXPECT_TRUE(fits_orientation(Orientation::square, 9, 10));
  EXPECT_FALSE(fits_orientation(Orientation::portrait, 9, 10));
  EXPECT_FALSE(fits_orientation(Orientation::landscape, 11, 10));
  // A width of zero means the size is unknown, and such an item passes.
  EXPECT_TRUE(fits_orientation(Orientation::portrait, 0, 10));
  // Form encoding keeps the star, hyphen, dot and underscore but escapes the tilde, which ordinary
  // address encoding would leave alone.
  EXPECT_EQ(catalogue::form_encode("a b*-._~/"), "a+b*-._%7E%2F");
}

}  // namespace
}  // namespace zorvik::broll
