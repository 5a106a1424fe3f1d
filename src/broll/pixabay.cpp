// The Pixabay catalogue: videos and images with the user's own key, which Pixabay takes in the
// query string (so the dispatcher keeps it out of every error it reports), media links on the
// Pixabay host only, image files held to 1280 pixels on their longer side.
#include "broll/stock_provider.hpp"
#include "broll/stock_sources.hpp"
#include "catalogue/stock_text.hpp"
#include "core/app_error.hpp"
#include "core/ascii_text.hpp"
#include "core/http_redirect.hpp"
#include "core/record.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string>

namespace zorvik::broll {
namespace {

namespace record = core::record;

// Builds Pixabay search requests and turns the replies into hits in the form the other stock
// catalogues use. build_search_request puts the whole search into the URL; parse_search_reply
// needs the same query again, because its kind chooses the converter and its page numbers are
// copied into the result. Each decoded item goes to video_hit or image_hit, which return nullopt
// to drop it and use common_hit for the author, licence, page address and tags. The key is the
// client's only state.
constexpr std::string_view kPixabayLicence =
    "Pixabay Content License (free to use, no attribution required)";
// Least shorter side for a video preview, so 640 by 360 still qualifies.
constexpr std::uint32_t kPixabayPreviewShortSide = 360;
constexpr std::uint32_t kPixabayLongestImageSide = 1280;

struct PixabayRendition {
  std::optional<std::string> url;
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  std::optional<std::string> thumbnail;
  static const record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::optional<&PixabayRendition::url>("url"),
        record::optional<&PixabayRendition::width>("width"),
        record::optional<&PixabayRendition::height>("height"),
        record::optional<&PixabayRendition::thumbnail>("thumbnail")};
    static constexpr record::Table kTable{"PixabayRendition", kFields};
    return kTable;
  }
};

// The four sizes are named members, not a list; video_hit reads them from large to tiny, and that
// order decides its fallback preview and the thumbnail.
struct PixabayVideos {
  std::optional<PixabayRendition> large;
  std::optional<PixabayRendition> medium;
  std::optional<PixabayRendition> small;
  std::optional<PixabayRendition> tiny;
  static const record::Table& fields() {
    static constexpr record::Field kFields[] = {record::optional<&PixabayVideos::large>("large"),
                                                record::optional<&PixabayVideos::medium>("medium"),
                                                record::optional<&PixabayVideos::small>("small"),
                                                record::optional<&PixabayVideos::tiny>("tiny")};
    static constexpr record::Table kTable{"PixabayVideos", kFields};
    return kTable;
  }
};

// One struct serves both kinds of item. video_hit reads duration and videos, image_hit reads the
// image addresses and sizes, and common_hit reads the rest. Only the id is required.
struct PixabayHit {
  std::uint64_t id = 0;
  std::optional<std::string> page_url;
  std::optional<std::string> tags;
  std::optional<std::string> user;
  // Needed for the author's page, whose address holds both the name and this number.
  std::optional<std::uint64_t> user_id;
  std::optional<std::string> webformat_url;
  std::optional<std::string> large_image_url;
  std::optional<std::uint32_t> image_width;
  std::optional<std::uint32_t> image_height;
  std::optional<double> duration;
  std::optional<PixabayVideos> videos;
  static const record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::required<&PixabayHit::id>("id"),
        record::optional<&PixabayHit::page_url>("pageURL"),
        record::optional<&PixabayHit::tags>("tags"),
        record::optional<&PixabayHit::user>("user"),
        record::optional<&PixabayHit::user_id>("user_id"),
        record::optional<&PixabayHit::webformat_url>("webformatURL"),
        record::optional<&PixabayHit::large_image_url>("largeImageURL"),
        record::optional<&PixabayHit::image_width>("imageWidth"),
        record::optional<&PixabayHit::image_height>("imageHeight"),
        record::optional<&PixabayHit::duration>("duration"),
        record::optional<&PixabayHit::videos>("videos")};
    static constexpr record::Table kTable{"PixabayHit", kFields};
    return kTable;
  }
};

// A null `totalHits` or `hits` is undecodable: they take their default only when missing.
struct PixabayPage {
  std::uint64_t total_hits = 0;
  // A reply without this member gives a page with no hits and no error.
  std::vector<PixabayHit> hits;
  static const record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::defaulted<&PixabayPage::total_hits>("totalHits"),
        record::defaulted<&PixabayPage::hits>("hits")};
    static constexpr record::Table kTable{"PixabayPage", kFields};
    return kTable;
  }
};

// True also means that the link is present, so the callers dereference it without another test.
bool pixabay_link_allowed(const std::optional<std::string>& link) {
  return link && core::http::https_host_allowed(*link, catalogue::kPixabayDomains);
}

// The API and the public pages share one host, so this builds both. The path must start with a
// slash.
std::string pixabay_site(std::string_view path) {
  return fmt::format("https://{}{}", catalogue::kPixabayHost, path);
}

// Splits the comma-separated text, trims each piece and drops the empty ones: "cat, , dog" gives
// "cat" and "dog". Repeated tags are kept.
std::vector<std::string> pixabay_tags(const std::optional<std::string>& tags) {
  std::vector<std::string> out;
  if (!tags) {
    return out;
  }
  std::string_view rest = *tags;
  while (true) {
    // Without a comma this is npos, and substr then takes the whole rest, so the last tag is
    // handled like the others.
    const auto comma = rest.find(',');
    std::string piece = core::trim_unicode(rest.substr(0, comma));
    if (!piece.empty()) {
      out.push_back(std::move(piece));
    }
    // Must come before remove_prefix: npos plus one wraps to 0, so nothing would be removed and
    // the loop would never end.
    if (comma == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(comma + 1);
  }
  return out;
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement that contains the searched text
  // is not replaced again. The searched text must not be empty, as it would be found at each
  // position without end.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

class PixabayClient final : public StockProvider {
 public:
  explicit PixabayClient(std::string key) : key_(std::move(key)) {}

  std::string_view provider_id() const override { return "pixabay"; }

  ProviderRequest build_search_request(const SearchQuery& query) const override {
    // The cut is made on the raw query before it enters the URL, so the limit counts the query's
    // own characters.
    const std::string q = catalogue::first_chars(query.query, 100);
    const std::string page = std::to_string(query.page);
    // Keeps the number sent between 3 and 200: a query for 1 sends 3, and a query for 500 sends
    // 200.
    const std::string per_page = std::to_string(std::clamp<std::uint32_t>(query.per_page, 3, 200));
    std::string url;
    if (query.kind == MediaKind::video) {
      // Every style other than animation asks for film, including the styles that only make sense
      // for images.
      const std::string_view video_type =
          query.style == FootageStyle::animation ? "animation" : "film";
      url = pixabay_site("/api/videos/?") + catalogue::form_query({{"key", key_},
                                                                   {"q", q},
                                                                   {"video_type", video_type},
                                                                   {"safesearch", "true"},
                                                                   {"page", page},
                                                                   {"per_page", per_page}});
    } else {
      // Photo is the default, so an animation style in an image search also asks for photos.
      std::string_view image_type = "photo";
      if (query.style == FootageStyle::vector) {
        image_type = "vector";
      } else if (query.style == FootageStyle::illustration) {
        image_type = "illustration";
      }
      // Orientation is a parameter of the image request only. Pixabay's words differ from the
      // application's, hence the mapping; a value other than portrait or landscape stays "all".
      std::string_view orientation = "all";
      if (query.orientation == Orientation::portrait) {
        orientation = "vertical";
      } else if (query.orientation == Orientation::landscape) {
        orientation = "horizontal";
      }
      url = pixabay_site("/api/?") + catalogue::form_query({{"key", key_},
                                                            {"q", q},
                                                            {"image_type", image_type},
                                                            {"orientation", orientation},
                                                            {"safesearch", "true"},
                                                            {"page", page},
                                                            {"per_page", per_page}});
    }
    return {std::move(url), {}};
  }

  core::Result<SearchPage> parse_search_reply(const SearchQuery& query,
                                              const ProviderReply& reply) const override {
    if (reply.status != 200) {
      return std::unexpected(status_error(reply));
    }
    // The table comes from PixabayPage itself, because one page type fits both kinds of reply.
    auto raw = record::read_text<PixabayPage>(reply.body);
    if (!raw) {
      return std::unexpected(catalogue::catalogue_error(
          "decode", "อ่านผลค้นหาจาก Pixabay ไม่ได้ ลองใหม่อีกครั้ง", raw.error().message()));
    }
    const bool images = query.kind == MediaKind::image;
    SearchPage page;
    page.provider = "pixabay";
    for (const auto& item : raw->hits) {
      // image_hit takes no query: the orientation was already part of the request, and a minimum
      // duration does not apply to a still image.
      auto hit = images ? image_hit(item) : video_hit(query, item);
      if (hit) {
        page.results.push_back(std::move(*hit));
      }
    }
    // PixabayPage has no paging members, so the numbers are those of the query.
    page.page = query.page;
    page.per_page = query.per_page;
    page.total_results = raw->total_hits;
    // More remains when the total exceeds what pages up to this one cover. With 500 hits and 20 a
    // page, page 24 covers 480 and has a next page; page 25 covers 500 and has none. The casts
    // make the product 64-bit, so it cannot wrap at 32 bits.
    page.has_next = raw->total_hits > static_cast<std::uint64_t>(query.page) *
                                          static_cast<std::uint64_t>(query.per_page);
    page.rate_limit_remaining = reply.rate_limit_remaining;
    page.attribution = {images ? "ภาพจาก Pixabay" : "วิดีโอจาก Pixabay", pixabay_site("/")};
    return page;
  }

  // 700 ms allows about 85 requests a minute, which stays under the 100 a minute named in the
  // rate_limited message.
  std::chrono::milliseconds min_request_interval() const override {
    return std::chrono::milliseconds(700);
  }

 private:
  static core::AppError status_error(const ProviderReply& reply) {
    std::string detail = catalogue::reply_detail(reply.status, reply.body);
    // A 400 whose body mentions the API key, in any letter case, is reported as a key problem.
    // This must run before the switch, where 400 means a refused search and would send the user to
    // change the wrong thing.
    if (reply.status == 400 && core::ascii_lower(reply.body).find("api key") != std::string::npos) {
      return catalogue::catalogue_error("unauthorized",
                                        "key ของ Pixabay ไม่ถูกต้อง ตรวจที่ ตั้งค่า → แหล่ง AI → B-roll",
                                        std::move(detail));
    }
    switch (reply.status) {
      case 400:
      case 404:
      case 422:
        return catalogue::catalogue_error("bad_request", "Pixabay ไม่รับคำค้นนี้ ลองเปลี่ยนคำค้น",
                                          std::move(detail));
      case 401:
      case 403:
        return catalogue::catalogue_error(
            "unauthorized", "key ของ Pixabay ไม่ถูกต้องหรือถูกยกเลิก ตรวจที่ ตั้งค่า → แหล่ง AI → B-roll",
            std::move(detail));
      case 429:
        return catalogue::catalogue_error("rate_limited",
                                          "ค้นหา Pixabay บ่อยเกินกำหนด (100 ครั้ง/นาที) รอสักครู่แล้วลองใหม่",
                                          std::move(detail));
      // Takes server failures and each remaining status, including success codes other than 200.
      default:
        return catalogue::catalogue_error("provider_error", "Pixabay ขัดข้องชั่วคราว ลองใหม่อีกครั้ง",
                                          std::move(detail));
    }
  }

  // The members both kinds fill alike.
  static BrollResult common_hit(const PixabayHit& item, std::string id) {
    BrollResult hit;
    hit.id = std::move(id);
    hit.provider = "pixabay";
    // An empty name is handled like a missing one: the author shows as "Pixabay" and gets no
    // address.
    const std::string author = item.user.value_or("");
    hit.author = author.empty() ? "Pixabay" : author;
    if (!author.empty() && item.user_id) {
      // Spaces are removed from a copy, so the displayed name keeps them. User "Sky View" with id
      // 42 gives the path /users/SkyView-42/.
      std::string compact = author;
      std::erase(compact, ' ');
      hit.author_url = pixabay_site(fmt::format("/users/{}-{}/", compact, *item.user_id));
    }
    hit.license = kPixabayLicence;
    // The closing slash matters in the prefix test below: without it, a longer host name that
    // merely begins with Pixabay's would pass too.
    const std::string site_root = pixabay_site("/");
    // The presence test guards the dereferences. A missing or foreign address is replaced by one
    // built from the id, for videos as well as images.
    hit.page_url = item.page_url && item.page_url->starts_with(site_root)
                       ? *item.page_url
                       : pixabay_site(fmt::format("/photos/id-{}/", item.id));
    hit.tags = pixabay_tags(item.tags);
    // Joins the tags into the title, with a comma before each one but the first: "cat" and "dog"
    // give "cat, dog". Without tags the title stays empty.
    for (const auto& tag : hit.tags) {
      hit.title += (hit.title.empty() ? "" : ", ") + tag;
    }
    hit.license_url = pixabay_site("/service/license-summary/");
    hit.site = "Pixabay";
    return hit;
  }

  static std::optional<BrollResult> video_hit(const SearchQuery& query, const PixabayHit& item) {
    // Kept apart from files because the thumbnail search below also looks at renditions whose
    // video link was refused.
    std::vector<const PixabayRendition*> renditions;
    if (item.videos) {
      for (const auto* rendition :
           {&item.videos->large, &item.videos->medium, &item.videos->small, &item.videos->tiny}) {
        if (*rendition) {
          // The first star follows the pointer and the second opens the optional. The stored
          // address lies inside item, which outlives this call.
          renditions.push_back(&**rendition);
        }
      }
    }
    std::vector<VideoFile> files;
    for (const auto* rendition : renditions) {
      // A missing size counts as 0, and a zero side drops the rendition. The link test comes first
      // and makes the dereference below valid.
      if (pixabay_link_allowed(rendition->url) && rendition->width.value_or(0) > 0 &&
          rendition->height.value_or(0) > 0) {
        files.push_back({*rendition->url, *rendition->width, *rendition->height, std::nullopt,
                         std::nullopt, "video/mp4"});
      }
    }
    const double duration = item.duration.value_or(0);
    // A missing duration is 0 here, so it fails any positive minimum; a duration equal to the
    // minimum passes.
    if (files.empty() || query.min_duration_sec > duration) {
      return std::nullopt;
    }
    // A 32-bit product: 3840 by 2160 gives 8,294,400.
    const auto area = [](const VideoFile& file) { return file.width * file.height; };
    // Valid because an empty list was refused above. Both pointers refer to elements of files, so
    // it must not change until they have been used.
    const VideoFile* largest = &files.front();
    const VideoFile* preview = nullptr;
    for (const auto& file : files) {
      if (area(file) >= area(*largest)) {
        largest = &file;  // the later file wins a tie
      }
      // Finds the smallest area among files whose shorter side is at least 360: of 1920 by 1080,
      // 1280 by 720 and 640 by 360, the last is chosen. If none qualifies, the pointer stays null.
      if (std::min(file.width, file.height) >= kPixabayPreviewShortSide &&
          (preview == nullptr || area(file) < area(*preview))) {
        preview = &file;  // the earlier file wins a tie
      }
    }
    BrollResult hit = common_hit(item, std::to_string(item.id));
    // The fallback is the first accepted file in large-to-tiny order, not the smallest one.
    hit.preview_url = (preview != nullptr ? preview : &files.front())->link;
    // Takes the first allowed thumbnail, starting from large. If there is none, thumb_url keeps
    // the value it had from common_hit.
    for (const auto* rendition : renditions) {
      if (pixabay_link_allowed(rendition->thumbnail)) {
        hit.thumb_url = *rendition->thumbnail;
        break;
      }
    }
    // The hit's size is that of the file with the largest area, whatever name its rendition has.
    hit.width = largest->width;
    hit.height = largest->height;
    hit.duration_sec = duration;
    hit.files = std::move(files);
    hit.kind = MediaKind::video;
    return hit;
  }

  static std::optional<BrollResult> image_hit(const PixabayHit& item) {
    const std::uint32_t width = item.image_width.value_or(0);
    const std::uint32_t height = item.image_height.value_or(0);
    if (!pixabay_link_allowed(item.large_image_url) || width == 0 || height == 0) {
      return std::nullopt;
    }
    const std::string& large = *item.large_image_url;
    // The type is told from the link's ending, in any letter case; everything other than .png
    // counts as JPEG. Frame rate and quality do not apply to an image.
    VideoFile file{
        large,        width,
        height,       std::nullopt,
        std::nullopt, core::ascii_lower(large).ends_with(".png") ? "image/png" : "image/jpeg"};
    const std::uint32_t longer = std::max(width, height);
    // Only the size changes and the link stays, unlike a Pexels photo, whose link asks for the new
    // width. A 4000 by 3000 image gets the scale 0.32 and is listed as 1280 by 960.
    if (longer > kPixabayLongestImageSide) {
      const double scale = static_cast<double>(kPixabayLongestImageSide) / longer;
      file.width = catalogue::scaled_u32(width, scale);
      file.height = catalogue::scaled_u32(height, scale);
    }
    BrollResult hit = common_hit(item, fmt::format("i{}", item.id));
    // Without a usable web-format link, the thumbnail is derived from the large one: a name ending
    // in _1280.jpg becomes _640.jpg. If the link has no such part, the large image itself is the
    // thumbnail.
    hit.thumb_url = pixabay_link_allowed(item.webformat_url) ? *item.webformat_url
                                                             : replace_all(large, "_1280", "_640");
    // The full size of the image, not the reduced size in its file entry.
    hit.width = width;
    hit.height = height;
    hit.files = {std::move(file)};
    hit.kind = MediaKind::image;
    return hit;
  }

  // Copied into the URL of each request, so a request must be handled with the same care as the
  // key.
  std::string key_;
};

}  // namespace

// The way for other code to obtain the client, which it then knows only as a StockProvider and
// owns.
std::unique_ptr<StockProvider> pixabay_client(std::string key) {
  return std::make_unique<PixabayClient>(std::move(key));
}

}  // namespace zorvik::broll
