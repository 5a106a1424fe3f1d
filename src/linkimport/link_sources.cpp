/*
 * Checks links before they go to the downloader and notes the origin of each clip in the footage
 * folder's "sources.json". validate_link_url works from cheap text checks through parsing and host
 * checks to name resolution, and answers every refusal with the same error. record_link_source
 * reads, changes and rewrites the JSON file as one step under a lock for that folder. The two
 * fields() tables give the JSON names under which the record types are written.
 */
#include "linkimport/link_sources.hpp"

#include <arpa/inet.h>

#include "core/ascii_text.hpp"
#include "core/atomic_file.hpp"
#include "core/http_url.hpp"
#include "core/json.hpp"
#include "core/read_file.hpp"
#include "core/utf8.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace zorvik::linkimport {
namespace {

constexpr std::size_t kMaxLinkBytes = 2048;
constexpr std::uintmax_t kMaxSourcesFileBytes = 64ull * 1024 * 1024;

core::AppError invalid_url() {
  return core::app_error_new("invalid_url", std::string(kInvalidUrlMessage));
}

bool all_printable(std::string_view text) {
  // Validity comes first because the loop decodes code points; next_code_point moves i forward
  // itself.
  if (!core::is_valid_utf8(text)) {
    return false;
  }
  for (std::size_t i = 0; i < text.size();) {
    const char32_t cp = core::next_code_point(text, i);
    // Refuses controls, the space, DEL and the range up to 0x9F as well as Unicode spaces; other
    // non-ASCII characters pass.
    if (cp < 0x21 || (cp >= 0x7F && cp <= 0x9F) || core::is_unicode_space(cp)) {
      return false;
    }
  }
  return true;
}

bool all_of(std::string_view text, bool (*test)(char)) {
  // Unlike std::all_of, empty text fails, so an empty last label does not count as a number.
  if (text.empty()) {
    return false;
  }
  for (const char c : text) {
    if (!test(c)) {
      return false;
    }
  }
  return true;
}

// A host that a browser would read as an IPv4 address: its last label is a number (decimal, or
// hexadecimal after "0x"), whatever the other labels hold.
bool reads_as_ipv4(std::string_view host) {
  // Only the last label decides: "127.1" and "foo.0x7f" read as addresses, "10.1.example" does
  // not. A bare "0x" counts as well.
  const auto dot = host.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? host : host.substr(dot + 1);
  if (all_of(last, [](char c) { return c >= '0' && c <= '9'; })) {
    return true;
  }
  if (last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X')) {
    const auto digits = last.substr(2);
    return digits.empty() || all_of(digits, [](char c) {
             return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
  }
  return false;
}

// One mutex per folder, valid within this process. Entries are never removed, so the returned
// reference stays good after guard is released.
std::mutex& folder_lock(const std::filesystem::path& folder) {
  static std::mutex guard;
  static std::map<std::string, std::unique_ptr<std::mutex>> locks;
  std::error_code error;
  // Different spellings of one folder should share a lock, hence the canonical key; the path as
  // given serves when that fails.
  auto canonical = std::filesystem::weakly_canonical(folder, error);
  const std::string key = error ? folder.string() : canonical.string();
  std::lock_guard lock(guard);
  auto& slot = locks[key];
  if (!slot) {
    slot = std::make_unique<std::mutex>();
  }
  return *slot;
}

}  // namespace

core::Result<std::string> validate_link_url(std::string_view text,
                                            const core::HostResolver& resolver) {
  const std::string link = core::trim_unicode(text);
  if (link.empty() || link.size() > kMaxLinkBytes || link.front() == '-' || !all_printable(link)) {
    return std::unexpected(invalid_url());
  }
  const std::string full = link.find("://") == std::string::npos ? "https://" + link : link;
  const auto parts = core::http::parse_url(full);
  if (!parts || (parts->scheme != "https" && parts->scheme != "http") || parts->has_user_info) {
    return std::unexpected(invalid_url());
  }
  std::string judged = parts->host;
  while (!judged.empty() && judged.back() == '.') {
    judged.pop_back();
  }
  std::array<unsigned char, 16> scratch{};
  if (judged.empty() || judged.front() == '[' || judged.find('.') == std::string::npos ||
      judged == "localhost" || reads_as_ipv4(judged) ||
      ::inet_pton(AF_INET6, judged.c_str(), scratch.data()) == 1) {
    return std::unexpected(invalid_url());
  }
  // A public-looking name that leads only inside this machine or its network is refused too; one
  // that does not resolve is left to the tool, which reports its own network error.
  const auto addresses = resolver ? resolver(judged) : std::vector<std::string>{};
  // std::all_of is true for an empty list, so without the emptiness test an unresolved name would
  // be refused. An empty resolver skips this check in the same way.
  if (!addresses.empty() && std::all_of(addresses.begin(), addresses.end(),
                                        [](const auto& a) { return core::ip_is_local(a); })) {
    return std::unexpected(invalid_url());
  }
  auto normal = core::http::normalized_url(full);
  if (!normal) {
    return std::unexpected(invalid_url());
  }
  return std::move(*normal);
}

const core::record::Table& LinkSource::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&LinkSource::path>("path"),
      record::written<&LinkSource::file_name>("fileName"),
      record::written<&LinkSource::id>("id"),
      record::written<&LinkSource::title>("title"),
      record::written<&LinkSource::duration>("duration"),
      record::written<&LinkSource::uploader>("uploader"),
      record::written<&LinkSource::extractor>("extractor"),
      record::written<&LinkSource::webpage_url>("webpageUrl"),
      record::written<&LinkSource::license>("license"),
      record::written<&LinkSource::size>("size"),
      record::written<&LinkSource::cached>("cached"),
  };
  static constexpr record::Table kTable{"LinkSource", kFields};
  return kTable;
}

const core::record::Table& SourceRecord::fields() {
  namespace record = core::record;
  // file_name is left out because it becomes the member's name in the file, not part of its value.
  static constexpr record::Field kFields[] = {
      record::written<&SourceRecord::downloaded_at_ms>("downloadedAt"),
      record::written<&SourceRecord::extractor>("extractor"),
      record::written<&SourceRecord::id>("id"),
      record::written<&SourceRecord::license>("license"),
      record::written<&SourceRecord::title>("title"),
      record::written<&SourceRecord::uploader>("uploader"),
      record::written<&SourceRecord::url>("url"),
  };
  static constexpr record::Table kTable{"SourceRecord", kFields};
  return kTable;
}

bool record_link_source(const std::filesystem::path& footage, const SourceRecord& record) {
  const auto file = footage / "sources.json";
  // Held from the read to the write; otherwise two imports into one folder could both read the old
  // list, and the later write would drop the other's entry.
  std::lock_guard lock(folder_lock(footage));

  // Remains an empty object when there is no file yet or the old one is set aside, so the new list
  // then holds just this record.
  nlohmann::json sources = nlohmann::json::object();
  std::error_code error;
  // Whatever stands under the name and is no readable list (too large, a link, a pipe) is moved
  // aside like a damaged one.
  const auto text = core::read_file(file, kMaxSourcesFileBytes);
  // A missing file is the normal first import and skips this block. Other read errors become empty
  // text, which does not parse and so takes the set-aside path.
  if (text || text.error() != std::errc::no_such_file_or_directory) {
    auto parsed = core::parse_json(text.value_or(""));
    if (parsed && parsed->is_object()) {
      sources = std::move(*parsed);
    } else {
      // Kept for the user to recover by hand; the clips themselves are unaffected.
      auto aside = file;
      aside += ".bad";
      error = core::move_into_place(file, aside);
    }
  }
  // The other members stay as they are; the file keeps its members, and theirs, in byte order.
  sources[record.file_name] = nlohmann::json(core::record::write(record));
  return core::write_file_replace(file, core::to_pretty(sources)).has_value();
}

}  // namespace zorvik::linkimport
