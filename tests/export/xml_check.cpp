#include "export/xml_check.hpp"

#include "core/subprocess.hpp"

namespace zorvik::exports::testing {

std::string xmllint_errors(std::string_view document) {
  core::SubprocessOptions options;
  options.program = "xmllint";
  options.args = {"--noout", "-"};
  options.stdin_mode = core::StdinMode::data;
  options.stdin_data = std::string(document);
  options.stderr_options = core::OutputOptions::captured();
  const auto result = core::run(std::move(options));
  if (!result) {
    return result.error().message();
  }
  if (!result->success()) {
    return result->stderr_text.empty() ? "xmllint failed" : result->stderr_text;
  }
  return result->stderr_text;
}

}  // namespace zorvik::exports::testing
