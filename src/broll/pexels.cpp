// The Pexels catalogue: videos and photos with the user's own key (sent alone in
// `authorization`), renditions on the Pexels domain only, photo files held to 2400 pixels on
// their longer side.
#include "broll/stock_provider.hpp"
#include "broll/stock_sources.hpp"
#include "catalogue/stock_text.hpp"
#include "core/app_error.hpp"
#include "core/http_redirect.hpp"
#include "core/record.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace zorvik::broll {
namespace {

namespace record = core::record;

// Turns a search query into a Pexels request and the reply into a page of hits. The caller runs
// build_search_request, sends the result, then hands parse_search_reply the same query with the
// reply, because the query's kind chooses the endpoint, the JSON table and the converter. The JSON
// is read through field tables into PexelsPage, and each item goes to video_hit or photo_hit,
// which drop an unusable item by returning nullopt. The client holds only the key, so no state
// passes from one search to the next.
constexpr std::string_view kPexelsLicence = "Pexels License (free to use, attribution appreciated)";
// Least shorter side for a video preview: a 640 by 360 file qualifies, a 426 by 240 one does not.
constexpr std::uint32_t kPexelsPreviewShortSide = 360;
constexpr std::uint32_t kPexelsLongestPhotoSide = 2400;
// Applies to titles taken from a photo's alt text; titles made from the page address are not cut
// here.
constexpr std::size_t kPexelsAltChars = 200;

// Only videos nest their author in an object; a photo carries the name and address as members of
// its own.
struct PexelsUser {
  std::optional<std::string> name;
  std::optional<std::string> url;
  // The array and the table are both static, so the returned reference stays valid for the whole
  // run.
  static const record::Table& fields() {
    static constexpr record::Field kFields[] = {record::optional<&PexelsUser::name>("name"),
                                                record::optional<&PexelsUser::url>("url")};
    static constexpr record::Table kTable{"PexelsUser", kFields};
    return kTable;
  }
};

// One rendition of a video. Every member is optional, so a file without a size or link is skipped
// by video_hit and the rest of the reply stays usable.
struct PexelsFile {
  std::optional<std::string> quality;
  std::optional<std::string> file_type;
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  std::optional<double> fps;
  std::optional<std::string> link;
  static const record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::optional<&PexelsFile::quality>("quality"),
        record::optional<&PexelsFile::file_type>("file_type"),
        record::optional<&PexelsFile::width>("width"),
        record::optional<&PexelsFile::height>("height"),
        record::optional<&PexelsFile::fps>("fps"),
        record::optional<&PexelsFile::link>("link")};
    static constexpr record::Table kTable{"PexelsFile", kFields};
    return kTable;
  }
};

// Only the id is required, since it makes the hit's id and the fallback page address. The other
// members have a fallback in video_hit or lead it to drop the video.
struct PexelsVideo {
  std::uint64_t id = 0;
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  std::optional<double> duration;
  std::optional<std::string> url;
  std::optional<std::string> image;
  std::optional<PexelsUser> user;
  std::optional<std::vector<PexelsFile>> video_files;
  static const record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::required<&PexelsVideo::id>("id"),
        record::optional<&PexelsVideo::width>("width"),
        record::optional<&PexelsVideo::height>("height"),
        record::optional<&PexelsVideo::duration>("duration"),
        record::optional<&PexelsVideo::url>("url"),
        record::optional<&PexelsVideo::image>("image"),
        record::optional<&PexelsVideo::user>("user"),
        record::optional<&PexelsVideo::video_files>("video_files")};
    static constexpr record::Table kTable{"PexelsVideo", kFields};
    return kTable;
  }
};

// The original decides whether the photo is usable at all; large and medium serve only as the
// thumbnail.
struct PexelsSrc {
  std::optional<std::string> original;
  std::optional<std::string> large;
  std::optional<std::string> medium;
  static const record::Table& fields() {
    static constexpr record::Field kFields[] = {record::optional<&PexelsSrc::original>("original"),
                                                record::optional<&PexelsSrc::large>("large"),
                                                record::optional<&PexelsSrc::medium>("medium")};
    static constexpr record::Table kTable{"PexelsSrc", kFields};
    return kTable;
  }
};

// A missing width or height counts as 0 and makes photo_hit drop the photo, while a video with no
// size of its own is left to fits_orientation.
struct PexelsPhoto {
  std::uint64_t id = 0;
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  std::optional<std::string> url;
  std::optional<std::string> photographer;
  std::optional<std::string> photographer_url;
  std::optional<std::string> alt;
  std::optional<PexelsSrc> src;
  static const record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::required<&PexelsPhoto::id>("id"),
        record::optional<&PexelsPhoto::width>("width"),
        record::optional<&PexelsPhoto::height>("height"),
        record::optional<&PexelsPhoto::url>("url"),
        record::optional<&PexelsPhoto::photographer>("photographer"),
        record::optional<&PexelsPhoto::photographer_url>("photographer_url"),
        record::optional<&PexelsPhoto::alt>("alt"),
        record::optional<&PexelsPhoto::src>("src")};
    static constexpr record::Table kTable{"PexelsPhoto", kFields};
    return kTable;
  }
};

// The members a video page and a photo page share, then the items of each.
struct PexelsPage {
  std::optional<std::uint32_t> page;
  std::optional<std::uint32_t> per_page;
  std::optional<std::uint64_t> total_results;
  // Only its presence is used, as the sign that another page exists; the address itself is not
  // followed here.
  std::optional<std::string> next_page;
  std::optional<std::vector<PexelsVideo>> videos;
  std::optional<std::vector<PexelsPhoto>> photos;
};

// PexelsPage has no fields() of its own because two tables describe it. This one does not name
// photos, so a video reply leaves that member empty.
const record::Table& pexels_video_page_table() {
  static constexpr record::Field kFields[] = {
      record::optional<&PexelsPage::page>("page"),
      record::optional<&PexelsPage::per_page>("per_page"),
      record::optional<&PexelsPage::total_results>("total_results"),
      record::optional<&PexelsPage::next_page>("next_page"),
      record::optional<&PexelsPage::videos>("videos")};
  static constexpr record::Table kTable{"PexelsVideoPage", kFields};
  return kTable;
}

// Fills photos and leaves videos empty. The four paging members are repeated from the video table,
// so a change to one of them belongs in both.
const record::Table& pexels_photo_page_table() {
  static constexpr record::Field kFields[] = {
      record::optional<&PexelsPage::page>("page"),
      record::optional<&PexelsPage::per_page>("per_page"),
      record::optional<&PexelsPage::total_results>("total_results"),
      record::optional<&PexelsPage::next_page>("next_page"),
      record::optional<&PexelsPage::photos>("photos")};
  static constexpr record::Table kTable{"PexelsPhotoPage", kFields};
  return kTable;
}

// The void pointer must point to a PexelsPage, because the table's entries are members of that
// struct and the compiler cannot check the match here.
record::Read<void> read_pexels_videos(const record::Json& value, void* out) {
  return record::read_fields(value, pexels_video_page_table(), out);
}

// Has the same signature as read_pexels_videos, so parse_search_reply can choose between them with
// one conditional expression. The same rule holds for out.
record::Read<void> read_pexels_photos(const record::Json& value, void* out) {
  return record::read_fields(value, pexels_photo_page_table(), out);
}

// The path must be empty or start with a slash, since nothing is put between it and the host. The
// attribution link uses the empty form.
std::string pexels_site(std::string_view path) {
  return fmt::format("https://{}{}", catalogue::kPexelsSiteHost, path);
}

// The presence test comes first, so an absent link is refused and never dereferenced. After a true
// result the caller may dereference the link itself.
bool pexels_link_allowed(const std::optional<std::string>& link) {
  return link && core::http::https_host_allowed(*link, catalogue::kPexelsDomains);
}

class PexelsClient final : public StockProvider {
 public:
  explicit PexelsClient(std::string key) : key_(std::move(key)) {}

  std::string_view provider_id() const override { return "pexels"; }

  // The minimum duration is not sent; video_hit applies it to the reply, so a page can hold fewer
  // hits than per_page asked for.
  ProviderRequest build_search_request(const SearchQuery& query) const override {
    const std::string page = std::to_string(query.page);
    const std::string per_page = std::to_string(query.per_page);
    // The base ends in a question mark, so the first parameter follows directly and each later
    // group brings its own ampersand.
    std::string url = fmt::format("https://{}/v1/{}?", catalogue::kPexelsApiHost,
                                  query.kind == MediaKind::video ? "videos/search" : "search");
    url += catalogue::form_query({{"query", query.query}});
    // No orientation parameter is sent for "any", which leaves the search unrestricted. The
    // converters test the orientation again on each item.
    if (query.orientation != Orientation::any) {
      url += '&' + catalogue::form_query({{"orientation", word(query.orientation)}});
    }
    url +=
        '&' + catalogue::form_query({{"size", "medium"}, {"page", page}, {"per_page", per_page}});
    return {std::move(url), {{"authorization", key_}}};
  }

  core::Result<SearchPage> parse_search_reply(const SearchQuery& query,
                                              const ProviderReply& reply) const override {
    // Only 200 is read as a result. Any other code, even another success code such as 204, becomes
    // an error.
    if (reply.status != 200) {
      return std::unexpected(status_error(reply));
    }
    const bool photos = query.kind == MediaKind::image;
    PexelsPage raw;
    auto read =
        record::read_parsed(reply.body, &raw, photos ? &read_pexels_photos : &read_pexels_videos);
    // A body that does not fit the table gets its own "decode" code, apart from the HTTP failures,
    // with the reader's message as detail.
    if (!read) {
      return std::unexpected(catalogue::catalogue_error(
          "decode", "อ่านผลค้นหาจาก Pexels ไม่ได้ ลองใหม่อีกครั้ง", read.error().message()));
    }
    SearchPage page;
    page.provider = "pexels";
    if (photos) {
      // An absent list is taken as empty and gives a page without hits, not an error. value_or
      // returns a temporary copy, which the loop keeps alive until it ends.
      for (const auto& photo : raw.photos.value_or(std::vector<PexelsPhoto>{})) {
        if (auto hit = photo_hit(query, photo)) {
          page.results.push_back(std::move(*hit));
        }
      }
    } else {
      for (const auto& video : raw.videos.value_or(std::vector<PexelsVideo>{})) {
        if (auto hit = video_hit(query, video)) {
          page.results.push_back(std::move(*hit));
        }
      }
    }
    // Zero is treated like a missing number. With query page 3 and a reply page of 0 or none, the
    // result says page 3; per_page follows the same rule.
    page.page = raw.page.value_or(0) != 0 ? *raw.page : query.page;
    page.per_page = raw.per_page.value_or(0) != 0 ? *raw.per_page : query.per_page;
    // This is the count Pexels reports, before the converters drop items, so it does not tell how
    // many hits the page holds.
    page.total_results = raw.total_results.value_or(0);
    page.has_next = raw.next_page.has_value();
    page.rate_limit_remaining = reply.rate_limit_remaining;
    page.attribution = {photos ? "ภาพจาก Pexels" : "วิดีโอจาก Pexels", pexels_site("")};
    return page;
  }

  // This only spaces requests out: 200 of them at 250 ms fit into 50 seconds, so the hourly limit
  // named in status_error can still be reached and 429 keeps its own branch.
  std::chrono::milliseconds min_request_interval() const override {
    return std::chrono::milliseconds(250);
  }

 private:
  static core::AppError status_error(const ProviderReply& reply) {
    // Built once for all branches; each branch returns, so the string is moved at most once.
    std::string detail = catalogue::reply_detail(reply.status, reply.body);
    switch (reply.status) {
      case 400:
      case 404:
      case 422:
        return catalogue::catalogue_error("bad_request", "Pexels ไม่รับคำค้นนี้ ลองเปลี่ยนคำค้น",
                                          std::move(detail));
      case 401:
      case 403:
        return catalogue::catalogue_error("unauthorized",
                                          "key ของ Pexels ไม่ถูกต้องหรือถูกยกเลิก ตรวจที่ ตั้งค่า → แหล่ง AI",
                                          std::move(detail));
      case 429:
        return catalogue::catalogue_error("rate_limited",
                                          "ค้นหา Pexels บ่อยเกินกำหนด (200 ครั้ง/ชั่วโมง) รอสักครู่แล้วลองใหม่",
                                          std::move(detail));
      // Server failures land here, and so does each status without a case of its own, since the
      // caller sends everything but 200.
      default:
        return catalogue::catalogue_error("provider_error", "Pexels ขัดข้องชั่วคราว ลองใหม่อีกครั้ง",
                                          std::move(detail));
    }
  }

  // Fills what videos and photos share; the caller still sets the author, size, files, kind and
  // title. The page address is moved in, so callers read it back from the hit.
  static BrollResult common_hit(std::string id, std::string page_url) {
    BrollResult hit;
    hit.id = std::move(id);
    hit.provider = "pexels";
    hit.license = kPexelsLicence;
    hit.page_url = std::move(page_url);
    hit.license_url = pexels_site("/license/");
    hit.site = "Pexels";
    return hit;
  }

  static std::optional<BrollResult> video_hit(const SearchQuery& query, const PexelsVideo& video) {
    std::vector<VideoFile> files;
    for (const auto& file : video.video_files.value_or(std::vector<PexelsFile>{})) {
      // An absent file type does not equal "video/mp4", so a file of unknown type is skipped too.
      // The size tests must pass before the dereferences below.
      if (!pexels_link_allowed(file.link) || file.file_type != "video/mp4" || !file.width ||
          !file.height) {
        continue;
      }
      files.push_back({*file.link, *file.width, *file.height, file.fps, file.quality, "video/mp4"});
    }
    // A missing duration counts as 0 and fails any positive minimum. With a minimum of 5 seconds,
    // 4.8 is refused and exactly 5 is kept.
    const double duration = video.duration.value_or(0);
    if (files.empty() || query.min_duration_sec > duration ||
        !fits_orientation(query.orientation, video.width.value_or(0), video.height.value_or(0))) {
      return std::nullopt;
    }
    // Sorting pointers leaves files in the order Pexels sent, which is the order the hit keeps.
    // The pointers refer to elements of files, so that vector must not grow from here on.
    std::vector<const VideoFile*> by_short_side;
    for (const auto& file : files) {
      by_short_side.push_back(&file);
    }
    const auto short_side = [](const VideoFile* file) {
      return std::min(file->width, file->height);
    };
    // Ascending by shorter side; the stable sort keeps the reply's order among files of equal
    // size.
    std::ranges::stable_sort(by_short_side, {}, short_side);
    // The first match in ascending order is the smallest file that is large enough: of 240, 540
    // and 1080 it finds 540.
    const auto preview = std::ranges::find_if(by_short_side, [&](const VideoFile* file) {
      return short_side(file) >= kPexelsPreviewShortSide;
    });

    BrollResult hit =
        common_hit(std::to_string(video.id),
                   video.url.value_or(pexels_site(fmt::format("/video/{}/", video.id))));
    // If no file reaches 360, the smallest one is used: of 240 and 270, the 240 file. front() is
    // valid because an empty list was refused above.
    hit.preview_url = (preview != by_short_side.end() ? *preview : by_short_side.front())->link;
    hit.thumb_url = video.image.value_or("");
    hit.width = video.width.value_or(0);
    hit.height = video.height.value_or(0);
    hit.duration_sec = duration;
    // The user object may come without a name. The address is looked up separately, so it can be
    // filled while the author shows as "Pexels".
    const bool named = video.user && video.user->name;
    hit.author = named ? *video.user->name : "Pexels";
    hit.author_url = video.user ? video.user->url.value_or("") : "";
    hit.files = std::move(files);
    hit.kind = MediaKind::video;
    // Read from the hit, so it also works on the address built from the id when the reply had
    // none.
    hit.title = catalogue::title_from_page_url(hit.page_url);
    return hit;
  }

  static std::optional<BrollResult> photo_hit(const SearchQuery& query, const PexelsPhoto& photo) {
    if (!photo.src || !pexels_link_allowed(photo.src->original)) {
      return std::nullopt;
    }
    // A reference to one of the two members, without a copy. Large wins whenever it is present; if
    // its host is then refused, the thumbnail is empty and medium is not tried.
    const auto& thumb = photo.src->large ? photo.src->large : photo.src->medium;
    const std::uint32_t width = photo.width.value_or(0);
    const std::uint32_t height = photo.height.value_or(0);
    // Zero stands for a missing size, so the scaling below works with two real sides.
    if (width == 0 || height == 0 || !fits_orientation(query.orientation, width, height)) {
      return std::nullopt;
    }
    const std::string& original = *photo.src->original;
    VideoFile file{original, width, height, std::nullopt, std::nullopt, "image/jpeg"};
    const std::uint32_t longer = std::max(width, height);
    // A longer side of exactly 2400 keeps the original link and size.
    if (longer > kPexelsLongestPhotoSide) {
      // The cast makes this a floating-point division; in integers the scale would be 0. A 6000 by
      // 4000 photo gets 0.4 and becomes 2400 by 1600.
      const double scale = static_cast<double>(kPexelsLongestPhotoSide) / longer;
      file.width = catalogue::scaled_u32(width, scale);
      file.height = catalogue::scaled_u32(height, scale);
      // Must follow the scaling, because it sends the new width. The width alone is enough as both
      // sides share one scale: a 4000 by 6000 portrait asks for w=1600 to get a height of 2400.
      file.link = fmt::format("{}?auto=compress&cs=tinysrgb&w={}", original, file.width);
    }

    // The "i" keeps photo ids apart from video ids: photo 123 becomes "i123", video 123 stays
    // "123".
    BrollResult hit =
        common_hit(fmt::format("i{}", photo.id),
                   photo.url.value_or(pexels_site(fmt::format("/photo/{}/", photo.id))));
    hit.thumb_url = pexels_link_allowed(thumb) ? *thumb : "";
    // The hit reports the photo's full size, while its file entry holds the size that will be
    // downloaded, such as 6000 by 4000 against 2400 by 1600.
    hit.width = width;
    hit.height = height;
    hit.author = photo.photographer.value_or("Pexels");
    hit.author_url = photo.photographer_url.value_or("");
    hit.files = {std::move(file)};
    hit.kind = MediaKind::image;
    // An alt text of nothing but blanks counts as missing, so the title then comes from the page
    // address.
    if (photo.alt && !core::is_blank(*photo.alt)) {
      hit.title = catalogue::first_chars(*photo.alt, kPexelsAltChars);
    } else {
      hit.title = catalogue::title_from_page_url(hit.page_url);
    }
    return hit;
  }

  std::string key_;
};

}  // namespace

// The class is local to this file, so this function is how other code obtains it, through the
// StockProvider interface.
std::unique_ptr<StockProvider> pexels_client(std::string key) {
  return std::make_unique<PexelsClient>(std::move(key));
}

}  // namespace zorvik::broll
