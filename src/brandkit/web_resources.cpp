/*
 * Turns a link into page text, style sheet text or picture bytes, and can store the picture in a
 * channel's brand kit. Each fetch first has web_parse_url accept the link, then passes the parsed
 * text to web_fetch with the kind of resource expected. Only the page path completes a link
 * without a scheme and turns away the closed services. brandkit_web_save builds on
 * fetch_web_image, so nothing is stored unless the bytes were recognised as a picture.
 */
#include "brandkit/web_resources.hpp"

#include "brandkit/brandkit_texts.hpp"
#include "core/app_error.hpp"
#include "core/http_url.hpp"
#include "core/utf8.hpp"
#include "media/ffmpeg_input.hpp"
#include "web/web_guard.hpp"

#include <array>

namespace zorvik::brandkit {
namespace {

struct ClosedService {
  std::string_view domain;
  std::string_view refusal;
};

// Design tools and cloud drives, whose links need a sign-in and are never fetched.
constexpr std::array<ClosedService, 7> kClosedServices = {{
    {"figma.com", texts::kFigmaRefusal},
    {"canva.com", texts::kCanvaRefusal},
    {"drive.google.com", texts::kCloudRefusal},
    {"docs.google.com", texts::kCloudRefusal},
    {"dropbox.com", texts::kCloudRefusal},
    {"onedrive.live.com", texts::kCloudRefusal},
    {"sharepoint.com", texts::kCloudRefusal},
}};

// The body is validated before it is moved from; the url is the one the fetch reported, not the
// caller's text.
WebText web_text(web::WebResource resource) {
  return WebText{std::move(resource.url), core::is_valid_utf8(resource.body)
                                              ? std::move(resource.body)
                                              : core::utf8_lossy(resource.body)};
}

}  // namespace

const core::record::Table& WebText::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&WebText::url>("url"),
      record::written<&WebText::text>("text"),
  };
  static constexpr record::Table kTable{"WebText", kFields};
  return kTable;
}

bool host_matches_domain(std::string_view host, std::string_view domain) {
  return host == domain || (host.size() > domain.size() && host.ends_with(domain) &&
                            host[host.size() - domain.size() - 1] == '.');
}

storage::TextResult<WebText> brandkit_web_page(std::string_view url,
                                               const web::FetchLimits& limits) {
  const std::string trimmed = core::trim_unicode(url);
  if (trimmed.empty()) {
    return std::unexpected(std::string(texts::kBrandSiteFirst));
  }
  const std::string full =
      trimmed.find("://") == std::string::npos ? "https://" + trimmed : trimmed;
  auto link = web::web_parse_url(full);
  if (!link) {
    // The parser's refusal speaks of recording a site, so its two phrases are swapped for fetching
    // ones; other wording passes through unchanged.
    return std::unexpected(web::replace_all(
        web::replace_all(std::move(link.error()), texts::kRecordSiteWords, texts::kFetchSiteWords),
        texts::kLetRecordWords, texts::kLetFetchWords));
  }
  // Compares the parsed host rather than the typed text, and runs before the fetch so that no
  // request goes out for a link to these services.
  for (const auto& service : kClosedServices) {
    if (host_matches_domain(link->host, service.domain)) {
      return std::unexpected(std::string(service.refusal));
    }
  }
  auto fetched = web::web_fetch(link->text, web::FetchKind::page, limits);
  if (!fetched) {
    return std::unexpected(std::move(fetched.error()));
  }
  return web_text(std::move(*fetched));
}

// Takes the link as given: no scheme is added, and a parse refusal is returned without rewording.
storage::TextResult<WebText> brandkit_web_css(std::string_view url,
                                              const web::FetchLimits& limits) {
  auto link = web::web_parse_url(url);
  if (!link) {
    return std::unexpected(std::move(link.error()));
  }
  auto fetched = web::web_fetch(link->text, web::FetchKind::css, limits);
  if (!fetched) {
    return std::unexpected(std::move(fetched.error()));
  }
  return web_text(std::move(*fetched));
}

storage::TextResult<WebImage> fetch_web_image(std::string_view url,
                                              const web::FetchLimits& limits) {
  auto link = web::web_parse_url(url);
  if (!link) {
    return std::unexpected(std::move(link.error()));
  }
  auto fetched = web::web_fetch(link->text, web::FetchKind::image, limits);
  if (!fetched) {
    return std::unexpected(std::move(fetched.error()));
  }
  // The type is judged from the bytes, not from the link's extension, and must be read before the
  // body is moved into the result.
  auto ext = media::recognise_picture(fetched->body);
  // TIFF and HEIF pictures are no logo a web page shows.
  if (!ext || *ext == "tiff" || *ext == "heif") {
    return std::unexpected(std::string(texts::kWebFileNotPicture));
  }
  return WebImage{std::move(fetched->body), std::move(*ext)};
}

storage::TextResult<BrandFile> brandkit_web_save(const std::filesystem::path& data,
                                                 std::string_view channel, std::string_view url,
                                                 const web::FetchLimits& limits) {
  auto image = fetch_web_image(url, limits);
  if (!image) {
    return std::unexpected(std::move(image.error()));
  }
  // The last segment of the link as written (escapes kept); the redirect's link is not used.
  const std::string link = core::trim_unicode(url);
  std::string base = "logo";
  if (core::http::parse_url(link)) {
    std::string_view rest = link;
    if (const auto scheme = rest.find("://"); scheme != std::string_view::npos) {
      rest.remove_prefix(scheme + 3);
    }
    // The query and fragment go first, so a slash inside them is not taken for a path separator:
    // "/img/mark.svg?v=1/2" yields "mark.svg". A link with no path, or one ending in a slash,
    // keeps the name "logo".
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (const auto slash = rest.find('/'); slash != std::string_view::npos) {
      const auto path = rest.substr(slash);
      const auto segment = path.substr(path.rfind('/') + 1);
      if (!segment.empty()) {
        base = std::string(segment);
      }
    }
  }
  // The base may still carry the link's own extension; image->ext is the one recognised from the
  // bytes.
  return save_brand_image(data, channel, base, image->ext, image->bytes);
}

}  // namespace zorvik::brandkit
