#include "rorov/devices.hpp"

#include "core/app_error.hpp"
#include "core/utf8.hpp"
#include "rorov/errors.hpp"
#include "rorov/exchange.hpp"
#include "rorov/identity.hpp"
#include "rorov/sign_in.hpp"
#include "rorov/text.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

namespace zorvik::rorov {

namespace {

struct DeviceEntry {
  std::string id;
  std::string name;
  std::optional<std::string> last_used_at;
  bool current = false;
};

std::optional<DeviceEntry> parse_device_entry(const nlohmann::json& element,
                                              const std::optional<std::string>& current_id) {
  if (!element.is_object()) {
    return std::nullopt;
  }
  const auto* id = json_at(element, "/id");
  if (id == nullptr || !id->is_string()) {
    return std::nullopt;
  }
  DeviceEntry entry;
  entry.id = core::trim_unicode(id->get<std::string>());
  if (entry.id.empty()) {
    return std::nullopt;
  }
  const auto* name = json_at(element, "/name");
  std::string shown = "เครื่อง";
  if (name != nullptr && name->is_string() && !core::is_blank(name->get<std::string>())) {
    shown = core::trim_unicode(name->get<std::string>());
  }
  entry.name = first_chars(shown, 80);
  const auto* current = json_at(element, "/current");
  entry.current = (current != nullptr && current->is_boolean() && current->get<bool>()) ||
                  (current_id && *current_id == entry.id);
  entry.last_used_at = json_text_at(element, "/lastUsedAt");
  return entry;
}

// Current first; then the latest use first, byte order, entries without a date last.
bool comes_before(const DeviceEntry& a, const DeviceEntry& b) {
  if (a.current != b.current) {
    return a.current;
  }
  if (a.last_used_at.has_value() != b.last_used_at.has_value()) {
    return a.last_used_at.has_value();
  }
  return a.last_used_at && *a.last_used_at > *b.last_used_at;
}

ai::AiResult<std::string> devices_request(RorovSession& session,
                                          const ai::ResolvedEndpoints& endpoints,
                                          std::string_view path,
                                          std::optional<nlohmann::json> body) {
  const std::string& base = endpoints.account_api;
  const auto account = session.secret(rorov_secret_names(base).account);
  if (!account) {
    return std::unexpected(not_signed_in_error());
  }
  const auto reply = rorov_send(rorov_request(session, base + std::string(path), std::move(body),
                                              std::nullopt, *account, true));
  if (!reply) {
    return std::unexpected(ai::ai_error(reply.error(), kServiceName));
  }
  if (!is_success(reply->status)) {
    const std::string text = core::utf8_lossy(reply->body);
    if (is_signed_out_reply(reply->status, text)) {
      return std::unexpected(handle_signed_out(session, base, text));
    }
    return std::unexpected(account_api_error(reply->status, text));
  }
  const auto parsed = parse_body(reply->body);
  const auto* devices = parsed ? json_at(*parsed, "/devices") : nullptr;
  if (devices == nullptr || !devices->is_array()) {
    return std::unexpected(decode_error());
  }
  const auto current_id = current_device_id(session, base);
  std::vector<DeviceEntry> entries;
  for (const auto& element : *devices) {
    if (auto entry = parse_device_entry(element, current_id)) {
      entries.push_back(std::move(*entry));
    }
  }
  std::ranges::stable_sort(entries, comes_before);
  std::uint64_t limit = 3;
  if (const auto given = json_unsigned(json_at(*parsed, "/limit")); given && *given >= 1) {
    limit = *given;
  }
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["limit"] = limit;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& entry : entries) {
    nlohmann::ordered_json item = nlohmann::ordered_json::object();
    item["id"] = entry.id;
    item["name"] = entry.name;
    item["lastUsedAt"] = entry.last_used_at ? nlohmann::ordered_json(*entry.last_used_at) : nullptr;
    item["current"] = entry.current;
    list.push_back(std::move(item));
  }
  out["devices"] = std::move(list);
  return out.dump();
}

}  // namespace

std::optional<std::string> current_device_id(RorovSession& session, std::string_view base) {
  if (is_machine_id(session.machine_id)) {
    return session.machine_id;
  }
  if (const auto token = session.secret(rorov_secret_names(base).device)) {
    return device_id(*token);
  }
  return std::nullopt;
}

ai::AiResult<std::string> rorov_devices(RorovSession& session,
                                        const ai::ResolvedEndpoints& endpoints) {
  return devices_request(session, endpoints, "/pellacor/devices", std::nullopt);
}

ai::AiResult<std::string> rorov_device_remove(RorovSession& session,
                                              const ai::ResolvedEndpoints& endpoints,
                                              std::string_view id_in) {
  const std::string id = core::trim_unicode(id_in);
  if (id.empty() || id.size() > 128 || !is_valid_login_id(id) ||
      current_device_id(session, endpoints.account_api) == id) {
    return std::unexpected(rorov_error("rorov_bad_request", "นำเครื่องนี้ออกไม่ได้ ใช้ ออกจากระบบ แทน"));
  }
  nlohmann::json body = nlohmann::json::object();
  body["id"] = id;
  return devices_request(session, endpoints, "/pellacor/devices/remove", std::move(body));
}

}  // namespace zorvik::rorov
