/*
 * Runs each text through both encoders, percent_encode with a set of bytes to keep and form_encode
 * without one.
 */
#include "core/percent_encoding.hpp"

#include <gtest/gtest.h>

namespace zorvik::core {
namespace {

TEST(PercentEncoding, EachFormKeepsItsOwnSetAndEscapesEveryOtherByte) {
  const struct {
    std::string_view text;
    std::string_view keep;
    std::string_view percent;
    // The form encoding differs in three places: a space becomes "+", "*" stays, and "~" becomes
    // %7E. It ignores `keep`, so "100%" still gives "100%25".
    std::string_view form;
  } cases[] = {
      {"AZaz09-._~", "", "AZaz09-._~", "AZaz09-._%7E"},
      {"a b*+&=/", "", "a%20b%2A%2B%26%3D%2F", "a+b*%2B%26%3D%2F"},
      {"/home/น้ำ:1", "/:", "/home/%E0%B8%99%E0%B9%89%E0%B8%B3:1",
       "%2Fhome%2F%E0%B8%99%E0%B9%89%E0%B8%B3%3A1"},
      {std::string_view("\0\x7F\xFF", 3), "", "%00%7F%FF", "%00%7F%FF"},
      {"100%", "%", "100%", "100%25"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(percent_encode(c.text, c.keep), c.percent);
    EXPECT_EQ(form_encode(c.text), c.form);
  }
}

}  // namespace
}  // namespace zorvik::core
