/*
 * Fills the shell's configuration from literals and build macros, and answers page requests from
 * the embedded assets. The variant with its own thread runs the same build there and passes the
 * result back through a job on the caller's stack, which the caller reads only after joining. An
 * exception during the build becomes a flag in that job and then an error text.
 */
#include "app/app_context.hpp"

#include "shell/url_scope.hpp"
#include "webassets/assets.hpp"
#include "webassets/csp.hpp"

#include <pthread.h>

#include <exception>
#include <optional>

namespace zorvik::app {
namespace {

// The lambda captures nothing, so the returned source can outlive this call. A path with no asset
// gives an empty result, not an error.
shell::PageSource embedded_front_end() {
  return [](std::string_view path) -> std::optional<shell::PageFile> {
    auto asset = webassets::find_asset(path);
    if (!asset) {
      return std::nullopt;
    }
    return shell::PageFile{std::string(asset->mime_type), std::move(asset->bytes)};
  };
}

// Written by the building thread and read by the caller after the join, so it needs no lock.
struct ContextJob {
  std::optional<AppContext> context;
  bool failed = false;
};

void* build_on_thread(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  // An exception leaving a pthread start function would end the whole process, so it stops here.
  try {
    job->context = build_app_context();
  } catch (...) {
    job->failed = true;
  }
  return nullptr;
}

}  // namespace

AppContext build_app_context() {
  AppContext context;
  shell::ShellConfig& config = context.shell;
  config.product_name = "Zorvik";
  config.version = ZORVIK_VERSION;
  config.identifier = ZORVIK_BUNDLE_ID;
  config.package_name = "zorvik";
  config.windows = {shell::WindowConfig{
      .label = "main",
      .title = "Zorvik",
      .url = "index.html",
      .width = 1360,
      .height = 860,
      .min_width = 1024,
      .min_height = 680,
      .file_drop = true,
  }};
  config.content_security_policy = std::string(webassets::k_content_security_policy);
  config.updater = shell::UpdaterConfig{
      .active = true,
      .endpoints = {ZORVIK_UPDATER_ENDPOINT},
      .public_key = ZORVIK_UPDATER_PUBLIC_KEY,
  };
  config.opener_scope = shell::default_opener_scope();
  config.page_source = embedded_front_end();
  context.authors = "Velquorin";
  context.description = "Zorvik — AI video editing by Velquorin";
  return context;
}

std::expected<AppContext, std::string> build_app_context_on_own_thread() {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) {
    return std::unexpected(std::string("unable to create thread with 8MiB stack"));
  }
  ContextJob job;
  pthread_t thread{};
  // If the stack size is refused, the && skips pthread_create and no thread exists to join.
  const bool started = pthread_attr_setstacksize(&attributes, kContextThreadStackBytes) == 0 &&
                       pthread_create(&thread, &attributes, build_on_thread, &job) == 0;
  // A running thread no longer needs its attributes, so they are released here for both the failed
  // and the started case.
  pthread_attr_destroy(&attributes);
  if (!started) {
    return std::unexpected(std::string("unable to create thread with 8MiB stack"));
  }
  pthread_setname_np(thread, "build-context");
  // The thread writes into `job` in this frame, so the join must come before the job is read and
  // before any return.
  pthread_join(thread, nullptr);
  if (job.failed || !job.context) {
    return std::unexpected(
        std::string("the generated application context failed while it was being created"));
  }
  return std::move(*job.context);
}

}  // namespace zorvik::app
