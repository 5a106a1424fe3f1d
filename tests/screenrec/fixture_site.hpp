// A small web site on loopback for the browser tests: a form page (text boxes, a drop-down list,
// a content-editable box, a script POST, a form submit, an off-site link, `window.open`, a
// WebSocket constructor, an element that shows up late), a second page, a sign-in page that sets
// a session cookie and a lasting one, and a page that shows the cookies it was sent. Plain HTTP:
// the browser reaches it under the public-looking name `shop.example` through the test routing
// (`ScopedFixtureRouting`), which also gives the name a documentation address for the guard.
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
};

class FixtureSite {
 public:
  static constexpr const char* kHost = "shop.example";
  static constexpr const char* kAddress = "203.0.113.40";

  FixtureSite();
  ~FixtureSite();
  FixtureSite(const FixtureSite&) = delete;
  FixtureSite& operator=(const FixtureSite&) = delete;

  int port() const;
  static std::string url(const std::string& path);  // "http://shop.example<path>"
  std::vector<SiteRequest> requests() const;
  // Waits (a hang guard of 30 s) until a request for `path` has come.
  bool wait_for(const std::string& path) const;

  // The test host's options that route the site ("--route", "--resolve").
  std::vector<std::string> host_args() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Routes the site's name to it and gives the name its address, until it goes out of scope.
class ScopedFixtureRouting {
 public:
  explicit ScopedFixtureRouting(const FixtureSite& site);
  ~ScopedFixtureRouting();
  ScopedFixtureRouting(const ScopedFixtureRouting&) = delete;
  ScopedFixtureRouting& operator=(const ScopedFixtureRouting&) = delete;
};

}  // namespace zorvik::screenrec::testing
