#include "rorov/identity.hpp"

#include "aicore/rorov_endpoints.hpp"
#include "core/app_error.hpp"
#include "core/ascii_text.hpp"
#include "core/sha256.hpp"
#include "core/utf8.hpp"
#include "rorov/build_settings.hpp"
#include "rorov/text.hpp"

#include <unistd.h>

#include <array>
#include <fstream>
#include <sstream>

namespace zorvik::rorov {

namespace {

// Never to change: every machine identifier the service has seen depends on it.
constexpr std::string_view kMachinePrefix = "zorvik/machine/v1/guid-hash:";
static_assert(kMachinePrefix.size() == 28);

constexpr std::string_view kDevicePrefix = "zorvik/device/v1:";

std::string sha256_hex(std::string_view prefix, std::string_view text) {
  core::Sha256 digest;
  digest.update(prefix);
  digest.update(text);
  return digest.hex();
}

std::string read_machine_guid() {
  // The Linux counterpart of the installation's machine GUID.
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream in(path);
    std::string line;
    if (in && std::getline(in, line)) {
      return line;
    }
  }
  return {};
}

std::string host_name() {
  std::array<char, 256> host{};
  if (::gethostname(host.data(), host.size() - 1) == 0) {
    std::string name(host.data());
    return core::is_valid_utf8(name) ? name : std::string();
  }
  return {};
}

}  // namespace

std::string machine_id_from_guid(std::string_view guid) {
  const std::string cleaned = core::ascii_lower(core::trim_unicode(guid));
  if (cleaned.empty()) {
    return {};
  }
  return sha256_hex(kMachinePrefix, cleaned);
}

std::string machine_id() {
  static const std::string id = machine_id_from_guid(read_machine_guid());
  return id;
}

bool is_machine_id(std::string_view text) {
  if (text.size() != 64) {
    return false;
  }
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

std::string device_id(std::string_view device_token) {
  return sha256_hex(kDevicePrefix, device_token);
}

std::string device_name_from(std::string_view name) {
  std::string kept;
  for_each_code_point(name, [&](char32_t cp, std::string_view bytes) {
    if (!is_control_char(cp)) {
      kept.append(bytes);
    }
  });
  const std::string cut = first_chars(core::trim_unicode(kept), 64);
  if (cut.empty()) {
    return std::string(kSystemName);
  }
  return std::string(kSystemName) + " \u00B7 " + cut;
}

std::string device_name() {
  static const std::string name = device_name_from(host_name());
  return name;
}

RorovSecretNames rorov_secret_names(std::string_view base) {
  std::string suffix;
  if (base != aicore::kDefaultAccountApi) {
    suffix = "." + sha256_hex("", base).substr(0, 10);
  }
  return RorovSecretNames{"rorov.device" + suffix,  "rorov.account" + suffix,
                          "rorov.email" + suffix,   "rorov.tickets" + suffix,
                          "rorov.picture" + suffix, "rorov.name" + suffix};
}

std::optional<std::string> token_payload(std::string_view token) {
  const auto first_dot = token.find('.');
  if (first_dot == std::string_view::npos || token.substr(0, first_dot) != "v1") {
    return std::nullopt;
  }
  const std::string_view rest = token.substr(first_dot + 1);
  const std::string_view payload = rest.substr(0, rest.find('.'));
  if (payload.empty()) {
    return std::nullopt;
  }
  return std::string(payload);
}

void build_rorov_headers(core::http::ServiceRequest& request, std::string_view app,
                         const std::optional<std::string>& device_token,
                         const std::optional<std::string>& account_token,
                         const std::optional<std::string>& machine) {
  request.headers.push_back({"x-rorov-key", "v1." + std::string(application_key())});
  request.headers.push_back({"x-rorov-app", std::string(app)});
  request.headers.push_back({"x-rorov-product", "pellacor"});
  if (device_token) {
    request.headers.push_back({"x-rorov-token", *device_token});
  }
  if (account_token) {
    request.headers.push_back({"x-rorov-account", *account_token});
  }
  if (machine && is_machine_id(*machine)) {
    request.headers.push_back({"x-rorov-machine", *machine});
  }
}

}  // namespace zorvik::rorov
