#include "commands/rorov_commands.hpp"

#include "aicore/ai_settings.hpp"
#include "aicore/ai_settings_file.hpp"
#include "aicore/rorov_endpoints.hpp"
#include "rorov/account.hpp"
#include "rorov/devices.hpp"
#include "rorov/reports.hpp"
#include "rorov/session.hpp"
#include "rorov/sign_in.hpp"

#include <optional>
#include <string>
#include <tuple>

namespace zorvik::rorov {
namespace {

namespace arg = commands::arg;
using commands::NoArgs;

struct LoginArgs {
  std::string login;
  static constexpr auto fields() { return std::tuple(arg::path("login", &LoginArgs::login)); }
};

struct EmailArgs {
  std::string email;
  static constexpr auto fields() { return std::tuple(arg::text("email", &EmailArgs::email)); }
};

struct DeviceArgs {
  std::string id;
  static constexpr auto fields() { return std::tuple(arg::path("id", &DeviceArgs::id)); }
};

struct PingArgs {
  bool open = false;
  static constexpr auto fields() { return std::tuple(arg::boolean("open", &PingArgs::open)); }
};

struct UsageArgs {
  UsageCounts counts;
  bool force = false;
  static constexpr auto fields() {
    return std::tuple(arg::object("counts", &UsageArgs::counts),
                      arg::boolean("force", &UsageArgs::force));
  }
};

// Every command resolves the endpoints first and rejects with their failure unchanged.
template <typename T, typename Body>
aicore::AiResult<T> with_endpoints(Body&& body) {
  auto endpoints = aicore::rorov_endpoints_for_app();
  if (!endpoints) {
    return std::unexpected(std::move(endpoints.error()));
  }
  return body(*rorov_session(), *endpoints);
}

aicore::AiResult<SignInStart> sign_in_start(const NoArgs&) {
  return with_endpoints<SignInStart>(
      [](RorovSession& session, const aicore::ResolvedEndpoints& endpoints) {
        return rorov_sign_in_start(session, endpoints, open_url_with_desktop);
      });
}

aicore::AiResult<SignInPoll> sign_in_poll(const LoginArgs& args) {
  return with_endpoints<SignInPoll>(
      [&](RorovSession& session, const aicore::ResolvedEndpoints& endpoints) {
        return rorov_sign_in_poll(session, endpoints, args.login);
      });
}

aicore::AiResult<AccountStatus> dev_sign_in(const EmailArgs& args) {
  return with_endpoints<AccountStatus>(
      [&](RorovSession& session, const aicore::ResolvedEndpoints& endpoints) {
        return rorov_dev_sign_in(session, endpoints, args.email);
      });
}

aicore::AiResult<DeviceList> devices(const NoArgs&) {
  return with_endpoints<DeviceList>(
      [](RorovSession& session, const aicore::ResolvedEndpoints& endpoints) {
        return rorov_devices(session, endpoints);
      });
}

aicore::AiResult<DeviceList> device_remove(const DeviceArgs& args) {
  return with_endpoints<DeviceList>(
      [&](RorovSession& session, const aicore::ResolvedEndpoints& endpoints) {
        return rorov_device_remove(session, endpoints, args.id);
      });
}

aicore::AiResult<AccountStatus> status(const NoArgs&) {
  return with_endpoints<AccountStatus>(
      [](RorovSession&, const aicore::ResolvedEndpoints& endpoints) {
        // Settings that cannot be read count as the relay's mode, so enrolment still starts.
        const auto config = aicore::load_ai_settings_for_app();
        const bool rorov_mode = !config || config->mode == aicore::AiMode::rorov;
        return rorov_status(rorov_session(), endpoints, rorov_mode);
      });
}

aicore::AiResult<AccountStatus> refresh(const NoArgs&) {
  return with_endpoints<AccountStatus>(
      [](RorovSession& session, const aicore::ResolvedEndpoints& endpoints) {
        return rorov_refresh(session, endpoints);
      });
}

aicore::AiResult<AccountStatus> sign_out(const NoArgs&) {
  return with_endpoints<AccountStatus>(
      [](RorovSession& session, const aicore::ResolvedEndpoints& endpoints) {
        return rorov_sign_out(session, endpoints);
      });
}

// The picture as a data: address, or null.
aicore::AiResult<std::optional<std::string>> avatar(const NoArgs&) {
  return with_endpoints<std::optional<std::string>>(
      [](RorovSession& session, const aicore::ResolvedEndpoints& endpoints) {
        return rorov_avatar(session, endpoints);
      });
}

// The reports never fail: an endpoint failure is the reason "internal".
ReportResult app_ping(const PingArgs& args) {
  auto endpoints = aicore::rorov_endpoints_for_app();
  return endpoints ? rorov_app_ping(*rorov_session(), *endpoints, args.open)
                   : ReportResult{false, "internal"};
}

ReportResult usage_report(const UsageArgs& args) {
  auto endpoints = aicore::rorov_endpoints_for_app();
  return endpoints ? rorov_usage_report(*rorov_session(), *endpoints, args.counts, args.force)
                   : ReportResult{false, "internal"};
}

}  // namespace

void register_rorov_commands(commands::CommandRegistry& registry) {
  registry.add_long<NoArgs, SignInStart>("rorov_sign_in_start", sign_in_start);
  registry.add_long<LoginArgs, SignInPoll>("rorov_sign_in_poll", sign_in_poll);
  registry.add_long<EmailArgs, AccountStatus>("rorov_dev_sign_in", dev_sign_in);
  registry.add_long<NoArgs, DeviceList>("rorov_devices", devices);
  registry.add_long<DeviceArgs, DeviceList>("rorov_device_remove", device_remove);
  registry.add_long<NoArgs, AccountStatus>("rorov_status", status);
  registry.add_long<NoArgs, AccountStatus>("rorov_refresh", refresh);
  registry.add_long<NoArgs, AccountStatus>("rorov_sign_out", sign_out);
  registry.add_long<NoArgs, std::optional<std::string>>("rorov_avatar", avatar);
  registry.add_long<PingArgs, ReportResult>("rorov_app_ping", app_ping);
  registry.add_long<UsageArgs, ReportResult>("rorov_usage_report", usage_report);
}

}  // namespace zorvik::rorov
