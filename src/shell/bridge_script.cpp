/*
 * Holds two page scripts as raw string templates and builds the short strings by which the shell
 * answers the page. The internals template has marks between @ signs, and each mark is filled in
 * with a JSON string literal before the script is handed out. The opener script calls invoke on
 * the object that the internals script defines, so that object must exist by the time a link is
 * clicked. The remaining functions join text around JSON that is already serialised, and neither
 * parse nor check it.
 */
#include "shell/bridge_script.hpp"

#include <nlohmann/json.hpp>

namespace zorvik::shell {
namespace {

// The hasOwnProperty test makes a second run do nothing, since the property is defined as not
// configurable and defining it again would throw. runCallback drops a one-shot entry before
// calling it, so a callback that triggers its own id again finds nothing. invoke sends binary
// arguments untouched and everything else as JSON, with missing arguments as {}. A failed fetch is
// thrown as a string, while a reply with a status other than 200 throws its parsed JSON value.
constexpr std::string_view kInternals = R"JS((function () {
  "use strict";
  if (Object.prototype.hasOwnProperty.call(window, "__ZORVIK_INTERNALS__")) return;
  const callbacks = new Map();
  let nextCallback = 1;
  const transformCallback = (callback, once) => {
    const id = nextCallback++;
    callbacks.set(id, { callback, once: once === true });
    return id;
  };
  const unregisterCallback = (id) => {
    callbacks.delete(id);
  };
  const runCallback = (id, payload) => {
    const entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    entry.callback(payload);
  };
  const invoke = async (cmd, args, options) => {
    const raw = args instanceof Uint8Array || args instanceof ArrayBuffer;
    const headers = Object.assign({}, options && options.headers ? options.headers : {});
    headers["Content-Type"] = raw ? "application/octet-stream" : "application/json";
    let response;
    try {
      response = await fetch("ipc://localhost/" + encodeURIComponent(cmd), {
        method: "POST",
        headers,
        body: raw ? args : JSON.stringify(args === undefined ? {} : args),
      });
    } catch (error) {
      throw String(error && error.message ? error.message : error);
    }
    const type = response.headers.get("Content-Type") || "";
    if (response.status === 200 && type.startsWith("application/octet-stream")) {
      return await response.arrayBuffer();
    }
    const text = await response.text();
    const value = text === "" ? null : JSON.parse(text);
    if (response.status === 200) return value;
    throw value;
  };
  const mediaBase = @MEDIA@;
  const convertFileSrc = (path, protocol) =>
    (protocol === undefined || protocol === "asset") && mediaBase !== ""
      ? mediaBase + encodeURIComponent(path)
      : (protocol || "asset") + "://localhost/" + encodeURIComponent(path);
  const internals = Object.freeze({
    invoke,
    transformCallback,
    unregisterCallback,
    runCallback,
    convertFileSrc,
    metadata: Object.freeze({
      currentWindow: Object.freeze({ label: @WINDOW@ }),
      currentWebview: Object.freeze({ label: @WEBVIEW@, windowLabel: @WINDOW@ }),
    }),
  });
  Object.defineProperty(window, "__ZORVIK_INTERNALS__", {
    value: internals,
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
)JS";

// A click may land on an element inside the link, so the loop climbs the parents until it meets an
// anchor. The default action is cancelled only once the scheme has passed the list; a link that
// fails any test keeps its normal behaviour. A rejected invoke is swallowed, so it raises no
// unhandled rejection in the page.
constexpr std::string_view kOpener = R"JS((function () {
  "use strict";
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.altKey || event.metaKey) return;
    let node = event.target;
    while (node && !(node instanceof HTMLAnchorElement)) node = node.parentElement;
    if (!node || !node.href) return;
    const newWindow = node.target === "_blank" || event.ctrlKey || event.shiftKey;
    if (!newWindow) return;
    let url;
    try {
      url = new URL(node.href, window.location.href);
    } catch (error) {
      return;
    }
    if (!["http:", "https:", "mailto:", "tel:"].includes(url.protocol)) return;
    event.preventDefault();
    window.__ZORVIK_INTERNALS__.invoke("plugin:opener|open_url", { url: url.href }).catch(() => {});
  });
})();
)JS";

// The result carries its own double quotes and escapes, which is why the marks stand unquoted in
// the template. Invalid UTF-8 is replaced instead of making dump throw.
std::string quoted(std::string_view text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The search resumes behind the inserted text, so a replacement that contains the searched text,
// as in policy_with_media_origin, is not expanded again and the loop ends. An empty search text
// would match everywhere and must not be passed.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::string internals_script(std::string_view window_label, std::string_view webview_label,
                             std::string_view media_base) {
  std::string script(kInternals);
  replace_all(script, "@WINDOW@", quoted(window_label));
  replace_all(script, "@WEBVIEW@", quoted(webview_label));
  replace_all(script, "@MEDIA@", quoted(media_base));
  return script;
}

std::string policy_with_media_origin(std::string_view policy, std::string_view media_origin) {
  std::string out(policy);
  if (media_origin.empty()) {
    return out;
  }
  const std::string asset = "asset://localhost";
  const std::string both = asset + " " + std::string(media_origin);
  replace_all(out, asset, both);
  return out;
}

std::string opener_script() {
  return std::string(kOpener);
}

// The payload goes into the script verbatim as an expression: id 7 with null gives a call ending
// in runCallback(7,null);. An id that the page has already unregistered is ignored there.
std::string callback_script(std::uint64_t id, std::string_view payload_json) {
  std::string script = "window.__ZORVIK_INTERNALS__.runCallback(";
  script += std::to_string(id);
  script += ',';
  script += payload_json;
  script += ");";
  return script;
}

std::string channel_message_json(std::int64_t index, std::string_view message_json) {
  std::string json = R"({"index":)";
  json += std::to_string(index);
  json += R"(,"message":)";
  // An empty message is written as null, because nothing after the colon would make the whole
  // object invalid JSON.
  json += message_json.empty() ? std::string_view("null") : message_json;
  json += '}';
  return json;
}

std::string channel_end_json(std::int64_t last_index) {
  return R"({"end":)" + std::to_string(last_index) + "}";
}

}  // namespace zorvik::shell
