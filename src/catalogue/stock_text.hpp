// Text work the catalogue clients share: characters (not bytes) counted and cut, white space
// collapsed, full Unicode lower-casing, form-encoded query strings, the detail of a refused
// request.
#pragma once

#include "core/app_error.hpp"
#include "core/percent_encoding.hpp"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace zorvik::catalogue {

// The first `max_chars` characters (Unicode scalar values) of valid UTF-8 text.
std::string first_chars(std::string_view text, std::size_t max_chars);
std::size_t char_count(std::string_view text);
// Split at runs of Unicode white space, empty pieces dropped, joined with one space.
std::string collapse_white_space(std::string_view text);
std::string ascii_upper(std::string_view text);

// application/x-www-form-urlencoded: core's encoder.
using core::form_encode;
// "name=value&name=value", each part form-encoded, in the order given.
std::string form_query(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs);

// "HTTP <status>: " and the first 300 characters of the body.
std::string reply_detail(int status, std::string_view body);
// `code` and `message`, the detail set unless blank.
core::AppError catalogue_error(const char* code, std::string_view message, std::string detail);

// The words of an address's last non-empty path segment: split at "-", pieces that are empty or
// only ASCII digits left out, joined with one space; empty when the address does not parse.
std::string title_from_page_url(std::string_view url);

// `value` times `scale`, rounded half away from zero and held to 0..4294967295.
std::uint32_t scaled_u32(double value, double scale);

}  // namespace zorvik::catalogue
