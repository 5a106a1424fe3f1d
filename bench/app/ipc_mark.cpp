// Preloaded (LD_PRELOAD) into the program under measurement (the app, and the minimal window for
// its floor): it writes marks to the descriptor named by ZORVIK_BENCH_MARK_FD, one line each,
// "<mark> <monotonic ns> [text]":
//   page     the first command (a POST, not a CORS preflight) that reaches the handler the app
//            registers for its command scheme (the minimal window writes its own);
//   paint    the page's first rendering update (its first animation frame);
//   content  the page's first contentful paint, as the page's paint timing reports it.
// The last two come from a script added to every web view before its first load, posting back
// to the program; the time is when the message arrives. The program itself is not changed and
// learns nothing of the measurement.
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
bool painted = false;
bool contentful = false;

void write_mark(const char* mark, const char* text) {
  if (mark_fd < 0) {
    return;
  }
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  char line[512];
  const int size =
      std::snprintf(line, sizeof line, "%s %lld %.400s\n", mark,
                    static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec, text);
  if (size > 0) {
    (void)!::write(mark_fd, line,
                   static_cast<std::size_t>(size) < sizeof line ? static_cast<std::size_t>(size)
                                                                : sizeof line - 1);
  }
}

constexpr char kPaintHandler[] = "zorvikBenchPaint";
constexpr char kPaintScript[] = R"JS((() => {
  const post = (kind) => window.webkit.messageHandlers.zorvikBenchPaint.postMessage(kind);
  requestAnimationFrame(() => post("paint"));
  new PerformanceObserver((list) => {
    if (list.getEntriesByName("first-contentful-paint").length > 0) post("content");
  }).observe({ type: "paint", buffered: true });
})();)JS";

void on_paint_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  char* kind = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  if (kind != nullptr && std::strcmp(kind, "paint") == 0 && !painted) {
    painted = true;
    write_mark("paint", "");
  } else if (kind != nullptr && std::strcmp(kind, "content") == 0 && !contentful) {
    contentful = true;
    write_mark("content", "");
  }
  g_free(kind);
}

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
    write_mark("page", webkit_uri_scheme_request_get_uri(request));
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

// The first load of a web view: the paint script goes in before it.
extern "C" void webkit_web_view_load_uri(WebKitWebView* view, const gchar* uri) {
  using Real = void (*)(WebKitWebView*, const gchar*);
  static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "webkit_web_view_load_uri"));
  if (real == nullptr) {
    std::fputs("ipc_mark: webkit_web_view_load_uri not found\n", stderr);
    std::abort();
  }
  static bool added = false;
  if (!added && mark_fd >= 0) {
    added = true;
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    g_signal_connect(content, "script-message-received::zorvikBenchPaint",
                     G_CALLBACK(on_paint_message), nullptr);
    webkit_user_content_manager_register_script_message_handler(content, kPaintHandler);
    WebKitUserScript* script =
        webkit_user_script_new(kPaintScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
  real(view, uri);
}
