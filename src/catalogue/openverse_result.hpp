// The fields every Openverse search result carries, for images (stock) and audio (music and sound
// effects) alike: the work's identity, its creator, its licence and where it lies. A kind's own
// result record holds them as its member `work` beside the fields only that kind reads (its own
// table), and is read from the one JSON object by `read_openverse_result`: both tables over the
// same object, a key neither names skipped, null counting as absent here, and any value of
// another JSON type refusing the item with its place.
#pragma once

#include "core/record.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorvik::catalogue {

struct OpenverseTag {
  std::optional<std::string> name;
  static const core::record::Table& fields();
};

struct OpenverseWork {
  std::optional<std::string> id;
  std::optional<std::string> title;
  std::optional<std::string> foreign_landing_url;
  std::optional<std::string> url;
  std::optional<std::string> creator;
  std::optional<std::string> creator_url;
  std::optional<std::string> license;
  std::optional<std::string> license_version;
  std::optional<std::string> license_url;
  std::optional<std::string> source;
  std::optional<std::string> filetype;
  std::optional<std::vector<OpenverseTag>> tags;
  static const core::record::Table& fields();
};

// One result of a kind `R` (a record with a member `OpenverseWork work`, its table naming only
// the kind's own fields).
template <core::record::Record R>
core::record::Read<R> read_openverse_result(const core::record::Json& item) {
  auto out = core::record::read<R>(item);
  if (!out) {
    return out;
  }
  auto work = core::record::read<OpenverseWork>(item);
  if (!work) {
    return std::unexpected(std::move(work.error()));
  }
  out->work = std::move(*work);
  return out;
}

// A reply's `results` list of them, each refused with its place ("[2].title: ...").
template <core::record::Record R>
core::record::Read<std::vector<R>> read_openverse_results(const core::record::Json& list) {
  std::vector<R> out;
  auto read = core::record::read_each(list, &out, [](const core::record::Json& item, void* to) {
    auto result = read_openverse_result<R>(item);
    if (!result) {
      return core::record::Read<void>(std::unexpected(std::move(result.error())));
    }
    static_cast<std::vector<R>*>(to)->push_back(std::move(*result));
    return core::record::Read<void>();
  });
  if (!read) {
    return std::unexpected(std::move(read.error()));
  }
  return out;
}

// One result as a whole JSON text (an item fetched alone), a key given twice refused.
template <core::record::Record R>
core::record::Read<R> read_openverse_result_text(std::string_view text) {
  R out{};
  auto read = core::record::read_parsed(text, &out, [](const core::record::Json& value, void* to) {
    auto result = read_openverse_result<R>(value);
    if (!result) {
      return core::record::Read<void>(std::unexpected(std::move(result.error())));
    }
    *static_cast<R*>(to) = std::move(*result);
    return core::record::Read<void>();
  });
  if (!read) {
    return std::unexpected(std::move(read.error()));
  }
  return out;
}

}  // namespace zorvik::catalogue
