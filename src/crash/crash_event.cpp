/*
 * Turns a failure held in memory into the JSON object the error collector takes, and computes a
 * hash by which a repeat of it can be recognised. A caller makes an event with `crash_event_new`,
 * may fill in its optional members, and hands it to `build_crash_event` together with the
 * environment and the current time. `crash_fingerprint` reads the same event before any scrubbing,
 * so a change to the scrubber or its caps does not change the hash. Nothing is kept between calls.
 */
#include "crash/crash_event.hpp"

#include "core/app_error.hpp"
#include "core/scrub_secrets.hpp"
#include "platform/environment_info.hpp"
#include "platform/webview_runtime.hpp"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>

namespace zorvik::crash {
namespace {

constexpr std::size_t kMessageCap = 1000;
constexpr std::size_t kErrorTypeCap = 200;
constexpr std::size_t kStackTraceCap = 12000;
constexpr std::size_t kTrailEntryCap = 160;
constexpr std::size_t kFingerprintStackLines = 4;
// This byte does not occur in UTF-8 text, so it marks a boundary that no such field contains: "ab"
// then "c" hashes other bytes than "a" then "bc".
constexpr unsigned char kFieldEnd = 0xFF;

// SipHash-1-3 through OpenSSL's MAC interface, with its rounds and output size set.
class Siphash13 {
 public:
  // A failed fetch or context leaves `ready_` false. Later updates then do nothing and `finish`
  // gives 0, so the caller needs no error path.
  Siphash13() {
    mac_.reset(EVP_MAC_fetch(nullptr, "SIPHASH", nullptr));
    if (mac_) {
      context_.reset(EVP_MAC_CTX_new(mac_.get()));
    }
    if (!context_) {
      return;
    }
    // OpenSSL's defaults are 2 and 4 rounds and a 16-byte result, so each of the three is set
    // here. The parameters hold the addresses of these locals, which must therefore live until
    // `EVP_MAC_init` returns.
    unsigned int compression_rounds = 1;
    unsigned int finalization_rounds = 3;
    std::size_t size = sizeof(std::uint64_t);
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_C_ROUNDS, &compression_rounds),
        OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_D_ROUNDS, &finalization_rounds),
        OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &size),
        OSSL_PARAM_construct_end(),
    };
    static constexpr std::array<unsigned char, 16> kZeroKeys{};
    ready_ = EVP_MAC_init(context_.get(), kZeroKeys.data(), kZeroKeys.size(), params) == 1;
  }

  void update(std::string_view bytes) {
    if (ready_) {
      // One failed update clears `ready_` for good, which keeps a hash over only part of the input
      // from being given out.
      ready_ = EVP_MAC_update(context_.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                              bytes.size()) == 1;
    }
  }
  void end_field() {
    const char end = static_cast<char>(kFieldEnd);
    update(std::string_view(&end, 1));
  }

  // The 64-bit hash (its eight bytes read little-endian); 0 when OpenSSL could not compute it.
  std::uint64_t finish() {
    std::array<unsigned char, 8> out{};
    std::size_t length = 0;
    if (!ready_ || EVP_MAC_final(context_.get(), out.data(), &length, out.size()) != 1 ||
        length != out.size()) {
      return 0;
    }
    std::uint64_t value = 0;
    // The last byte is taken first and ends up highest: 01 02 followed by six zero bytes gives
    // 0x0201, or 513. The index is unsigned, so it is tested before it is decremented.
    for (std::size_t i = out.size(); i-- > 0;) {
      value = (value << 8) | out[i];
    }
    return value;
  }

 private:
  struct MacFree {
    void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
  };
  struct ContextFree {
    void operator()(EVP_MAC_CTX* context) const { EVP_MAC_CTX_free(context); }
  };
  std::unique_ptr<EVP_MAC, MacFree> mac_;
  std::unique_ptr<EVP_MAC_CTX, ContextFree> context_;
  bool ready_ = false;
};

// "job:sync" gives "job". Without a colon `find` answers npos and `substr` keeps the whole source.
std::string first_tag(std::string_view source) {
  return std::string(source.substr(0, source.find(':')));
}

}  // namespace

CrashEvent crash_event_new(EventLevel level, std::string source, std::string message,
                           std::vector<std::string> trail) {
  CrashEvent event;
  event.level = level;
  event.source = std::move(source);
  event.message = std::move(message);
  event.trail = std::move(trail);
  return event;
}

AppEnvironment app_environment() {
  const auto info = platform::environment_info();
  const auto webview = platform::webview_runtime_version();
  // The shell's name stands alone when its version cannot be read, so this text is still filled
  // in.
  std::string runtime(platform::kWebviewRuntimeName);
  if (webview) {
    runtime += " " + *webview;
  }
  return AppEnvironment{.version = info.version,
                        .identifier = info.app_identifier,
                        .os_version = info.o_s_version,
                        .os_name = info.o_s_name,
                        .architecture = info.architecture,
                        .runtime_version = std::move(runtime),
                        .debug_build = info.debug_build};
}

std::string utc_time_text(std::uint64_t millis) {
  using namespace std::chrono;
  const sys_time<milliseconds> time{milliseconds(millis)};
  // Splitting at whole days leaves a time of day below 24 hours: 86401500 ms is day 1 and 1500 ms,
  // written "1970-01-02T00:00:01.500Z".
  const auto day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{time - day};
  char text[32];
  std::snprintf(
      text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
      static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
      static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
  return text;
}

std::string normalize_digits(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool in_digits = false;
  for (char c : text) {
    const bool digit = c >= '0' && c <= '9';
    if (!digit) {
      out += c;
    } else if (!in_digits) {
      out += '#';
    }
    in_digits = digit;
  }
  return out;
}

std::uint64_t crash_fingerprint(const CrashEvent& event) {
  Siphash13 hash;
  hash.update(event.source);
  hash.end_field();
  // Failures that differ only in numbers, such as a port or a count, should hash alike, so
  // "timeout after 31 ms" and "timeout after 7 ms" give the same bytes.
  hash.update(normalize_digits(event.message));
  hash.end_field();
  if (event.stack_trace) {
    std::string_view rest = *event.stack_trace;
    std::size_t lines = 0;
    // Only lines that are hashed count towards the four. Blank ones are passed over, so extra
    // spacing in a trace does not change the result.
    while (lines < kFingerprintStackLines && !rest.empty()) {
      const std::size_t end = rest.find('\n');
      const std::string line = core::trim_unicode(rest.substr(0, end));
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      if (line.empty()) {
        continue;
      }
      hash.update(normalize_digits(line));
      hash.end_field();
      ++lines;
    }
  }
  return hash.finish();
}

nlohmann::json build_crash_event(const CrashEvent& event, const AppEnvironment& environment,
                                 std::uint64_t now_millis) {
  using nlohmann::json;
  // Scrubbed once and used twice, at the top level and in `@simple_error`, so both places show the
  // same text.
  const std::string message = core::scrub_secrets(event.message, kMessageCap);

  json tags = json::array({environment.os_name, first_tag(event.source)});
  if (environment.debug_build) {
    tags.push_back("debug");
  }
  // A tag already present is dropped and the first position kept. An event from "user-diagnostics"
  // with that same extra tag carries it once.
  for (const auto& tag : event.tags) {
    if (std::find(tags.begin(), tags.end(), tag) == tags.end()) {
      tags.push_back(tag);
    }
  }

  json data = json::object();
  if (event.level == EventLevel::log) {
    data["@level"] = "error";
  }
  // A log event gets this block only when it brings an error type or a stack trace; an error event
  // has it even with nothing but the message.
  if (event.level == EventLevel::error || event.error_type || event.stack_trace) {
    json simple = {{"message", message}};
    if (event.error_type) {
      simple["type"] = core::scrub_secrets(*event.error_type, kErrorTypeCap);
    }
    if (event.stack_trace) {
      simple["stack_trace"] = core::scrub_secrets(*event.stack_trace, kStackTraceCap);
    }
    data["@simple_error"] = std::move(simple);
  }
  // A report about an earlier run may concern another version than the running one, so the event's
  // own version goes first.
  data["@version"] = event.version.value_or(environment.version);
  data["@environment"] = {
      {"o_s_name", environment.os_name},
      {"o_s_version", environment.os_version ? json(*environment.os_version) : json(nullptr)},
      {"architecture", environment.architecture},
      {"runtime_version", environment.runtime_version},
      {"data",
       {{"app_identifier", environment.identifier}, {"debug_build", environment.debug_build}}},
  };
  data["@submission_method"] = event.source;
  if (!event.trail.empty()) {
    json trace = json::array();
    for (const auto& entry : event.trail) {
      trace.push_back(core::scrub_secrets(entry, kTrailEntryCap));
    }
    data["@trace"] = std::move(trace);
  }
  // Written last on purpose: an entry of the event with the same key, even "@version", replaces
  // what was set above. Data that is not an object is left out.
  if (event.data.is_object()) {
    for (const auto& [key, value] : event.data.items()) {
      data[key] = value.is_string() ? json(core::scrub_secrets(value.get_ref<const std::string&>(),
                                                               core::kScrubEventValueCap))
                                    : core::scrub_event_value(value);
    }
  }

  return json{
      {"type", event.level == EventLevel::log ? "log" : "error"},
      {"source", event.source},
      {"date", utc_time_text(event.date_millis.value_or(now_millis))},
      {"message", message},
      {"tags", std::move(tags)},
      {"data", std::move(data)},
  };
}

}  // namespace zorvik::crash
