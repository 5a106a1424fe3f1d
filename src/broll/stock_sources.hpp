// Where stock links may come from: the domains of each catalogue's media (each with its
// subdomains) and the catalogues' hosts (catalogue/catalogue_hosts.hpp), and the check that a hit
// the front end sends back names a supported catalogue, an id of its shape and media links on its
// domains, run before anything is fetched for it.
#pragma once

#include "broll/stock_records.hpp"
#include "catalogue/catalogue_hosts.hpp"
#include "core/app_error.hpp"

#include <span>
#include <string_view>

namespace zorvik::broll {

// The allowed link domains of a provider ("pexels", "pixabay", "wikimedia", "openverse",
// compared exactly); any other gives `invalid_request` "ไม่รู้จักแหล่งวิดีโอ <provider>".
core::Result<std::span<const std::string_view>> broll_source_hosts(std::string_view provider);

// The provider, the id's shape (a UUID for Openverse; else 1 to 20 ASCII digits after one
// leading "i") and every file link (https on the provider's domains), in that order, each with
// its `invalid_request` refusal.
core::Status check_broll_source(const BrollResult& hit);

}  // namespace zorvik::broll
