// The Openverse image catalogue: openly licensed images without a key, only under the licences
// stock accepts, files on the five allowed domains, at most twelve pages of twenty.
#include "broll/stock_provider.hpp"
#include "broll/stock_sources.hpp"
#include "catalogue/licence.hpp"
#include "catalogue/openverse_result.hpp"
#include "catalogue/stock_text.hpp"
#include "core/app_error.hpp"
#include "core/ascii_text.hpp"
#include "core/http_redirect.hpp"
#include "core/record.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace zorvik::broll {
namespace {

namespace record = core::record;

// Together the two limits let a search reach at most 12 x 20 = 240 results.
constexpr std::uint32_t kOpenverseMaxPage = 12;
constexpr std::uint32_t kOpenverseMaxPageSize = 20;
constexpr std::uint64_t kOpenverseMaxFileBytes = 40'000'000;

// An image result: the fields every result carries (`work`) and those only images have.
struct OpenverseImage {
  catalogue::OpenverseWork work;  // read beside this table, by `read_openverse_result`
  std::optional<std::uint64_t> filesize;
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  std::optional<std::string> thumbnail;
  bool mature = false;  // a null `mature` is undecodable
  static const record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::optional<&OpenverseImage::filesize>("filesize"),
        record::optional<&OpenverseImage::width>("width"),
        record::optional<&OpenverseImage::height>("height"),
        record::optional<&OpenverseImage::thumbnail>("thumbnail"),
        record::defaulted<&OpenverseImage::mature>("mature")};
    static constexpr record::Table kTable{"OpenverseImage", kFields};
    return kTable;
  }
};

// Every field may be absent. A missing page_count stays 0, which parse_search_reply turns into "no
// next page", and a missing page stays 0, which it replaces with the requested one.
struct OpenverseResponse {
  std::uint64_t result_count = 0;
  std::uint32_t page_count = 0;
  std::uint32_t page = 0;
  std::vector<OpenverseImage> results;
  static const record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::defaulted<&OpenverseResponse::result_count>("result_count"),
        record::defaulted<&OpenverseResponse::page_count>("page_count"),
        record::defaulted<&OpenverseResponse::page>("page"),
        record::defaulted<&OpenverseResponse::results,
                          &catalogue::read_openverse_results<OpenverseImage>>("results")};
    static constexpr record::Table kTable{"OpenverseResponse", kFields};
    return kTable;
  }
};

// An absent link counts as not allowed, so callers may dereference the link once this has returned
// true.
bool openverse_link_allowed(const std::optional<std::string>& link) {
  return link && core::http::https_host_allowed(*link, catalogue::kOpenverseDomains);
}

// "image/jpeg" or "image/png" from the file type word, or from the address when there is none.
std::optional<std::string> openverse_file_type(const OpenverseImage& image) {
  const std::string word = core::ascii_lower(core::trim_unicode(image.work.filetype.value_or("")));
  // A given file type decides alone: "svg" is refused even if the address ends in ".jpg". The
  // address is consulted only when the word is missing or blank.
  if (!word.empty()) {
    if (word == "jpg" || word == "jpeg") {
      return "image/jpeg";
    }
    if (word == "png") {
      return "image/png";
    }
    return std::nullopt;
  }
  std::string address = core::ascii_lower(image.work.url.value_or(""));
  // The query is cut off so that the ending can be compared: "photo.JPG?w=800" is tested as
  // "photo.jpg". Without a "?" find returns npos and substr keeps the whole address.
  address = address.substr(0, address.find('?'));
  if (address.ends_with(".jpg") || address.ends_with(".jpeg")) {
    return "image/jpeg";
  }
  if (address.ends_with(".png")) {
    return "image/png";
  }
  return std::nullopt;
}

// This becomes the hit's site, which the credit line later names as the source; it is never empty.
std::string openverse_site(const std::optional<std::string>& source) {
  const std::string name = source.value_or("");
  if (name == "flickr") {
    return "Flickr";
  }
  if (name == "stocksnap") {
    return "StockSnap";
  }
  if (name.empty()) {
    return "Openverse";
  }
  return name;  // "rawpixel" and any other source as it stands
}

// Turns one catalogue result into a hit, or into nothing when any condition fails; the caller
// skips it and the rest of the page stands.
std::optional<BrollResult> openverse_hit(const OpenverseImage& image) {
  const std::string code = core::ascii_lower(core::trim_unicode(image.work.license.value_or("")));
  const std::uint32_t width = image.width.value_or(0);
  const std::uint32_t height = image.height.value_or(0);
  const auto file_type = openverse_file_type(image);
  // The order matters: each optional is tested before it is dereferenced, here and further down.
  // Missing sides were read as 0 and are refused, while a missing file size counts as 0 and
  // passes. Licence and maturity are checked again although the search already asks for them, so a
  // result that slips through the query is still dropped.
  if (!image.work.id || !catalogue::is_uuid(*image.work.id) ||
      !catalogue::license_is_allowed(code) || image.mature ||
      !openverse_link_allowed(image.work.url) || !image.work.foreign_landing_url ||
      !image.work.foreign_landing_url->starts_with("https://") || !file_type || width == 0 ||
      height == 0 || image.filesize.value_or(0) > kOpenverseMaxFileBytes) {
    return std::nullopt;
  }
  BrollResult hit;
  // One spelling for one image: the id goes into the file stem and is compared exactly when a
  // credit is replaced.
  hit.id = core::ascii_lower(*image.work.id);
  hit.provider = "openverse";
  for (const auto& tag : image.work.tags.value_or(std::vector<catalogue::OpenverseTag>{})) {
    std::string name = core::trim_unicode(tag.name.value_or(""));
    if (!name.empty()) {
      hit.tags.push_back(std::move(name));
    }
  }
  // A missing thumbnail, or one outside the allowed domains, is replaced by the full image, whose
  // link was checked above.
  hit.thumb_url = openverse_link_allowed(image.thumbnail) ? *image.thumbnail : *image.work.url;
  hit.width = width;
  hit.height = height;
  // Trimmed before the emptiness test, so a name made of blanks also gets the placeholder and the
  // credit line always has an author.
  hit.author = catalogue::first_chars(core::trim_unicode(image.work.creator.value_or("")), 200);
  if (hit.author.empty()) {
    hit.author = "ไม่ระบุชื่อผู้สร้าง";
  }
  const std::string creator_url = image.work.creator_url.value_or("");
  // An address that is too long is dropped, not cut, since a shortened one would lead elsewhere.
  // The limit is in bytes, so an accepted address also passes the 500-character cut of
  // credit_from_result whole.
  if (creator_url.starts_with("https://") && creator_url.size() <= 500) {
    hit.author_url = creator_url;
  }
  const std::string version = image.work.license_version.value_or("");
  hit.license = catalogue::license_label(code, version);
  hit.page_url = *image.work.foreign_landing_url;
  // The only rendition. Its type is what photo_rel_name looks at to choose between "png" and
  // "jpg".
  hit.files = {{*image.work.url, width, height, std::nullopt, std::nullopt, *file_type}};
  hit.kind = MediaKind::image;
  hit.title = catalogue::first_chars(core::trim_unicode(image.work.title.value_or("")), 200);
  // An untitled image is named by its tags: "sea" and "sky" give "sea, sky". The joined title is
  // not cut here; credit_from_result cuts it to 200 characters. Without tags it stays empty, and
  // the credit line leaves it out.
  if (hit.title.empty()) {
    for (const auto& tag : hit.tags) {
      hit.title += (hit.title.empty() ? "" : ", ") + tag;
    }
  }
  hit.license_url = catalogue::license_url(code, version, image.work.license_url.value_or(""));
  hit.share_alike = catalogue::license_is_share_alike(code);
  hit.site = openverse_site(image.work.source);
  return hit;
}

class OpenverseImageClient final : public StockProvider {
 public:
  std::string_view provider_id() const override { return "openverse"; }

  ProviderRequest build_search_request(const SearchQuery& query) const override {
    // Out-of-range requests are pulled to the nearest limit instead of being refused: page 0 asks
    // for page 1, page 40 for page 12, and 50 per page for 20.
    const std::string page =
        std::to_string(std::clamp<std::uint32_t>(query.page, 1, kOpenverseMaxPage));
    const std::string page_size =
        std::to_string(std::clamp<std::uint32_t>(query.per_page, 1, kOpenverseMaxPageSize));
    std::string url = fmt::format("https://{}/v1/images/?", catalogue::kOpenverseApiHost);
    url += catalogue::form_query({{"q", query.query},
                                  {"license", "cc0,pdm,by,by-sa"},
                                  {"excluded_source", "wikimedia"},
                                  {"mature", "false"}});
    // With no preference the parameter is left out altogether. "square" is the starting value for
    // the orientation that neither branch names.
    if (query.orientation != Orientation::any) {
      std::string_view ratio = "square";
      if (query.orientation == Orientation::portrait) {
        ratio = "tall";
      } else if (query.orientation == Orientation::landscape) {
        ratio = "wide";
      }
      url += '&' + catalogue::form_query({{"aspect_ratio", ratio}});
    }
    // form_query joins only the pairs it is given, so the separator between two calls is added by
    // hand.
    url += '&' + catalogue::form_query({{"page", page}, {"page_size", page_size}});
    return {std::move(url), {}};
  }

  core::Result<SearchPage> parse_search_reply(const SearchQuery& query,
                                              const ProviderReply& reply) const override {
    // The status is tested before decoding. Since every response field may be absent, an error
    // body in JSON could otherwise read as a successful page without results.
    if (reply.status != 200) {
      return std::unexpected(status_error(reply));
    }
    auto raw = record::read_text<OpenverseResponse>(reply.body);
    if (!raw) {
      return std::unexpected(catalogue::catalogue_error(
          "decode", "อ่านผลค้นหาจาก Openverse ไม่ได้ ลองใหม่อีกครั้ง", raw.error().message()));
    }
    SearchPage page;
    page.provider = "openverse";
    // Refused results are left out, so a page can hold fewer hits than per_page, or none, and
    // still have a next page. total_results below remains the catalogue's own count, before this
    // filtering.
    for (const auto& image : raw->results) {
      if (auto hit = openverse_hit(image)) {
        page.results.push_back(std::move(*hit));
      }
    }
    page.page = raw->page != 0 ? raw->page : query.page;
    page.per_page = std::min(query.per_page, kOpenverseMaxPageSize);
    page.total_results = raw->result_count;
    // The catalogue's page count is capped at the last page a search can ask for. With 50 pages
    // reported, page 11 has a next page and page 12 has none, although the catalogue goes on.
    page.has_next = page.page < std::min(raw->page_count, kOpenverseMaxPage);
    page.attribution = {"ภาพ CC จาก Openverse (Openverse ไม่ได้รับรองแอปนี้)",
                        fmt::format("https://{}", catalogue::kOpenverseSiteHost)};
    return page;
  }

  std::chrono::milliseconds min_request_interval() const override {
    // One request every 3 seconds is 20 a minute, the per-minute figure given in the hint of the
    // 429 error.
    return std::chrono::seconds(3);
  }

 private:
  // The detail is built once before the switch, and just one branch moves it out. The four listed
  // 4xx codes blame the query, 429 asks the user to wait and alone carries a hint, and any other
  // status, 5xx included, is reported as a temporary fault.
  static core::AppError status_error(const ProviderReply& reply) {
    std::string detail = catalogue::reply_detail(reply.status, reply.body);
    switch (reply.status) {
      case 400:
      case 401:
      case 403:
      case 404:
        return catalogue::catalogue_error("bad_request", "Openverse ไม่รับคำค้นนี้ ลองเปลี่ยนคำค้น",
                                          std::move(detail));
      case 429: {
        auto error = catalogue::catalogue_error(
            "rate_limited", "ค้นหาภาพจาก Openverse ถี่เกินไป รอสักครู่แล้วลองใหม่", std::move(detail));
        error.hint = "Openverse ให้ค้นแบบไม่ล็อกอินได้ 20 ครั้ง/นาที และ 200 ครั้ง/วัน";
        return error;
      }
      default:
        return catalogue::catalogue_error("provider_error", "Openverse ขัดข้องชั่วคราว ลองใหม่อีกครั้ง",
                                          std::move(detail));
    }
  }
};

}  // namespace

// The class is local to this source, so callers get a client only from here and use it through the
// StockProvider interface.
std::unique_ptr<StockProvider> openverse_image_client() {
  return std::make_unique<OpenverseImageClient>();
}

}  // namespace zorvik::broll
