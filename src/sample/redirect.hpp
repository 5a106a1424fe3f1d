// Redirects of the sample download are followed by hand, so that every hop's address is checked
// against the allowed hosts before anything is fetched from it.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "core/http.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace zorvik::sample {

// Asks `url` for its reply head, hop by hop through at most kMaxRedirects redirects, each target
// checked with `https_host_allowed`, and answers the address that no longer redirects. `client`
// must not follow redirects itself. The body of the final reply is not read.
core::Result<std::string> resolve_final_url(const core::http::Client& client, std::string_view url,
                                            const core::CancelFlag& cancel);

}  // namespace zorvik::sample
