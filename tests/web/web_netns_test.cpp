// The address guard with the system's own resolver, end to end: the test makes a network
// namespace whose hosts file gives one name a public test address and another a public and a
// private one, and runs the fetch inside it (this binary again, through `ip netns exec`), where
// the fake site listens on the public address. No test seam is set there: the guard asks the
// real resolver, and the connection goes to the address it checked.
#include "core/http_test_routing.hpp"
#include "core/subprocess.hpp"
#include "fakes/fake_https_server.hpp"
#include "web/web_fetch.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace zorvik::web {
namespace {

namespace fs = std::filesystem;

constexpr const char* kInside = "ZORVIK_BRAND_NETNS_INSIDE";
constexpr const char* kPublicAddress = "203.0.113.80";

core::SubprocessResult run_ip(std::vector<std::string> args) {
  core::SubprocessOptions options;
  options.program = "ip";
  options.args = std::move(args);
  options.stderr_options = core::OutputOptions::captured(16 * 1024);
  options.timeout = std::chrono::seconds(60);
  auto ran = core::run(std::move(options));
  return ran ? std::move(*ran) : core::SubprocessResult{};
}

TEST(WebGuardNamespace, TheSystemResolverAndThePinnedAddress) {
  if (std::getenv(kInside) != nullptr) {
    GTEST_SKIP() << "the namespace's own run";
  }
  if (::geteuid() != 0 || !core::find_on_path("ip")) {
    GTEST_SKIP() << "making a network namespace needs root and ip (iproute2)";
  }
  const std::string name = "zorvik-brand-" + std::to_string(::getpid());
  const fs::path config = fs::path("/etc/netns") / name;
  struct Cleanup {
    std::string name;
    fs::path config;
    ~Cleanup() {
      run_ip({"netns", "delete", name});
      std::error_code ignored;
      fs::remove_all(config, ignored);
    }
  } cleanup{name, config};
  ASSERT_TRUE(run_ip({"netns", "add", name}).success());
  ASSERT_TRUE(run_ip({"-n", name, "link", "set", "lo", "up"}).success());
  ASSERT_TRUE(
      run_ip({"-n", name, "address", "add", std::string(kPublicAddress) + "/32", "dev", "lo"})
          .success());
  // `ip netns exec` mounts these files over /etc inside the namespace.
  fs::create_directories(config);
  std::ofstream(config / "hosts") << "127.0.0.1 localhost\n"
                                  << kPublicAddress << " public.brand.test\n"
                                  << kPublicAddress << " mixed.brand.test\n"
                                  << "10.0.0.80 mixed.brand.test\n";

  core::SubprocessOptions options;
  options.program = "ip";
  options.args = {"netns", "exec", name, fs::read_symlink("/proc/self/exe").string(),
                  "--gtest_filter=WebGuardNamespace.Inside"};
  options.environment.set = {{kInside, "1"}};
  options.stdout_options = core::OutputOptions::captured(256 * 1024);
  options.stderr_options = core::OutputOptions::captured(256 * 1024);
  options.timeout = std::chrono::seconds(120);
  const auto inside = core::run(std::move(options));
  ASSERT_TRUE(inside);
  EXPECT_TRUE(inside->success()) << inside->stdout_text << inside->stderr_text;
  EXPECT_NE(inside->stdout_text.find("[       OK ] WebGuardNamespace.Inside"), std::string::npos)
      << inside->stdout_text;
}

TEST(WebGuardNamespace, Inside) {
  if (std::getenv(kInside) == nullptr) {
    GTEST_SKIP() << "runs inside the namespace that the test above makes";
  }
  fakes::FakeHttpsServer site({"public.brand.test", "mixed.brand.test"},
                              fakes::TestCertificateAuthority::shared(), kPublicAddress);
  site.get("/", fakes::FakeHttpsServer::reply(200, "<p>pinned</p>", "text/html"));
  // The test's certificate authority only: no host is routed anywhere.
  core::http::testing::set_test_routing({}, site.ca_file().string());
  const std::string port = std::to_string(site.port());

  const auto fetched = web_fetch("https://public.brand.test:" + port + "/", FetchKind::page);
  ASSERT_TRUE(fetched) << fetched.error();
  EXPECT_EQ(fetched->body, "<p>pinned</p>");
  EXPECT_EQ(web_fetch("https://mixed.brand.test:" + port + "/", FetchKind::page).error(),
            "ชื่อเว็บนี้ชี้ไปที่เครื่องในเครือข่ายภายใน จึงไม่อนุญาตให้ดึงข้อมูล");
  const auto requests = site.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].host, "public.brand.test");
  core::http::testing::clear_test_routing();
}

}  // namespace
}  // namespace zorvik::web
