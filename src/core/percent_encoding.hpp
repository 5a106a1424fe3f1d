// The one percent-encoder: each byte outside the set that stays written as "%XX" in upper-case
// hexadecimal (RFC 3986, section 2.1). Addresses, query values, form bodies and file URLs all
// encode through here, so a byte is never escaped differently by two callers.
#pragma once

#include <string>
#include <string_view>

namespace zorvik::core {

// RFC 3986: the unreserved bytes (A-Z a-z 0-9 "-" "." "_" "~") and those of `keep` stay; every
// other byte, UTF-8 ones included, becomes %XX. For a query value, a path segment ("/" kept for
// a whole path) or an OAuth parameter.
std::string percent_encode(std::string_view bytes, std::string_view keep = {});

// application/x-www-form-urlencoded, as the URL standard's form serializer writes it:
// A-Z a-z 0-9 "*" "-" "." "_" stay, a space becomes "+", every other byte %XX.
std::string form_encode(std::string_view text);

// Appends "%XX" for `byte`: for an encoder with an escape set of its own (the URL parser's).
void append_percent_escape(std::string& out, unsigned char byte);

}  // namespace zorvik::core
