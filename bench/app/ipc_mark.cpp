// Preloaded (LD_PRELOAD) into the app under measurement: it wraps the handler the app registers for
// its command scheme and, the first time a command (a POST, not a CORS preflight) reaches that
// handler, writes "page <monotonic ns> <uri>" to the descriptor named by ZORVIK_BENCH_MARK_FD.
// The app itself is not changed and learns nothing of the measurement.
#include <dlfcn.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

int mark_fd = -1;
bool marked = false;

// The web view's own processes are started later with our environment; they must not load us.
__attribute__((constructor)) void take_environment() {
  if (const char* fd = std::getenv("ZORVIK_BENCH_MARK_FD")) {
    mark_fd = std::atoi(fd);
  }
  ::unsetenv("LD_PRELOAD");
}

struct Wrapped {
  WebKitURISchemeRequestCallback callback;
  gpointer user_data;
  GDestroyNotify destroy;
};

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto* wrapped = static_cast<const Wrapped*>(data);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (!marked && mark_fd >= 0 && method != nullptr && std::strcmp(method, "POST") == 0) {
    marked = true;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    char line[512];
    const int size = std::snprintf(line, sizeof line, "page %lld %.400s\n",
                                   static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                                   webkit_uri_scheme_request_get_uri(request));
    if (size > 0) {
      (void)!::write(mark_fd, line,
                     static_cast<std::size_t>(size) < sizeof line ? static_cast<std::size_t>(size)
                                                                  : sizeof line - 1);
    }
  }
  wrapped->callback(request, wrapped->user_data);
}

void drop_wrapped(gpointer data) {
  auto* wrapped = static_cast<Wrapped*>(data);
  if (wrapped->destroy != nullptr) {
    wrapped->destroy(wrapped->user_data);
  }
  delete wrapped;
}

}  // namespace

extern "C" void webkit_web_context_register_uri_scheme(WebKitWebContext* context,
                                                       const gchar* scheme,
                                                       WebKitURISchemeRequestCallback callback,
                                                       gpointer user_data,
                                                       GDestroyNotify user_data_destroy_func) {
  using Real = void (*)(WebKitWebContext*, const gchar*, WebKitURISchemeRequestCallback, gpointer,
                        GDestroyNotify);
  static const auto real =
      reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "webkit_web_context_register_uri_scheme"));
  if (real == nullptr) {
    std::fputs("ipc_mark: webkit_web_context_register_uri_scheme not found\n", stderr);
    std::abort();
  }
  if (std::strcmp(scheme, "ipc") != 0) {
    real(context, scheme, callback, user_data, user_data_destroy_func);
    return;
  }
  real(context, scheme, on_request, new Wrapped{callback, user_data, user_data_destroy_func},
       drop_wrapped);
}
