// Commands from the page: POST ipc://localhost/<percent-encoded command> with the JSON arguments
// (or a raw body) in the body. Only the main web view, while it shows the embedded page, may
// call; the answer is the command's JSON value with status 200 (resolved) or 400 (rejected), or a
// result of raw bytes with status 200 as application/octet-stream.
#include "shell/main_thread.hpp"
#include "shell/percent_decode.hpp"
#include "shell/plugin_permissions.hpp"
#include "shell/scheme_response.hpp"
#include "shell/shell_core.hpp"

#include "core/ascii_text.hpp"
#include "core/json.hpp"
#include "core/number_text.hpp"
#include "core/raw_body.hpp"
#include "webassets/csp.hpp"

#include <atomic>
#include <cstdint>
#include <optional>

namespace zorvik::shell {
namespace {

constexpr int kResolved = 200;
constexpr int kRejected = 400;
constexpr int kForbidden = 403;

ResponseHeaders cors_headers() {
  return {{"Access-Control-Allow-Origin", std::string(webassets::k_page_origin)},
          {"Access-Control-Allow-Headers", "*"},
          {"Access-Control-Allow-Methods", "POST"}};
}

// The request's body, or nothing once it passes `limit`: the rest is never read, so a caller
// cannot make us hold a body of any size. A declared length past the limit is refused before
// anything is read.
std::optional<std::string> read_body(WebKitURISchemeRequest* request, std::size_t limit) {
  std::string body;
  if (const auto declared = core::parse_whole_integer<std::uint64_t>(
          core::trim_ascii_space(request_header(request, "Content-Length")));
      declared && *declared > limit) {
    return std::nullopt;
  }
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) {
    return body;
  }
  char buffer[64 * 1024];
  bool within = true;
  for (;;) {
    const gssize read = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
    if (read <= 0) {
      break;
    }
    if (body.size() + static_cast<std::size_t>(read) > limit) {
      within = false;
      break;
    }
    body.append(buffer, static_cast<std::size_t>(read));
  }
  g_object_unref(stream);
  if (!within) {
    return std::nullopt;
  }
  return body;
}

std::vector<std::pair<std::string, std::string>> all_headers(WebKitURISchemeRequest* request) {
  std::vector<std::pair<std::string, std::string>> out;
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  if (headers == nullptr) {
    return out;
  }
  SoupMessageHeadersIter iter;
  soup_message_headers_iter_init(&iter, headers);
  const char* name = nullptr;
  const char* value = nullptr;
  while (soup_message_headers_iter_next(&iter, &name, &value)) {
    out.emplace_back(name, value);
  }
  return out;
}

// Answers the request once, on the main thread, after the scripts sent before the answer: a
// JSON value (resolved or rejected), or a result's raw bytes.
using RawAnswer = std::function<void(int status, std::string_view content_type, std::string body)>;

RawAnswer make_answer(ShellCore& core, WebKitURISchemeRequest* request) {
  g_object_ref(request);
  struct Pending {
    WebKitURISchemeRequest* request;
    std::atomic<bool> answered{false};
  };
  auto pending = std::make_shared<Pending>(request);
  std::weak_ptr<ShellCore> weak = core.weak_from_this();
  return [pending, weak](int status, std::string_view content_type, std::string body) {
    if (pending->answered.exchange(true)) {
      return;
    }
    post_to_main([pending, weak, status, type = std::string(content_type),
                  body = std::move(body)]() mutable {
      auto finish = [pending, status, type = std::move(type), body = std::move(body)]() mutable {
        finish_request(pending->request, status, type, std::move(body), cors_headers());
        g_object_unref(pending->request);
      };
      if (auto shared = weak.lock()) {
        shared->after_sent_scripts(std::move(finish));
      } else {
        finish();
      }
    });
  };
}

PluginReply make_reply(const RawAnswer& answer) {
  return [answer](bool resolved, std::string json) {
    answer(resolved ? kResolved : kRejected, "application/json", std::move(json));
  };
}

}  // namespace

void handle_ipc_request(ShellCore& core, WebKitURISchemeRequest* request) {
  const std::string method = webkit_uri_scheme_request_get_http_method(request) != nullptr
                                 ? webkit_uri_scheme_request_get_http_method(request)
                                 : "";
  // The one window that may call commands, and only while it shows our own page.
  const bool trusted = webkit_uri_scheme_request_get_web_view(request) == core.main_view &&
                       core.page_at_embedded_origin() &&
                       request_header(request, "Origin") == webassets::k_page_origin;
  if (!trusted) {
    finish_request(request, kForbidden, "application/json", json_text("forbidden"));
    return;
  }
  if (method == "OPTIONS") {
    finish_request(request, 204, "text/plain", "", cors_headers());
    return;
  }
  const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  const std::string prefix = std::string(webassets::k_ipc_origin) + "/";
  std::optional<std::string> name;
  if (method == "POST" && uri.starts_with(prefix)) {
    std::string_view encoded = uri.substr(prefix.size());
    encoded = encoded.substr(0, encoded.find_first_of("?#"));
    name = percent_decode(encoded);
  }
  if (!name || name->empty()) {
    finish_request(request, kRejected, "application/json", json_text("invalid command request"),
                   cors_headers());
    return;
  }

  const RawAnswer answer = make_answer(core, request);
  PluginReply reply = make_reply(answer);
  const bool raw = request_header(request, "Content-Type").starts_with("application/octet-stream");
  // Every body is bounded here by its kind's ceiling; the command's own, smaller limit is the
  // dispatch's, on the length, before the arguments are parsed.
  auto read = read_body(request, raw ? core::kMaxRawBodyBytes : core::kMaxCommandBodyBytes);
  if (!read) {
    reply(false, json_text(raw ? core::kRawBodyTooLarge : core::kCommandBodyTooLarge));
    return;
  }
  std::string body = std::move(*read);
  std::weak_ptr<ShellCore> weak = core.weak_from_this();
  ChannelOpener open_channel = [weak](std::uint64_t id) -> std::shared_ptr<core::Channel> {
    // Channels are opened while the command runs, on any thread; a closed shell drops them.
    auto shared = weak.lock();
    return shared ? shared->open_channel(id) : nullptr;
  };

  if (const auto plugin = parse_plugin_command(*name)) {
    nlohmann::json args = nlohmann::json::object();
    if (!raw && !body.empty()) {
      auto parsed = core::parse_call_arguments(body);
      if (!parsed) {
        reply(false, json_text(parsed.error()));
        return;
      }
      args = std::move(*parsed);
    }
    dispatch_plugin_command(core, plugin->plugin, plugin->command, args, std::move(reply),
                            std::move(open_channel));
    return;
  }
  if (!core.handler) {
    reply(false, json_text(command_not_found_text(*name)));
    return;
  }
  IpcCall call;
  call.name = std::move(*name);
  call.body = std::move(body);
  call.raw_body = raw;
  call.headers = all_headers(request);
  call.reply = std::move(reply);
  call.reply_bytes = [answer](std::string bytes) {
    answer(kResolved, "application/octet-stream", std::move(bytes));
  };
  call.events = core.event_sink();
  call.open_channel = std::move(open_channel);
  core.handler(std::move(call));
}

}  // namespace zorvik::shell
