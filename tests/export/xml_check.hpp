// The XML oracles of the export tests: Debian's xmllint (libxml2-utils) reading a document, and
// validating an FCPXML one against Final Cut Pro's document type.
#pragma once

#include <string>
#include <string_view>

namespace zorvik::exports::testing {

// xmllint's complaints about `document` (empty when it is well-formed XML).
std::string xmllint_errors(std::string_view document);

// xmllint's complaints when it validates an FCPXML `document` against the part of Final Cut Pro's
// document type that the export writes (data/fcpxml.dtd): element order, required attributes,
// attribute values from fixed lists (empty when it matches).
std::string fcpxml_dtd_errors(std::string_view document);

}  // namespace zorvik::exports::testing
