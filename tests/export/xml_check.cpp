/*
 * Runs xmllint over a document passed on stdin and returns its complaints, with an empty string as
 * the pass. Both public checks share one runner and differ only in their arguments.
 */
#include "export/xml_check.hpp"

#include "core/subprocess.hpp"

#include <string>
#include <vector>

namespace zorvik::exports::testing {

namespace {

std::string xmllint_run(std::string_view document, std::vector<std::string> args) {
  core::SubprocessOptions options;
  options.program = "xmllint";
  options.args = std::move(args);
  options.stdin_mode = core::StdinMode::data;
  options.stdin_data = std::string(document);
  options.stderr_options = core::OutputOptions::captured();
  const auto result = core::run(std::move(options));
  if (!result) {
    // If xmllint cannot be run, the error text is returned, so the check fails instead of passing.
    return result.error().message();
  }
  if (!result->success()) {
    // A failed run with nothing on stderr must not look like a pass.
    return result->stderr_text.empty() ? "xmllint failed" : result->stderr_text;
  }
  return result->stderr_text;
}

}  // namespace

std::string xmllint_errors(std::string_view document) {
  return xmllint_run(document, {"--noout", "-"});
}

std::string fcpxml_dtd_errors(std::string_view document) {
  return xmllint_run(document,
                     {"--noout", "--dtdvalid", ZORVIK_EXPORT_TEST_DATA "/fcpxml.dtd", "-"});
}

}  // namespace zorvik::exports::testing
