// The Wikimedia Commons catalogue: one generator search of the file namespace that also brings
// every hit's file information and metadata, hits kept only under a licence proven free for
// reuse, of the kind's file types and sizes, with files on Wikimedia's own servers.
#include "broll/wikimedia.hpp"

#include "broll/stock_provider.hpp"
#include "broll/stock_sources.hpp"
#include "catalogue/licence.hpp"
#include "catalogue/stock_text.hpp"
#include "core/app_error.hpp"
#include "core/ascii_text.hpp"
#include "core/http_redirect.hpp"
#include "core/json_reader.hpp"
#include "core/record.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <limits>
#include <string>

namespace zorvik::broll {
namespace {

namespace record = core::record;

constexpr std::uint32_t kWikimediaMaxHits = 30;
constexpr std::uint64_t kWikimediaMaxImageBytes = 40'000'000;
constexpr std::uint64_t kWikimediaMaxVideoBytes = 200'000'000;
// A video may weigh up to 200 MB and still be offered, but wiki_hit gives it a `preview_url` only
// up to this lower limit. At 50 MB, for instance, it stays a hit with an empty preview link.
constexpr std::uint64_t kWikimediaMaxPreviewBytes = 30'000'000;
constexpr std::string_view kWikimediaNoAuthor = "ไม่ระบุชื่อผู้สร้าง";
constexpr std::string_view kWikimediaBadRequest = "Wikimedia Commons ไม่รับคำค้นนี้ ลองเปลี่ยนคำค้น";

// wiki_tags looks for these phrases inside the lower-cased category name, so every entry has to be
// in lower case: "CC-BY-SA-4.0" is dropped because "cc-by" is found within it. The array size must
// equal the number of entries. With too large a size the spare places would be empty views, an
// empty phrase is found in every text, and no category would survive.
constexpr std::array<std::string_view, 27> kHousekeepingPhrases = {"reviewed by",
                                                                   "uploaded by",
                                                                   "uploaded via",
                                                                   "uploaded with",
                                                                   "files with",
                                                                   "files from",
                                                                   "missing",
                                                                   "pages with",
                                                                   "license migration",
                                                                   "review needed",
                                                                   "media needing",
                                                                   "needing category",
                                                                   "requiring renaming",
                                                                   "self-published",
                                                                   "cc-by",
                                                                   "cc-zero",
                                                                   "cc-pd",
                                                                   "pd-old",
                                                                   "gfdl",
                                                                   "files by user",
                                                                   "taken with",
                                                                   "iso speed",
                                                                   "exposure time",
                                                                   "f-number",
                                                                   "lens focal length",
                                                                   "aspect ratio",
                                                                   "template"};

record::Read<record::Json> read_json_object(const record::Json& value) {
  if (!value.is_object()) {
    return core::json_reader::fault(core::json_reader::invalid_type_text(value, "a map"));
  }
  return value;
}

// Every value is optional, and wiki_hit decides what an absent one means: no `url`,
// `descriptionurl`, `width` or `height` refuses the hit, while no `size` or `duration` counts as 0
// and does not.
struct WikiInfo {
  std::optional<std::uint64_t> size;
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  std::optional<double> duration;
  std::optional<std::string> url;
  std::optional<std::string> thumburl;
  std::optional<std::string> descriptionurl;
  std::optional<std::string> mime;
  std::optional<record::Json> extmetadata;
  static const record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::optional<&WikiInfo::size>("size"),
        record::optional<&WikiInfo::width>("width"),
        record::optional<&WikiInfo::height>("height"),
        record::optional<&WikiInfo::duration>("duration"),
        record::optional<&WikiInfo::url>("url"),
        record::optional<&WikiInfo::thumburl>("thumburl"),
        record::optional<&WikiInfo::descriptionurl>("descriptionurl"),
        record::optional<&WikiInfo::mime>("mime"),
        record::optional<&WikiInfo::extmetadata, &read_json_object>("extmetadata")};
    static constexpr record::Table kTable{"WikiInfo", kFields};
    return kTable;
  }
};

struct WikiPage {
  std::uint64_t pageid = 0;
  std::string title;
  std::optional<std::uint32_t> index;
  std::vector<WikiInfo> imageinfo;
  static const record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::defaulted<&WikiPage::pageid>("pageid"),
        record::defaulted<&WikiPage::title>("title"), record::optional<&WikiPage::index>("index"),
        record::defaulted<&WikiPage::imageinfo>("imageinfo")};
    static constexpr record::Table kTable{"WikiPage", kFields};
    return kTable;
  }
};

struct WikiQuery {
  std::vector<WikiPage> pages;
  static const record::Table& fields() {
    static constexpr record::Field kFields[] = {record::defaulted<&WikiQuery::pages>("pages")};
    static constexpr record::Table kTable{"WikiQuery", kFields};
    return kTable;
  }
};

struct WikiResponse {
  std::optional<WikiQuery> query;
  // The JSON key is `continue`, a C++ keyword, so the member needs another name and the table ties
  // the two together.
  std::optional<record::Json> continue_block;
  std::optional<record::Json> error;
  static const record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::optional<&WikiResponse::query>("query"),
        record::optional<&WikiResponse::continue_block>("continue"),
        record::optional<&WikiResponse::error>("error")};
    static constexpr record::Table kTable{"WikiResponse", kFields};
    return kTable;
  }
};

// Each metadata entry is itself an object with the text under "value". A value that is no string
// comes back as its JSON text, so the number 4 gives "4". No metadata, no such key and an entry of
// another shape all give an empty string, which callers treat as "not stated".
std::string meta_text(const std::optional<record::Json>& metadata, const char* key) {
  if (!metadata || !metadata->is_object()) {
    return {};
  }
  const auto entry = metadata->find(key);
  if (entry == metadata->end() || !entry->is_object()) {
    return {};
  }
  const auto value = entry->find("value");
  if (value == entry->end()) {
    return {};
  }
  return value->is_string() ? value->get<std::string>() : value->dump();
}

// The search resumes after the text just put in, so a replacement that contains part of `from` is
// not matched again: "&amp;amp;" becomes "&amp;" in one call, not "&". `from` must not be empty,
// because an empty text is found at every position and the loop would not end.
std::string wiki_replace_all(std::string text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

bool wiki_link_allowed(const std::optional<std::string>& link) {
  return link && core::http::https_host_allowed(*link, catalogue::kWikimediaDomains);
}

// wiki_hit also uses this as the prefix a description page must have. The closing slash matters
// there: it ends the host name, so a longer host that merely begins with the same letters does not
// match.
std::string wiki_site_root() {
  return fmt::format("https://{}/", catalogue::kWikimediaApiHost);
}

// The author link: the first `href="…"` of the raw Artist value.
std::string wiki_author_link(std::string_view artist) {
  const auto at = artist.find("href=\"");
  if (at == std::string_view::npos) {
    return {};
  }
  // Six is the length of `href="`, so `start` is the first character of the address. An address
  // starting with "//" takes the https scheme. What is then still not https, such as a relative
  // "/wiki/..." path, or is longer than 500 bytes, gives an empty link instead of a cut one.
  const auto start = at + 6;
  const auto end = artist.find('"', start);
  if (end == std::string_view::npos) {
    return {};
  }
  std::string link = wiki_replace_all(std::string(artist.substr(start, end - start)), "&amp;", "&");
  if (link.starts_with("//")) {
    link = "https:" + link;
  }
  return link.starts_with("https://") && link.size() <= 500 ? link : std::string();
}

// Upper-case letters fail this test, so wiki_tags lower-cases the piece first. "trademarked"
// passes, while an empty piece or one with a space in it does not.
bool is_restriction_word(std::string_view piece) {
  return !piece.empty() && catalogue::char_count(piece) <= 40 &&
         std::ranges::all_of(piece, [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
         });
}

// Empty pieces are kept: "a||b" gives "a", "" and "b", and an empty text gives one empty piece.
// Callers therefore have to skip empty pieces themselves. On the last piece `end` is npos, and
// substr cuts the oversized length to what is left.
std::vector<std::string> split_any(std::string_view text, std::string_view separators) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (true) {
    const auto end = text.find_first_of(separators, start);
    pieces.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) {
      return pieces;
    }
    start = end + 1;
  }
}

class WikimediaClient final : public StockProvider {
 public:
  std::string_view provider_id() const override { return "wikimedia"; }

  ProviderRequest build_search_request(const SearchQuery& query) const override {
    const std::uint32_t limit = hit_limit(query);
    // Page 0 is read as page 1, which keeps the subtraction from wrapping below zero, and the
    // product is made in 64 bits. Page 3 with 50 hits asked for gives a limit of 30 and an offset
    // of 60.
    const std::uint64_t offset =
        static_cast<std::uint64_t>(std::max<std::uint32_t>(query.page, 1) - 1) * limit;
    // The file type filter is part of the search text itself. It is broader than what wiki_hit
    // accepts (JPEG and PNG, or WebM), so a page can hold fewer results than its limit.
    const std::string search =
        fmt::format("{} {}", query.query,
                    query.kind == MediaKind::video ? "filetype:video" : "filetype:bitmap");
    const std::string limit_text = std::to_string(limit);
    const std::string offset_text = std::to_string(offset);
    std::string url = fmt::format("https://{}/w/api.php?", catalogue::kWikimediaApiHost);
    // Three values here are tied to code further down. The thumbnail width of 500 is what wiki_hit
    // expects when it looks for "/500px-" in the thumbnail address. The metadata filter has to
    // name every key read through meta_text, or that key reads as empty; without the licence keys
    // no hit would be kept. `maxlag` lets the servers turn the request down when they lag behind,
    // which parse_search_reply answers with a message of its own.
    url += catalogue::form_query({{"action", "query"},
                                  {"format", "json"},
                                  {"formatversion", "2"},
                                  {"generator", "search"},
                                  {"gsrsearch", search},
                                  {"gsrnamespace", "6"},
                                  {"gsrlimit", limit_text},
                                  {"gsroffset", offset_text},
                                  {"prop", "imageinfo"},
                                  {"iiprop", "url|size|mime|mediatype|extmetadata"},
                                  {"iiurlwidth", "500"},
                                  {"iiextmetadatafilter",
                                   "LicenseShortName|License|LicenseUrl|Artist|Credit|ObjectName|"
                                   "ImageDescription|AttributionRequired|Categories|Restrictions"},
                                  {"maxlag", "5"}});
    return {std::move(url), {}};
  }

  core::Result<SearchPage> parse_search_reply(const SearchQuery& query,
                                              const ProviderReply& reply) const override {
    if (reply.status != 200) {
      std::string detail = catalogue::reply_detail(reply.status, reply.body);
      if (reply.status == 400 || reply.status == 404) {
        return std::unexpected(
            catalogue::catalogue_error("bad_request", kWikimediaBadRequest, std::move(detail)));
      }
      if (reply.status == 429) {
        return std::unexpected(catalogue::catalogue_error(
            "rate_limited", "ค้นหา Wikimedia Commons ถี่เกินไป รอสักครู่แล้วลองใหม่", std::move(detail)));
      }
      return std::unexpected(catalogue::catalogue_error(
          "provider_error", "Wikimedia Commons ขัดข้องชั่วคราว ลองใหม่อีกครั้ง", std::move(detail)));
    }
    auto raw = record::read_text<WikiResponse>(reply.body);
    if (!raw) {
      return std::unexpected(catalogue::catalogue_error(
          "decode", "อ่านผลค้นหาจาก Wikimedia Commons ไม่ได้ ลองใหม่อีกครั้ง", raw.error().message()));
    }
    // The API can report a failure in the body of a reply with status 200, so the status test
    // above is not enough. This has to come before the pages are read, or a refused search would
    // look like one without results.
    if (raw->error) {
      const auto& block = *raw->error;
      // The key is tested before it is read because indexing a const JSON object with a key it
      // lacks is undefined. Lag is a passing state and asks the user to try again, while other
      // errors are put down to the search words.
      const bool maxlag = block.is_object() && block.contains("code") && block["code"] == "maxlag";
      return std::unexpected(
          maxlag
              ? catalogue::catalogue_error(
                    "provider_error", "Wikimedia Commons มีผู้ใช้มาก ลองใหม่อีกครั้งในอีกสักครู่", block.dump())
              : catalogue::catalogue_error("bad_request", kWikimediaBadRequest, block.dump()));
    }
    // A reply without `query` is a search that found nothing and gives an empty page, not an
    // error. The pages are moved out of `raw`, so only its other members may be used from here on.
    std::vector<WikiPage> pages =
        raw->query ? std::move(raw->query->pages) : std::vector<WikiPage>{};
    // The order of the pages in the reply is not the search ranking; `index` carries that. Pages
    // without an index go last, and the stable sort keeps them in the order they came.
    std::ranges::stable_sort(pages, {}, [](const WikiPage& page) {
      return page.index.value_or(std::numeric_limits<std::uint32_t>::max());
    });
    SearchPage page;
    page.provider = "wikimedia";
    for (const auto& item : pages) {
      if (auto hit = wiki_hit(query, item)) {
        page.results.push_back(std::move(*hit));
      }
    }
    page.page = query.page;
    page.per_page = hit_limit(query);
    page.total_results = 0;
    // No total is read from the reply, so paging rests on this flag alone. The reply may be
    // continued for other reasons than more search hits, which is why the search offset itself has
    // to be in the block.
    page.has_next = raw->continue_block && raw->continue_block->is_object() &&
                    raw->continue_block->contains("gsroffset");
    page.attribution = {"ภาพจาก Wikimedia Commons (เฉพาะ CC0 / CC BY / CC BY-SA / สาธารณสมบัติ)",
                        wiki_site_root()};
    return page;
  }

  std::chrono::milliseconds min_request_interval() const override {
    return std::chrono::milliseconds(500);
  }

 private:
  // The request and the reply both take the limit from here, so the `per_page` reported is the
  // step used for the offset. 0 becomes 1 and 50 becomes 30.
  static std::uint32_t hit_limit(const SearchQuery& query) {
    return std::clamp<std::uint32_t>(query.per_page, 1, kWikimediaMaxHits);
  }

  // Turns one page into a result, or into nothing when a rule fails. File type, links, size and
  // licence are all settled before the result is built, so the code after those tests may read
  // `info.url` and `info.descriptionurl` without asking again.
  static std::optional<BrollResult> wiki_hit(const SearchQuery& query, const WikiPage& item) {
    if (item.imageinfo.empty()) {
      return std::nullopt;
    }
    const WikiInfo& info = item.imageinfo.front();
    const bool video = query.kind == MediaKind::video;
    const std::string mime = core::ascii_lower(info.mime.value_or(""));
    const bool mime_fits =
        video ? mime == "video/webm" : mime == "image/jpeg" || mime == "image/png";
    const std::uint64_t size = info.size.value_or(0);
    const std::uint32_t width = info.width.value_or(0);
    const std::uint32_t height = info.height.value_or(0);
    if (!mime_fits || !wiki_link_allowed(info.url) || !info.descriptionurl ||
        !info.descriptionurl->starts_with(wiki_site_root()) ||
        size > (video ? kWikimediaMaxVideoBytes : kWikimediaMaxImageBytes) || width == 0 ||
        height == 0) {
      return std::nullopt;
    }
    // The raw metadata goes in, not text passed through html_to_text, as wikimedia_licence trims
    // and lower-cases for itself. An unrecognised licence drops the hit.
    const auto licence = wikimedia_licence(meta_text(info.extmetadata, "License"),
                                           meta_text(info.extmetadata, "LicenseShortName"));
    const double duration = info.duration.value_or(0);
    // A video whose length is not stated has a duration of 0 and is kept; only a known length
    // below the minimum refuses it.
    if (!licence || (video && duration > 0 && duration < query.min_duration_sec)) {
      return std::nullopt;
    }

    BrollResult hit;
    hit.id = std::to_string(item.pageid);
    hit.provider = "wikimedia";
    // A thumbnail outside the allowed domains is left empty and the hit stays, whereas the main
    // file's link must pass the same test for there to be a hit at all.
    hit.thumb_url = wiki_link_allowed(info.thumburl) ? *info.thumburl : "";
    if (video) {
      hit.files = {{*info.url, width, height, std::nullopt, std::nullopt, mime}};
      hit.preview_url = size <= kWikimediaMaxPreviewBytes ? *info.url : "";
      hit.duration_sec = duration;
    } else {
      VideoFile file{*info.url, width, height, std::nullopt, std::nullopt, mime};
      // A picture wider than 1920 is fetched as a scaled copy, whose address differs from the
      // thumbnail's only in the width: "/500px-", seven characters, becomes "/1920px-". For a 4000
      // x 3000 original the factor is 0.48, so the file is entered as 1920 x 1440, while
      // `hit.width` and `hit.height` keep the original size. Without the marker in the address the
      // original file is used.
      const auto marker = hit.thumb_url.find("/500px-");
      if (marker != std::string::npos && width >= 1921) {
        file.link = hit.thumb_url;
        file.link.replace(marker, 7, "/1920px-");
        file.width = 1920;
        file.height = catalogue::scaled_u32(height, 1920.0 / width);
      }
      hit.files = {std::move(file)};
    }
    hit.width = width;
    hit.height = height;

    // `artist` stays raw HTML because wiki_author_link needs its `href`, which html_to_text would
    // remove. The author falls back to the credit line and then to a fixed text, so it is not
    // empty in any result.
    const std::string artist = meta_text(info.extmetadata, "Artist");
    const std::string credit = html_to_text(meta_text(info.extmetadata, "Credit"));
    hit.author = catalogue::first_chars(html_to_text(artist), 200);
    if (hit.author.empty()) {
      hit.author = catalogue::first_chars(credit, 200);
    }
    if (hit.author.empty()) {
      hit.author = kWikimediaNoAuthor;
    }
    hit.author_url = wiki_author_link(artist);

    std::string title = html_to_text(meta_text(info.extmetadata, "ObjectName"));
    if (title.empty()) {
      title = item.title.starts_with("File:") ? item.title.substr(5) : item.title;
      // A dot counts as the start of a file extension only when it and what follows make at most
      // five characters. ".jpeg" is five and is cut off; in "Mt. Fuji" the dot and the rest make
      // six, so the name stays whole.
      const auto dot = title.rfind('.');
      if (dot != std::string::npos && title.size() - dot < 6) {
        title.erase(dot);
      }
    }
    const std::string description =
        catalogue::first_chars(html_to_text(meta_text(info.extmetadata, "ImageDescription")), 160);
    if (!description.empty() && description != title) {
      title += " — " + description;
    }
    hit.title = catalogue::first_chars(title, 240);
    hit.tags = wiki_tags(info, credit, hit.author, title);

    hit.license = catalogue::license_label(licence->first, licence->second);
    hit.page_url = *info.descriptionurl;
    hit.kind = query.kind;
    hit.license_url = catalogue::license_url(licence->first, licence->second,
                                             meta_text(info.extmetadata, "LicenseUrl"));
    hit.share_alike = catalogue::license_is_share_alike(licence->first);
    hit.site = "Wikimedia Commons";
    return hit;
  }

  // Builds the tags in a fixed order: restrictions, then categories, then the credit. Restriction
  // tags carry a prefix that keeps them apart from categories, and they do not count towards the
  // limit of 20.
  static std::vector<std::string> wiki_tags(const WikiInfo& info, const std::string& credit,
                                            const std::string& author, const std::string& title) {
    std::vector<std::string> tags;
    const auto holds = [&](const std::string& tag) {
      return std::find(tags.begin(), tags.end(), tag) != tags.end();
    };
    for (const auto& piece : split_any(meta_text(info.extmetadata, "Restrictions"), "|,")) {
      const std::string word = core::ascii_lower(html_to_text(piece));
      if (is_restriction_word(word) && !holds("restriction:" + word)) {
        tags.push_back("restriction:" + word);
      }
    }
    int categories = 0;
    for (const auto& piece : split_any(meta_text(info.extmetadata, "Categories"), "|")) {
      // The counter goes up only for categories that are kept, so housekeeping names, duplicates
      // and overlong ones do not use up the 20 places.
      if (categories == 20) {
        break;
      }
      std::string category = html_to_text(piece);
      const std::string folded = core::ascii_lower(category);
      const bool housekeeping = std::ranges::any_of(
          kHousekeepingPhrases,
          [&](std::string_view phrase) { return folded.find(phrase) != std::string::npos; });
      if (category.empty() || catalogue::char_count(category) > 120 || housekeeping ||
          holds(category)) {
        continue;
      }
      tags.push_back(std::move(category));
      ++categories;
    }
    // The credit becomes a tag only when it adds something. When it has already stood in for an
    // absent artist it equals `author` and is left out, unless the cut to 200 characters made the
    // two differ. The trim comes after the cut to 80, which can end on a space.
    if (!credit.empty() && !core::ascii_lower(credit).starts_with("own work") && credit != author &&
        credit != title && !title.starts_with(credit)) {
      tags.push_back("credit:" + core::trim_unicode(catalogue::first_chars(credit, 80)));
    }
    return tags;
  }
};

}  // namespace

std::string license_version_in(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto is_run_char = [](char c) { return (c >= '0' && c <= '9') || c == '.'; };
    if (!is_run_char(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && is_run_char(text[end])) {
      ++end;
    }
    std::string_view run = text.substr(i, end - i);
    // A run without a dot, such as the "2" in "2 or 3.0", is passed over and the search goes on
    // after it. Since the run starts with a digit, removing the trailing dots cannot empty it:
    // "4.0." gives "4.0".
    if (run.front() != '.' && run.find('.') != std::string_view::npos) {
      while (run.ends_with('.')) {
        run.remove_suffix(1);
      }
      return std::string(run);
    }
    i = end;
  }
  return {};
}

// The refusals come first because the later tests look only at how a name begins: "cc-by-nc-4.0"
// also starts with "cc-by-" and would pass as plain attribution. Both texts are searched for
// refusing terms, so one of them is enough to refuse the file even when the other reads as free.
std::optional<std::pair<std::string, std::string>> wikimedia_licence(std::string_view license,
                                                                     std::string_view short_name) {
  const std::string lic = core::ascii_lower(core::trim_unicode(license));
  const std::string shrt = core::ascii_lower(core::trim_unicode(short_name));
  const std::string both = lic + " " + shrt;
  std::string piece;
  // Splits the text into runs of letters and digits and compares whole runs, so "nc" is found in
  // "cc-by-nc-4.0" but not inside "france". The loop takes one step past the end, where a space
  // stands in, so that a last piece such as the "nd" of "cc-by-nd" is tested too.
  for (std::size_t i = 0; i <= both.size(); ++i) {
    const char c = i < both.size() ? both[i] : ' ';
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      piece += c;
      continue;
    }
    if (piece == "nc" || piece == "nd") {
      return std::nullopt;
    }
    piece.clear();
  }
  if (both.find("noncommercial") != std::string::npos ||
      both.find("noderiv") != std::string::npos) {
    return std::nullopt;
  }
  if (lic == "cc0" || lic.starts_with("cc0-") || lic.starts_with("cc-zero") ||
      shrt.starts_with("cc0") || shrt.starts_with("cc-zero")) {
    return std::pair<std::string, std::string>{"cc0", "1.0"};
  }
  if (lic == "pd" || lic.starts_with("pd-") || shrt.starts_with("public domain") ||
      lic == "public domain") {
    return std::pair<std::string, std::string>{"pdm", ""};
  }
  // Spaces become hyphens so that the short name "CC BY-SA 4.0" reads like the code
  // "cc-by-sa-4.0". The share-alike test has to precede the "cc-by-" one, which would match as
  // well and lose the share-alike duty. The version is looked for behind the prefix, and a name
  // without one gives an empty version.
  for (const std::string* text : {&lic, &shrt}) {
    std::string name = *text;
    std::ranges::replace(name, ' ', '-');
    if (name.starts_with("cc-by-sa")) {
      return std::pair<std::string, std::string>{"by-sa", license_version_in(name.substr(8))};
    }
    if (name.starts_with("cc-by-")) {
      return std::pair<std::string, std::string>{"by", license_version_in(name.substr(6))};
    }
    if (name == "cc-by") {
      return std::pair<std::string, std::string>{"by", ""};
    }
  }
  return std::nullopt;
}

std::string html_to_text(std::string_view html) {
  std::string text;
  bool in_tag = false;
  for (const char c : html) {
    if (in_tag) {
      if (c == '>') {
        // Each tag leaves a space, so "one<br>two" does not run together; surplus spaces go in the
        // collapse at the end. A `<` that is never closed drops the rest of the text.
        text += ' ';
        in_tag = false;
      }
    } else if (c == '<') {
      in_tag = true;
    } else {
      text += c;
    }
  }
  static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
      {"&amp;", "&"}, {"&quot;", "\""}, {"&#39;", "'"},
      {"&lt;", "<"},  {"&gt;", ">"},    {"&nbsp;", " "}};
  // Entities are decoded after the tags are gone, so a decoded `<` stays as text: "a &lt; b" comes
  // out as "a < b" and is not taken for the start of a tag.
  for (const auto& [entity, character] : kEntities) {
    text = wiki_replace_all(std::move(text), entity, character);
  }
  return catalogue::collapse_white_space(text);
}

std::unique_ptr<StockProvider> wikimedia_client() {
  return std::make_unique<WikimediaClient>();
}

}  // namespace zorvik::broll
