// The brand web commands' work: a brand site's page and style sheets as text and its pictures as
// bytes, each through the guarded fetch, and the logo the user keeps stored in the brand kit.
// No HTML or CSS is parsed here; the page reads what it gets as text and shows pictures only as
// images. Failures are Thai texts.
#pragma once

#include "brandkit/brand_folder.hpp"
#include "core/record.hpp"
#include "storage/text_result.hpp"
#include "web/web_fetch.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace zorvik::brandkit {

struct WebText {
  std::string url;
  std::string text;  // the body as UTF-8, invalid sequences replaced
  // url, text.
  static const core::record::Table& fields();
};

struct WebImage {
  std::string bytes;
  std::string ext;  // png, jpg, gif, bmp, ico, webp, avif or svg
};

// True when `host` is `domain` or ends in "." and `domain`.
bool host_matches_domain(std::string_view host, std::string_view domain);

storage::TextResult<WebText> brandkit_web_page(std::string_view url,
                                               const web::FetchLimits& limits = {});
storage::TextResult<WebText> brandkit_web_css(std::string_view url,
                                              const web::FetchLimits& limits = {});
storage::TextResult<WebImage> fetch_web_image(std::string_view url,
                                              const web::FetchLimits& limits = {});

// The picture at `url` stored in the channel's brand kit, named after the link's last segment.
storage::TextResult<BrandFile> brandkit_web_save(const std::filesystem::path& data,
                                                 std::string_view channel, std::string_view url,
                                                 const web::FetchLimits& limits = {});

}  // namespace zorvik::brandkit
