// Where stock links may come from: the domains of each catalogue's media (each with its
// subdomains), the catalogues' hosts, and the check that a hit the front end sends back names a
// supported catalogue, an id of its shape and media links on its domains, run before anything is
// fetched for it.
#pragma once

#include "broll/stock_records.hpp"
#include "core/app_error.hpp"

#include <span>
#include <string_view>

namespace zorvik::broll {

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

// The allowed link domains of a provider ("pexels", "pixabay", "wikimedia", "openverse",
// compared exactly); any other gives `invalid_request` "ไม่รู้จักแหล่งวิดีโอ <provider>".
core::Result<std::span<const std::string_view>> broll_source_hosts(std::string_view provider);

// The provider, the id's shape (a UUID for Openverse; else 1 to 20 ASCII digits after one
// leading "i") and every file link (https on the provider's domains), in that order, each with
// its `invalid_request` refusal.
core::Status check_broll_source(const BrollResult& hit);

}  // namespace zorvik::broll
