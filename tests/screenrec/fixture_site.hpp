// A small web site on loopback for the browser tests: a form page (text boxes, a drop-down list,
// a content-editable box, a script POST, a form submit, an off-site link, `window.open`, a
// WebSocket constructor, an element that shows up late), a second page, a sign-in page that sets
// a session cookie and a lasting one, a page that shows the cookies it was sent, and a page of
// workers and a frame of another site that all write and open sockets, and a page of sandboxed
// `srcdoc` frames that write, open sockets and send to a STUN port; a page of forms and a link
// aimed at new windows in every way a page can ask for one, and their results page; a page of
// four colour squares. Plain HTTP: the browser reaches it under the public-looking name
// `shop.example` through the test routing (`ScopedFixtureRouting`), which also gives the name a
// documentation address for the guard.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zorvik::screenrec::testing {

struct SiteRequest {
  std::string method;
  std::string path;
  std::string cookie;  // the Cookie header
  std::string body;
  std::string target;  // the path with its query
};

class FixtureSite {
 public:
  static constexpr const char* kHost = "shop.example";
  static constexpr const char* kAddress = "203.0.113.40";
  static constexpr const char* kOtherHost = "widgets.example";

  FixtureSite();
  ~FixtureSite();
  FixtureSite(const FixtureSite&) = delete;
  FixtureSite& operator=(const FixtureSite&) = delete;

  int port() const;
  static std::string url(const std::string& path);  // "http://shop.example<path>"
  std::vector<SiteRequest> requests() const;
  // Waits (a hang guard of 30 s) until a request for `path` (with or without its query) has come.
  bool wait_for(const std::string& path) const;

  // The test host's options that route the site ("--route", "--resolve").
  std::vector<std::string> host_args() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class SocketSite;

// Routes the site's name (and `widgets.example`, a second site it serves) to it and gives the name
// its address, and routes the socket site's name to it when there is one, until it goes out of
// scope.
class ScopedFixtureRouting {
 public:
  explicit ScopedFixtureRouting(const FixtureSite& site, const SocketSite* sockets = nullptr);
  ~ScopedFixtureRouting();
  ScopedFixtureRouting(const ScopedFixtureRouting&) = delete;
  ScopedFixtureRouting& operator=(const ScopedFixtureRouting&) = delete;
};

}  // namespace zorvik::screenrec::testing
