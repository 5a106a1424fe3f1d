// The floor for the app's start: the least a GTK 3 + WebKitGTK program does to show a page that
// talks back. One window of the app's size, one small page served from a custom scheme, and one
// message posted from the page to the program; its arrival is written as
// "page <monotonic ns> <text>" to the descriptor named by ZORVIK_BENCH_MARK_FD. The window then
// stays open (idle) until it is closed.
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr char kPage[] = R"(<!doctype html>
<html lang="th"><head><meta charset="utf-8"><title>minimal</title></head>
<body><div id="root">พร้อม</div>
<script>window.webkit.messageHandlers.bench.postMessage("ready");</script>
</body></html>
)";

int mark_fd = -1;
bool marked = false;

void on_page_request(WebKitURISchemeRequest* request, gpointer) {
  GInputStream* stream = g_memory_input_stream_new_from_data(kPage, sizeof kPage - 1, nullptr);
  webkit_uri_scheme_request_finish(request, stream, sizeof kPage - 1, "text/html");
  g_object_unref(stream);
}

void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  if (marked || mark_fd < 0) {
    return;
  }
  marked = true;
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  char line[256];
  const int size = std::snprintf(line, sizeof line, "page %lld %.100s\n",
                                 static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                                 text != nullptr ? text : "");
  g_free(text);
  if (size > 0) {
    (void)!::write(mark_fd, line, static_cast<std::size_t>(size));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* fd = std::getenv("ZORVIK_BENCH_MARK_FD")) {
    mark_fd = std::atoi(fd);
  }
  ::unsetenv("ZORVIK_BENCH_MARK_FD");
  gtk_init(&argc, &argv);

  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "bench", on_page_request, nullptr, nullptr);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-received::bench", G_CALLBACK(on_message), nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "bench");

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "minimal");
  gtk_window_set_default_size(GTK_WINDOW(window), 1360, 860);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  g_object_unref(content);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://localhost/index.html");

  gtk_main();
  return 0;
}
