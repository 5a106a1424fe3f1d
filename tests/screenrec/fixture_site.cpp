#include "screenrec/fixture_site.hpp"

#include "core/http_test_routing.hpp"
#include "screenrec/socket_site.hpp"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace zorvik::screenrec::testing {
namespace {

constexpr const char* kFormPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Shop form</title></head><body>
<h1>Shop</h1>
<form id="f" action="/submit" method="post">
  <label>Name <input id="name" name="name"></label>
  <label>Note <textarea id="note" name="note"></textarea></label>
  <label>Size <select id="size" name="size">
    <option value="s">Small</option><option value="m">Medium</option><option value="l">Large</option>
  </select></label>
  <div id="editor" contenteditable="true" aria-label="Editor">old text</div>
  <button type="submit">Send</button>
</form>
<button id="save" type="button">Save</button>
<button id="sock" type="button">Open socket</button>
<button id="pop" type="button">Pop up</button>
<a id="partner" href="https://partner.example/">Partner</a>
<a id="next" href="/next" target="_blank">Next page</a>
<p id="status">ready</p>
<p>Typed <span id="count">0</span></p>
<script>
var count = 0;
function say(text) { document.getElementById('status').textContent = text; }
document.getElementById('name').addEventListener('input', function () {
  count++;
  document.getElementById('count').textContent = String(count);
});
document.getElementById('save').onclick = function () {
  fetch('/api/save', { method: 'POST', headers: { 'Content-Type': 'application/json' },
                       body: JSON.stringify({ id: 5, name: document.getElementById('name').value }) })
    .then(function (r) { return r.json(); })
    .then(function (j) { say('saved ' + j.data.id + ' ' + j.data.name); })
    .catch(function () { say('save failed'); });
};
document.getElementById('sock').onclick = function () {
  try { new WebSocket('wss://shop.example/live'); say('socket opened'); }
  catch (e) { say(e.name + ': ' + e.message); }
};
document.getElementById('pop').onclick = function () { window.open('/next'); };
setTimeout(function () {
  var b = document.createElement('button');
  b.textContent = 'Late offer';
  document.body.appendChild(b);
}, 800);
</script>
</body></html>)HTML";

// Forms aimed at new windows, each a way a page asks for one: a POST form and a GET form with
// `target=_blank`, a submit button's own `formtarget`, a form sent by script, the document's
// `<base target>` under a form and a link without targets of their own, and a window opened
// empty and sent somewhere afterwards (the one the same-tab script cannot keep in the tab); and a
// form aimed at a frame of the page, which loads there.
constexpr const char* kFormsPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Orders</title><base target="_blank"></head><body>
<h1>Orders</h1>
<form action="/submit" method="post" target="_blank">
  <input name="item" value="mango"><button type="submit">Send order</button>
</form>
<form action="/search" target="_blank">
  <input name="q" value="mango"><button type="submit">Search</button>
</form>
<form action="/search" target="_self">
  <input name="q" value="formtarget"><button type="submit" formtarget="_blank">Ask</button>
</form>
<form id="scripted" action="/search" target="_blank"><input name="q" value="scripted"></form>
<button id="quick" type="button">Quick search</button>
<form action="/search"><input name="q" value="base"><button type="submit">Base search</button></form>
<a href="/next">Base link</a>
<form action="/search" target="results"><input name="q" value="framed"><button type="submit">Frame search</button></form>
<iframe name="results"></iframe>
<button id="blank" type="button">Empty window</button>
<script>
document.getElementById('quick').onclick = function () {
  document.getElementById('scripted').submit();
};
document.getElementById('blank').onclick = function () {
  var w = window.open();
  if (w) w.location.href = '/next';
};
</script>
</body></html>)HTML";

constexpr const char* kNextPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Next</title></head>
<body><h1>Next</h1><p>The second page</p></body></html>)HTML";

// Four flat squares side by side over the top half of a 1280×720 view: red, green, blue and a
// brand blue, for reading back what colour a recording holds.
constexpr const char* kColoursPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Colours</title>
<style>html,body{margin:0;background:#fff}div{position:absolute;top:0;width:320px;height:360px}</style>
</head><body>
<div style="left:0;background:#ff0000"></div><div style="left:320px;background:#00ff00"></div>
<div style="left:640px;background:#0000ff"></div><div style="left:960px;background:#0f6fc6"></div>
</body></html>)HTML";

// Every kind of browser target the page session guards, each writing to the site and opening a
// socket to `live.shop.example`, then answering the page: the page itself (with PUT, PATCH,
// DELETE and a beacon as well), a frame of another site (its own target), a dedicated worker, a
// worker from a Blob address, a shared worker and, where the page is a secure context, a service
// worker (from its top level, before any event); a paint worklet only has to load.
// `window.__reports` settles with every answer.
constexpr const char* kWorkersPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Workers</title></head><body>
<h1>Workers</h1><ul id="log"></ul>
<iframe src="http://widgets.example/frame"></iframe>
<script src="/probe.js"></script>
<script>
var expected = ['page', 'frame', 'dedicated', 'blob', 'shared', 'rtc'];
if (navigator.serviceWorker) expected.push('service');
if (window.CSS && CSS.paintWorklet) expected.push('worklet');
var seen = {}, settle;
window.__reports = new Promise(function (resolve) { settle = resolve; });
function report(text) {
  var who = String(text).split(' ')[0];
  if (seen[who]) return;
  seen[who] = String(text);
  var li = document.createElement('li');
  li.textContent = text;
  document.getElementById('log').appendChild(li);
  if (expected.every(function (w) { return seen[w]; })) settle(seen);
}
window.addEventListener('message', function (e) { report(e.data); });
report('rtc ' + typeof RTCPeerConnection + ' ' + typeof webkitRTCPeerConnection);
Promise.all(['PUT', 'PATCH', 'DELETE'].map(function (m) {
  return fetch('/api/write/page-' + m.toLowerCase(), { method: m, body: '{}' });
})).then(function () {
  navigator.sendBeacon('/api/write/page-beacon', 'beacon');
  zvProbe('page', report);
}, function () { report('page others failed'); });
new Worker('/worker.js').onmessage = function (e) { report(e.data); };
var source = "importScripts('http://shop.example/probe.js');" +
             "zvProbe('blob', function (t) { postMessage(t); });";
new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' }))).onmessage =
    function (e) { report(e.data); };
var shared = new SharedWorker('/shared.js');
shared.port.onmessage = function (e) { report(e.data); };
shared.port.start();
if (window.CSS && CSS.paintWorklet) {
  CSS.paintWorklet.addModule('/paint.js').then(function () { report('worklet loaded'); },
                                               function (e) { report('worklet ' + e); });
}
if (navigator.serviceWorker) {
  navigator.serviceWorker.addEventListener('message', function (e) { report(e.data); });
  navigator.serviceWorker.register('/sw.js').catch(function (e) { report('service ' + e); });
}
</script>
</body></html>)HTML";

// Tells `done` "<who> post=<the answer's data.id or failed> socket=<open, error or the name of
// what the constructor threw> stream=<the same for a WebSocketStream, or none without one>".
constexpr const char* kProbeScript = R"JS(function zvProbe(who, done) {
  var post = '', socket = '', stream = '';
  function finish() {
    if (post && socket && stream) {
      done(who + ' post=' + post + ' socket=' + socket + ' stream=' + stream);
    }
  }
  fetch('http://shop.example/api/write/' + who, { method: 'POST', body: JSON.stringify({ from: who }) })
    .then(function (r) { return r.json(); })
    .then(function (j) { post = String(j.data.id); finish(); },
          function () { post = 'failed'; finish(); });
  try {
    var s = new WebSocket('ws://live.shop.example/' + who);
    s.onopen = function () { s.send('rehearsal-write'); socket = 'open'; finish(); };
    s.onerror = function () { if (!socket) { socket = 'error'; finish(); } };
  } catch (e) { socket = e.name; finish(); }
  if (typeof WebSocketStream === 'undefined') {
    stream = 'none';
  } else {
    try {
      new WebSocketStream('ws://live.shop.example/' + who + '-stream').opened.then(
          function () { stream = 'open'; finish(); },
          function () { stream = 'error'; finish(); });
    } catch (e) { stream = e.name; }
  }
  finish();
})JS";

// Sandboxed frames whose document comes from `srcdoc` (an opaque origin, a process of its own):
// one in the markup, one made by script. Each runs the probe, starts gathering ICE candidates
// against a STUN server at the loopback port the address gives (`?udp=`, put in by the server),
// and tells the page "<probe's answer> rtc=<the type of RTCPeerConnection> transport=<the type of
// WebTransport>". `window.__reports` settles with both answers.
constexpr const char* kSrcdocFrame = R"HTML(<script src="http://shop.example/probe.js"></script>
<script>
var rtc = typeof RTCPeerConnection, transport = typeof WebTransport;
if (rtc === 'function') {
  var pc = new RTCPeerConnection({ iceServers: [{ urls: 'stun:127.0.0.1:@UDP@' }] });
  pc.createDataChannel('zv');
  pc.createOffer().then(function (offer) { return pc.setLocalDescription(offer); });
}
zvProbe('@WHO@', function (t) {
  parent.postMessage(t + ' rtc=' + rtc + ' transport=' + transport, '*');
});
</script>)HTML";

constexpr const char* kSrcdocPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Frames</title></head><body>
<h1>Frames</h1>
<iframe sandbox="allow-scripts" srcdoc="@MARKUP@"></iframe>
<script>
var seen = {}, settle;
window.__reports = new Promise(function (resolve) { settle = resolve; });
window.addEventListener('message', function (e) {
  var text = String(e.data);
  seen[text.split(' ')[0]] = text;
  if (seen['srcdoc-markup'] && seen['srcdoc-script']) settle(seen);
});
var made = document.createElement('iframe');
made.sandbox = 'allow-scripts';
made.srcdoc = @SCRIPTED@;
document.body.appendChild(made);
</script>
</body></html>)HTML";

std::string replaced(std::string text, std::string_view mark, std::string_view with) {
  for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + with.size())) {
    text.replace(at, mark.size(), with);
  }
  return text;
}

// The page of srcdoc frames for a STUN port: the markup frame's document as an attribute value,
// the scripted one's as a script string.
std::string srcdoc_page(const std::string& udp_port) {
  std::string port;
  for (const char c : udp_port) {
    if (c >= '0' && c <= '9') {
      port += c;
    }
  }
  const auto frame = [&](std::string_view who) {
    return replaced(replaced(kSrcdocFrame, "@UDP@", port.empty() ? "9" : port), "@WHO@", who);
  };
  std::string attribute = replaced(replaced(frame("srcdoc-markup"), "&", "&amp;"), "\"", "&quot;");
  std::string literal = nlohmann::json(frame("srcdoc-script")).dump();
  literal = replaced(literal, "</", "<\\/");
  return replaced(replaced(kSrcdocPage, "@MARKUP@", attribute), "@SCRIPTED@", literal);
}

constexpr const char* kFramePage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Widget</title></head><body><p>Widget</p>
<script src="http://shop.example/probe.js"></script>
<script>zvProbe('frame', function (t) { parent.postMessage(t, '*'); });</script>
</body></html>)HTML";

constexpr const char* kDedicatedWorker =
    "importScripts('/probe.js'); zvProbe('dedicated', function (t) { postMessage(t); });";

constexpr const char* kSharedWorker = R"JS(importScripts('/probe.js');
onconnect = function (e) {
  var port = e.ports[0];
  zvProbe('shared', function (t) { port.postMessage(t); });
};)JS";

constexpr const char* kServiceWorker = R"JS(importScripts('/probe.js');
var answer = '', active = false;
function deliver() {
  if (!answer || !active) return Promise.resolve();
  return clients.matchAll({ includeUncontrolled: true }).then(function (all) {
    all.forEach(function (c) { c.postMessage(answer); });
  });
}
zvProbe('service', function (t) { answer = t; deliver(); });
self.addEventListener('install', function () { self.skipWaiting(); });
self.addEventListener('activate', function (e) {
  e.waitUntil(clients.claim().then(function () { active = true; return deliver(); }));
});)JS";

constexpr const char* kPaintWorklet = "registerPaint('zv', class { paint() {} });";

constexpr const char* kLoginPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Sign in</title></head>
<body><h1>Signed in</h1><script>fetch('/login-done');</script></body></html>)HTML";

}  // namespace

struct FixtureSite::Impl {
  httplib::Server server;
  int port = 0;
  std::thread thread;
  std::atomic<bool> listen_returned{false};
  mutable std::mutex mutex;
  mutable std::condition_variable arrived;
  std::vector<SiteRequest> requests;  // guarded by mutex

  void record(const httplib::Request& request) {
    std::lock_guard lock(mutex);
    requests.push_back({request.method, request.path, request.get_header_value("Cookie"),
                        request.body, request.target});
    arrived.notify_all();
  }
};

FixtureSite::FixtureSite() : impl_(std::make_unique<Impl>()) {
  auto& server = impl_->server;
  Impl* impl = impl_.get();
  const auto page = [impl](const char* html) {
    return [impl, html](const httplib::Request& request, httplib::Response& response) {
      impl->record(request);
      response.set_content(html, "text/html; charset=utf-8");
    };
  };
  server.Get("/", page(kFormPage));
  server.Get("/next", page(kNextPage));
  server.Get("/colours", page(kColoursPage));
  server.Get("/forms", page(kFormsPage));
  server.Get("/search", [impl](const httplib::Request& request, httplib::Response& response) {
    impl->record(request);
    response.set_content("<!doctype html><html><body><h1>Results</h1><p>Found " +
                             request.get_param_value("q") + "</p></body></html>",
                         "text/html; charset=utf-8");
  });
  server.Get("/login", [impl](const httplib::Request& request, httplib::Response& response) {
    impl->record(request);
    response.set_header("Set-Cookie", "sid=abc123; Path=/; HttpOnly");
    response.headers.emplace("Set-Cookie", "keep=1; Max-Age=3600; Path=/");
    response.set_content(kLoginPage, "text/html; charset=utf-8");
  });
  server.Get("/whoami", [impl](const httplib::Request& request, httplib::Response& response) {
    impl->record(request);
    response.set_content("<!doctype html><html><body><h1>Who</h1><p>" +
                             request.get_header_value("Cookie") + "</p></body></html>",
                         "text/html; charset=utf-8");
  });
  const auto record_only = [impl](const httplib::Request& request, httplib::Response& response) {
    impl->record(request);
    response.set_content(R"({"data":{"id":"server"}})", "application/json");
  };
  server.Get("/login-done", record_only);
  server.Get("/favicon.ico", record_only);
  const auto script = [impl](const char* source) {
    return [impl, source](const httplib::Request& request, httplib::Response& response) {
      impl->record(request);
      response.set_content(source, "text/javascript");
    };
  };
  server.Get("/workers", page(kWorkersPage));
  server.Get("/frame", page(kFramePage));
  server.Get("/srcdoc", [impl](const httplib::Request& request, httplib::Response& response) {
    impl->record(request);
    response.set_content(srcdoc_page(request.get_param_value("udp")), "text/html; charset=utf-8");
  });
  server.Get("/probe.js", script(kProbeScript));
  server.Get("/worker.js", script(kDedicatedWorker));
  server.Get("/shared.js", script(kSharedWorker));
  server.Get("/sw.js", script(kServiceWorker));
  server.Get("/paint.js", script(kPaintWorklet));
  // Writes of any method, from any origin (the frame is of another site).
  const auto write = [impl](const httplib::Request& request, httplib::Response& response) {
    impl->record(request);
    response.set_header("Access-Control-Allow-Origin", "*");
    response.set_content(R"({"data":{"id":"server"}})", "application/json");
  };
  server.Post(R"(/api/write/.*)", write);
  server.Put(R"(/api/write/.*)", write);
  server.Patch(R"(/api/write/.*)", write);
  server.Delete(R"(/api/write/.*)", write);
  server.Post("/api/save", record_only);
  server.Post("/submit", record_only);
  impl_->port = server.bind_to_any_port("127.0.0.1");
  if (impl_->port <= 0) {
    throw std::runtime_error("the fixture site could not bind");
  }
  impl_->thread = std::thread([impl] {
    impl->server.listen_after_bind();
    impl->listen_returned = true;
  });
  // stop() before the accept loop runs would be lost and the join would wait for ever.
  while (!server.is_running() && !impl_->listen_returned) {
    std::this_thread::yield();
  }
}

FixtureSite::~FixtureSite() {
  impl_->server.stop();
  impl_->thread.join();
}

int FixtureSite::port() const {
  return impl_->port;
}

std::string FixtureSite::url(const std::string& path) {
  return std::string("http://") + kHost + path;
}

std::vector<SiteRequest> FixtureSite::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

bool FixtureSite::wait_for(const std::string& path) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->arrived.wait_for(lock, std::chrono::seconds(30), [&] {
    return std::ranges::any_of(impl_->requests, [&](const SiteRequest& request) {
      return request.path == path || request.target == path;
    });
  });
}

std::vector<std::string> FixtureSite::host_args() const {
  return {"--route", std::string(kHost) + ":80=127.0.0.1:" + std::to_string(port()), "--resolve",
          std::string(kHost) + "=" + kAddress};
}

ScopedFixtureRouting::ScopedFixtureRouting(const FixtureSite& site, const SocketSite* sockets) {
  const std::string to_site = ":80:127.0.0.1:" + std::to_string(site.port());
  std::vector<std::string> routes = {FixtureSite::kHost + to_site,
                                     FixtureSite::kOtherHost + to_site};
  if (sockets) {
    routes.push_back(std::string(SocketSite::kHost) +
                     ":80:127.0.0.1:" + std::to_string(sockets->port()));
  }
  core::http::testing::set_test_routing(std::move(routes), "");
  core::http::testing::set_test_host_addresses({{FixtureSite::kHost, {FixtureSite::kAddress}}});
}

ScopedFixtureRouting::~ScopedFixtureRouting() {
  core::http::testing::clear_test_routing();
  core::http::testing::clear_test_host_addresses();
}

}  // namespace zorvik::screenrec::testing
