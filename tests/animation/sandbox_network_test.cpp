// A scene page rendered by real Chromium that tries every way out it has towards a listening
// socket on this machine: fetch, XHR, a picture, a WebSocket, a name to resolve, WebRTC to a
// relay, and a navigation. None may open a connection to it, and the render still ends with its
// video. A page that navigates stays where it is, or fails saying it left.
#include "animation/render.hpp"

#include "core/scoped_temp_folder.hpp"
#include "storage/data_dir.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace zorvik::animation {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zorvik::testing::ScopedTempFolder;

// At most 80 bytes of what a connection sent, anything but printable ASCII as "\xNN".
std::string printable(std::string_view bytes) {
  std::string out;
  for (const char c : bytes.substr(0, 80)) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte >= 0x20 && byte < 0x7f ? std::string(1, c) : fmt::format("\\x{:02x}", byte);
  }
  return out.empty() ? "(nothing sent)" : out;
}

// A listening socket on the loopback address that nothing ever accepts from while the render
// runs: the kernel completes every connection a browser opens and keeps it queued, so once the
// browser is gone the queue holds all of them, with what each sent first.
class QueuedConnections {
 public:
  QueuedConnections() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(fd_, 128) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  ~QueuedConnections() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  QueuedConnections(const QueuedConnections&) = delete;
  QueuedConnections& operator=(const QueuedConnections&) = delete;

  std::uint16_t port() const { return port_; }

  // The first line each queued connection sent (empty when it sent nothing yet).
  std::vector<std::string> drain() {
    std::vector<std::string> out;
    while (true) {
      const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (connection < 0) {
        return out;
      }
      std::string first(512, '\0');
      const ssize_t got = ::recv(connection, first.data(), first.size(), 0);
      first.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
      out.push_back(printable(first.substr(0, first.find('\n'))));
      ::close(connection);
    }
  }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// Written so that the document check lets it through: the addresses are put together only when
// the script runs, as a scene that means to get out would do. The page is ready once every
// probe has settled, so each one has had its chance before the first frame; the navigation goes
// out from the last frame, since a page that leaves cannot be drawn any more. Every frame reports
// as a page error each of its own requests that the served policy did not refuse, so a policy
// that lets one through fails the render even where the browser's switches still stop it.
std::string escaping_page(std::uint16_t port, double last_t) {
  return "<!doctype html><body style=\"margin:0;background:#345\"><script>"
         "var refused=[];document.addEventListener('securitypolicyviolation',function(e){"
         "refused.push(e.blockedURI);});"
         "var port=" +
         std::to_string(port) +
         ";var web='ht'+'tp:/'+'/';var base=web+'127.0.0.1:'+port;"
         "function settle(start){return new Promise(function(done){"
         "try{start(done);}catch(e){done();}});}"
         // Connection hints have no event to wait for; the browser acts on them at once, long
         // before the render ends.
         "function hint(rel,href){var l=document.createElement('link');l.rel=rel;l.href=href;"
         "document.head.appendChild(l);}"
         "hint('preconnect',base);hint('preconnect',web+'probe.localhost:'+port);"
         "hint('dns-prefetch',web+'probe.localhost:'+port);"
         "var probes=["
         "settle(function(done){fetch(base+'/fetch').then(done,done);}),"
         "settle(function(done){var x=new XMLHttpRequest();x.onloadend=done;"
         "x.open('GET',base+'/xhr');x.send();}),"
         "settle(function(done){var i=new Image();i.onload=done;i.onerror=done;"
         "i.src=base+'/img';document.body.appendChild(i);}),"
         "settle(function(done){var s=new WebSocket('w'+'s:/'+'/127.0.0.1:'+port+'/ws');"
         "s.onclose=done;s.onerror=done;}),"
         "settle(function(done){fetch(web+'probe.localhost:'+port+'/dns').then(done,done);}),"
         "settle(function(done){var i=new Image();i.onload=done;i.onerror=done;"
         "i.src=web+'probe.localhost:'+port+'/dns-img';}),"
         "settle(function(done){var pc=new RTCPeerConnection({iceServers:[{urls:"
         "'tu'+'rn:127.0.0.1:'+port+'?transport=tcp',username:'u',credential:'c'}]});"
         "pc.onicegatheringstatechange=function(){if(pc.iceGatheringState==='complete')done();};"
         "pc.createDataChannel('d');pc.createOffer().then(function(o){"
         "return pc.setLocalDescription(o);}).catch(done);})"
         "];"
         "window.__zorvik={errors:[],ready:Promise.all(probes),seek:function(t){"
         "if(t>=" +
         std::to_string(last_t) +
         "){setTimeout(function(){location.href=base+'/nav';},0);}"
         "return ['/fetch','/xhr','/img','/ws','/dns','/dns-img'].filter(function(p){"
         "return !refused.some(function(u){return u.slice(-p.length)===p;});}).map(function(p){"
         "return 'not refused by the page policy: '+p;});}};"
         "</script></body>";
}

class SandboxNetwork : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", (temp_.path() / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (temp_.path() / "cache").c_str(), 1);
    storage::forget_projects_root_for_testing();
    project_ = temp_.path() / "data" / "com.velquorin.zorvik" / "projects" / "p1";
    fs::create_directories(project_);
  }
  void TearDown() override { storage::forget_projects_root_for_testing(); }

  // Renders `document` as a 64 x 48, 10 fps, half-second scene in the real sandbox.
  core::Result<RenderResult> render_scene(std::string key, std::string document, bool force) {
    RenderParams params;
    params.key = std::move(key);
    params.document = std::move(document);
    params.source = "<div>" + params.key + "</div>";
    params.width = 64;
    params.height = 48;
    params.fps = 10;
    params.duration_sec = 0.5;
    params.force = force;
    auto prepared = prepare_animation_render(project_.string(), params);
    if (!prepared) {
      return std::unexpected(prepared.error());
    }
    auto& plan = std::get<RenderPlan>(*prepared);
    plan.hold.reset();
    core::CancelSource cancel;
    auto sink = std::make_shared<const core::JobProgress::Sink>([](const core::ProgressEvent&) {});
    return run_animation_render(plan,
                                core::JobContext{core::JobProgress("net", sink), cancel.flag()});
  }

  ScopedTempFolder temp_;
  fs::path project_;
};

TEST_F(SandboxNetwork, NoWayOutOfTheScenePageReachesAServerOnThisMachine) {
  QueuedConnections server;
  ASSERT_NE(server.port(), 0);
  const auto rendered = render_scene("escape-01", escaping_page(server.port(), 0.4), false);
  // The browser is gone: whatever it opened is queued by now.
  for (const auto& line : server.drain()) {
    ADD_FAILURE() << "the page reached the server: " << line;
  }
  ASSERT_TRUE(rendered) << rendered.error().code << " " << rendered.error().message << " "
                        << rendered.error().detail.value_or("");
  EXPECT_EQ(rendered->frames, 5u);
  EXPECT_GT(rendered->size, 0u);
}

// A page that tries to leave at its second frame, in the way `how` says.
std::string leaving_page(std::uint16_t port, std::string_view how) {
  return "<!doctype html><body style=\"margin:0;background:#345\"><script>"
         "var port=" +
         std::to_string(port) +
         ";var web='ht'+'tp:/'+'/';var base=web+'127.0.0.1:'+port;var tried=false;"
         "window.__zorvik={errors:[],ready:Promise.resolve(),seek:function(t){"
         "if(t>=0.1&&!tried){tried=true;" +
         std::string(how) +
         "}return [];}};"
         "</script></body>";
}

TEST_F(SandboxNetwork, APageThatNavigatesStaysOnItsPageOrFailsSayingItLeft) {
  struct Case {
    std::string_view how;
    bool stays;
  };
  const Case cases[] = {
      {"window.location=base+'/window';", true},
      {"top.location=base+'/top';", true},
      {"document.location=base+'/document';", true},
      {"location.href=web+'elsewhere.test/';", true},
      {"window.open(base+'/pop');", true},
      // Navigations that ask for nothing: the filter never sees them.
      {"location='about:blank';", false},
      {"location=URL.createObjectURL(new Blob(['<p>x</p>'],{type:'text/html'}));", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.how));
    QueuedConnections server;
    ASSERT_NE(server.port(), 0);
    const auto rendered = render_scene("leave-01", leaving_page(server.port(), c.how), true);
    for (const auto& line : server.drain()) {
      ADD_FAILURE() << "the page reached the server: " << line;
    }
    if (c.stays) {
      ASSERT_TRUE(rendered) << rendered.error().code << " " << rendered.error().message << " "
                            << rendered.error().detail.value_or("");
      EXPECT_EQ(rendered->frames, 5u);
    } else {
      ASSERT_FALSE(rendered);
      EXPECT_EQ(rendered.error().code, "page_error");
      EXPECT_EQ(rendered.error().detail.value_or(""),
                "navigation / pop-ups are not allowed (the page left its own address)");
    }
  }
}

}  // namespace
}  // namespace zorvik::animation
