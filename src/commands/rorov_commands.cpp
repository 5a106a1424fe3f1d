#include "commands/rorov_commands.hpp"

#include "ai/ai_settings.hpp"
#include "ai/ai_settings_file.hpp"
#include "ai/rorov_endpoints.hpp"
#include "rorov/account.hpp"
#include "rorov/devices.hpp"
#include "rorov/reports.hpp"
#include "rorov/session.hpp"
#include "rorov/sign_in.hpp"

#include <string>
#include <tuple>

namespace zorvik::rorov {
namespace {

namespace arg = commands::arg;
using commands::NoArgs;
using commands::Reply;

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
    return std::tuple(arg::object("counts", &UsageArgs::counts, decode_usage_counts),
                      arg::boolean("force", &UsageArgs::force));
  }
};

// Every command resolves the endpoints first and replies their failure unchanged.
template <typename Body>
Reply with_endpoints(Body&& body) {
  auto endpoints = ai::rorov_endpoints_for_app();
  if (!endpoints) {
    return Reply::ai_error(endpoints.error().code, std::move(endpoints.error().message));
  }
  return body(*rorov_session(), *endpoints);
}

Reply json_reply(ai::AiResult<std::string> result) {
  if (!result) {
    return Reply::ai_error(result.error().code, std::move(result.error().message));
  }
  return Reply::ok_json_text(std::move(*result));
}

Reply sign_in_start(const NoArgs&) {
  return with_endpoints([](RorovSession& session, const ai::ResolvedEndpoints& endpoints) {
    return json_reply(rorov_sign_in_start(session, endpoints, open_url_with_desktop));
  });
}

Reply sign_in_poll(const LoginArgs& args) {
  return with_endpoints([&](RorovSession& session, const ai::ResolvedEndpoints& endpoints) {
    return json_reply(rorov_sign_in_poll(session, endpoints, args.login));
  });
}

Reply dev_sign_in(const EmailArgs& args) {
  return with_endpoints([&](RorovSession& session, const ai::ResolvedEndpoints& endpoints) {
    return json_reply(rorov_dev_sign_in(session, endpoints, args.email));
  });
}

Reply devices(const NoArgs&) {
  return with_endpoints([](RorovSession& session, const ai::ResolvedEndpoints& endpoints) {
    return json_reply(rorov_devices(session, endpoints));
  });
}

Reply device_remove(const DeviceArgs& args) {
  return with_endpoints([&](RorovSession& session, const ai::ResolvedEndpoints& endpoints) {
    return json_reply(rorov_device_remove(session, endpoints, args.id));
  });
}

Reply status(const NoArgs&) {
  return with_endpoints([](RorovSession&, const ai::ResolvedEndpoints& endpoints) {
    // Settings that cannot be read count as the relay's mode, so enrolment still starts.
    const auto config = ai::load_ai_settings_for_app();
    const bool rorov_mode = !config || config->mode == ai::AiMode::rorov;
    return Reply::ok_json_text(rorov_status(rorov_session(), endpoints, rorov_mode));
  });
}

Reply refresh(const NoArgs&) {
  return with_endpoints([](RorovSession& session, const ai::ResolvedEndpoints& endpoints) {
    return Reply::ok_json_text(rorov_refresh(session, endpoints));
  });
}

Reply sign_out(const NoArgs&) {
  return with_endpoints([](RorovSession& session, const ai::ResolvedEndpoints& endpoints) {
    return Reply::ok_json_text(rorov_sign_out(session, endpoints));
  });
}

Reply avatar(const NoArgs&) {
  return with_endpoints([](RorovSession& session, const ai::ResolvedEndpoints& endpoints) {
    auto picture = rorov_avatar(session, endpoints);
    return picture ? Reply::ok(std::move(*picture)) : Reply::null();
  });
}

// The reports never fail: an endpoint failure is the reason "internal".
Reply app_ping(const PingArgs& args) {
  auto endpoints = ai::rorov_endpoints_for_app();
  const ReportResult result = endpoints ? rorov_app_ping(*rorov_session(), *endpoints, args.open)
                                        : ReportResult{false, "internal"};
  return Reply::ok_json_text(report_result_json(result));
}

Reply usage_report(const UsageArgs& args) {
  auto endpoints = ai::rorov_endpoints_for_app();
  const ReportResult result =
      endpoints ? rorov_usage_report(*rorov_session(), *endpoints, args.counts, args.force)
                : ReportResult{false, "internal"};
  return Reply::ok_json_text(report_result_json(result));
}

}  // namespace

void register_rorov_commands(commands::CommandRegistry& registry) {
  registry.add_long<NoArgs>("rorov_sign_in_start", sign_in_start);
  registry.add_long<LoginArgs>("rorov_sign_in_poll", sign_in_poll);
  registry.add_long<EmailArgs>("rorov_dev_sign_in", dev_sign_in);
  registry.add_long<NoArgs>("rorov_devices", devices);
  registry.add_long<DeviceArgs>("rorov_device_remove", device_remove);
  registry.add_long<NoArgs>("rorov_status", status);
  registry.add_long<NoArgs>("rorov_refresh", refresh);
  registry.add_long<NoArgs>("rorov_sign_out", sign_out);
  registry.add_long<NoArgs>("rorov_avatar", avatar);
  registry.add_long<PingArgs>("rorov_app_ping", app_ping);
  registry.add_long<UsageArgs>("rorov_usage_report", usage_report);
}

}  // namespace zorvik::rorov
