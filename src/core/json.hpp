// JSON helpers. Generic values are `nlohmann::json`, whose objects keep their keys sorted (byte
// order), so a generic object read and written back comes out sorted. Records with a declared
// field order are written with `nlohmann::ordered_json`.
//
// Every text from outside (the page, files, the network) is read here. The reader builds the
// value without recursion and refuses nesting deeper than `kMaxJsonDepth`, so that nothing that
// walks a parsed value later (the writer, copies, the record readers) can exhaust the stack.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::core {

// Objects and arrays inside one another, counting the outermost.
inline constexpr std::size_t kMaxJsonDepth = 512;

// Where an object lies in the value being read: the keys and list positions that lead to it
// from the outermost value, outermost first. Valid only while the handler that got it runs.
class JsonPathView {
 public:
  virtual std::size_t size() const = 0;
  virtual std::string token(std::size_t i) const = 0;  // a list position as decimal digits
  virtual bool is_index(std::size_t i) const = 0;

  // The JSON pointer (RFC 6901) of the object's member `key`.
  std::string pointer_to(std::string_view key) const;

 protected:
  ~JsonPathView() = default;
};

// Told of each key that an object gives again; the object keeps the later value.
using RepeatedKeyHandler = std::function<void(const JsonPathView& object, std::string_view key)>;

struct JsonParseOptions {
  bool refuse_duplicate_keys = false;
  bool refuse_bom = false;  // else a leading UTF-8 byte-order mark is skipped
  RepeatedKeyHandler on_repeated_key = {};
};

// Parses a whole text; the error is a short English description of what is wrong and where
// ("unexpected `x` at line 1, column 4"), in this reader's words.
// A key given twice in one object keeps its later value unless the options refuse it.
std::expected<nlohmann::json, std::string> parse_json(std::string_view text,
                                                      JsonParseOptions options = {});
std::expected<nlohmann::ordered_json, std::string> parse_ordered_json(
    std::string_view text, JsonParseOptions options = {});

// A command call's JSON arguments, as every transport reads them. The error is the call's
// rejection text, "the arguments are not JSON: " and the reader's description.
std::expected<nlohmann::json, std::string> parse_call_arguments(
    std::string_view text, RepeatedKeyHandler on_repeated_key = {});

// This program's words for a failure the JSON library threw (a value of the wrong type, a text
// that is not UTF-8, a number out of range): the library's own texts ("[json.exception...") never
// reach a reply or a saved error. Every catch of the library's exceptions that keeps a text
// goes through here.
std::string json_library_failure(const nlohmann::json::exception& error);

// The text of a caught exception for a reply: the JSON library's in the words above, any other's
// as it is.
std::string failure_text(const std::exception& error);

// The reference tokens of a JSON pointer, unescaped ("/a~1b/0" gives "a/b" and "0").
std::vector<std::string> json_pointer_tokens(std::string_view pointer);

// A whole number that is not negative, however the parser holds it (unsigned or signed); nothing
// for any other value, fractions and negatives included.
std::optional<std::uint64_t> json_non_negative(const nlohmann::json& value);

// `value` as JSON, or null when there is none: for optional fields that are always written.
template <typename Json = nlohmann::ordered_json, typename T>
Json value_or_null(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// Pretty form with two-space indentation and no final newline.
template <typename Json>
std::string to_pretty(const Json& value) {
  return value.dump(2);
}

}  // namespace zorvik::core
