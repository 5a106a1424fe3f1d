// The open catalogues' addresses that stock footage and music share: the domains each
// catalogue's media come from (each with its subdomains) and the hosts of their APIs and sites.
#pragma once

#include <string_view>

namespace zorvik::catalogue {

inline constexpr std::string_view kPexelsDomains[] = {"pexels.com"};
inline constexpr std::string_view kPixabayDomains[] = {"pixabay.com"};
// The parent of the Commons API host, whose subdomains serve its files and thumbnails.
inline constexpr std::string_view kWikimediaDomains[] = {"wikimedia.org"};
// Openverse's own, Flickr's static files, Flickr's, rawpixel's and StockSnap's.
inline constexpr std::string_view kOpenverseDomains[] = {
    "openverse.org", "staticflickr.com", "flickr.com", "rawpixel.com", "stocksnap.io"};

inline constexpr std::string_view kPexelsApiHost = "api.pexels.com";
inline constexpr std::string_view kPexelsSiteHost = "www.pexels.com";
inline constexpr std::string_view kPixabayHost = "pixabay.com";
inline constexpr std::string_view kOpenverseApiHost = "api.openverse.org";
inline constexpr std::string_view kOpenverseSiteHost = "openverse.org";
inline constexpr std::string_view kWikimediaApiHost = "commons.wikimedia.org";

}  // namespace zorvik::catalogue
