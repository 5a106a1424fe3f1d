// The XML oracle of the export tests: Debian's xmllint (libxml2-utils) reading a document.
#pragma once

#include <string>
#include <string_view>

namespace zorvik::exports::testing {

// xmllint's complaints about `document` (empty when it is well-formed XML).
std::string xmllint_errors(std::string_view document);

}  // namespace zorvik::exports::testing
