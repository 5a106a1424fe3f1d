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

namespace record = core::record;

// A limit of 1 or more, else the usual 3.
record::Read<std::uint64_t> read_device_limit(const nlohmann::json& value) {
  const auto given = read_some_unsigned(value);
  return *given && **given >= 1 ? **given : 3;
}

// The entries that read as devices; the others are left out.
record::Read<void> add_readable_device(const nlohmann::json& item, void* out) {
  if (auto entry = record::read<DeviceEntry>(item)) {
    static_cast<std::vector<DeviceEntry>*>(out)->push_back(std::move(*entry));
  }
  return {};
}

record::Read<std::vector<DeviceEntry>> read_device_entries(const nlohmann::json& value) {
  std::vector<DeviceEntry> out;
  if (auto each = record::read_each(value, &out, &add_readable_device); !each) {
    return std::unexpected(std::move(each.error()));
  }
  return out;
}

// The entry as the page shows it, or none for an entry without an identifier.
std::optional<DeviceEntry> cleaned_device(DeviceEntry entry,
                                          const std::optional<std::string>& current_id) {
  entry.id = core::trim_unicode(entry.id);
  if (entry.id.empty()) {
    return std::nullopt;
  }
  entry.name =
      first_chars(core::is_blank(entry.name) ? "เครื่อง" : core::trim_unicode(entry.name), 80);
  entry.current = entry.current || (current_id && *current_id == entry.id);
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

aicore::AiResult<DeviceList> devices_request(RorovSession& session,
                                             const aicore::ResolvedEndpoints& endpoints,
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
    return std::unexpected(aicore::ai_error(reply.error(), kServiceName));
  }
  if (!is_success(reply->status)) {
    const std::string text = core::utf8_lossy(reply->body);
    if (is_signed_out_reply(reply->status, text)) {
      return std::unexpected(handle_signed_out(session, base, text));
    }
    return std::unexpected(account_api_error(reply->status, text));
  }
  auto list = read_reply<DeviceList>(reply->body);
  if (!list) {
    return std::unexpected(decode_error());
  }
  const auto current_id = current_device_id(session, base);
  std::vector<DeviceEntry> entries;
  for (auto& entry : list->devices) {
    if (auto shown = cleaned_device(std::move(entry), current_id)) {
      entries.push_back(std::move(*shown));
    }
  }
  std::ranges::stable_sort(entries, comes_before);
  list->devices = std::move(entries);
  return std::move(*list);
}

}  // namespace

const core::record::Table& DeviceEntry::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&DeviceEntry::id>("id"),
      record::defaulted<&DeviceEntry::name, read_text_or_empty>("name"),
      record::defaulted<&DeviceEntry::last_used_at, read_some_text>("lastUsedAt"),
      record::defaulted<&DeviceEntry::current, read_flag>("current"),
  };
  static constexpr record::Table kTable{"RorovDevice", kFields};
  return kTable;
}

const core::record::Table& DeviceList::fields() {
  static constexpr record::Field kFields[] = {
      record::defaulted<&DeviceList::limit, read_device_limit>("limit"),
      record::required<&DeviceList::devices, read_device_entries>("devices"),
  };
  static constexpr record::Table kTable{"RorovDevices", kFields};
  return kTable;
}

std::optional<std::string> current_device_id(RorovSession& session, std::string_view base) {
  if (is_machine_id(session.machine_id)) {
    return session.machine_id;
  }
  if (const auto token = session.secret(rorov_secret_names(base).device)) {
    return device_id(*token);
  }
  return std::nullopt;
}

aicore::AiResult<DeviceList> rorov_devices(RorovSession& session,
                                           const aicore::ResolvedEndpoints& endpoints) {
  return devices_request(session, endpoints, "/pellacor/devices", std::nullopt);
}

aicore::AiResult<DeviceList> rorov_device_remove(RorovSession& session,
                                                 const aicore::ResolvedEndpoints& endpoints,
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
