// File drags over the main web view go to the page as the drag-and-drop events, with native
// paths; other drags (text, page elements) stay the web view's own.
#include "shell/drag_payload.hpp"
#include "shell/shell_core.hpp"

#include <gtk/gtk.h>

namespace zorvik::shell {
namespace {

constexpr const char* kUriList = "text/uri-list";

// The state of one view's file drag, shared by the four signal handlers. It moves from waiting for
// the paths to having them, and ends with a drop or a leave. The active pointer is only compared
// with the context a signal brings, to tell a new drag from the current one.
struct DropState {
  std::weak_ptr<ShellCore> core;
  std::string label;
  GdkDragContext* active = nullptr;  // the file drag being tracked, not owned
  bool waiting_for_paths = false;
  bool dropped = false;
  std::vector<std::string> paths;
  double x = 0;
  double y = 0;
  // The id of the idle source that will report a leave; 0 when none is scheduled.
  guint pending_leave = 0;
};

// Looks only at the types the drag offers, so it can answer before any data has been transferred.
bool carries_files(GdkDragContext* context) {
  const GdkAtom uri_list = gdk_atom_intern_static_string(kUriList);
  for (GList* target = gdk_drag_context_list_targets(context); target != nullptr;
       target = target->next) {
    if (GDK_POINTER_TO_ATOM(target->data) == uri_list) {
      return true;
    }
  }
  return false;
}

// Without a living core the event is dropped silently. The position is the one the last motion or
// drop stored in the state.
void send(DropState& state, GtkWidget* widget, std::string_view event, bool with_paths) {
  if (auto core = state.core.lock()) {
    const double scale = gtk_widget_get_scale_factor(widget);
    core->emit(event, state.label,
               drag_payload(with_paths ? &state.paths : nullptr, state.x, state.y, scale));
  }
}

gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                   gpointer data) {
  auto& state = *static_cast<DropState*>(data);
  if (!carries_files(context)) {
    return FALSE;  // the web view's own drag
  }
  // The pointer is back over the view, so a scheduled leave no longer holds and the page does not
  // hear of it.
  if (state.pending_leave != 0) {
    g_source_remove(state.pending_leave);
    state.pending_leave = 0;
  }
  state.x = x;
  state.y = y;
  // A context not seen before starts a new drag. Its paths must be requested and arrive later in
  // on_data, which sends the enter event; until then no over event is sent, so the page never gets
  // an over ahead of the enter.
  if (state.active != context) {
    state.active = context;
    state.dropped = false;
    state.waiting_for_paths = true;
    state.paths.clear();
    gtk_drag_get_data(widget, context, gdk_atom_intern_static_string(kUriList), time);
  } else if (!state.waiting_for_paths) {
    send(state, widget, kDragOverEvent, false);
  }
  // Tells the drag source that a copy would be accepted here. Together with TRUE this claims the
  // position for this handler.
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                 gpointer data) {
  auto& state = *static_cast<DropState*>(data);
  if (!carries_files(context)) {
    return FALSE;
  }
  // Cancels the leave that GTK reported just before this drop; otherwise the page would be told
  // that the drag had left.
  if (state.pending_leave != 0) {
    g_source_remove(state.pending_leave);
    state.pending_leave = 0;
  }
  state.x = x;
  state.y = y;
  state.dropped = true;
  // Without the paths the drop cannot be reported yet. Since dropped is already set, on_data sends
  // the drop event in place of the enter event and finishes the drag.
  if (state.active != context || state.waiting_for_paths) {
    state.active = context;
    state.waiting_for_paths = true;
    gtk_drag_get_data(widget, context, gdk_atom_intern_static_string(kUriList), time);
    return TRUE;
  }
  send(state, widget, kDragDropEvent, true);
  state.active = nullptr;
  // TRUE reports success, and FALSE tells the source not to delete its data, as the files were
  // only read.
  gtk_drag_finish(context, TRUE, FALSE, time);
  return TRUE;
}

void on_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection,
             guint, guint time, gpointer data) {
  auto& state = *static_cast<DropState*>(data);
  // Data that was not requested here, or that belongs to an earlier drag, is ignored. This matters
  // because the signal also fires for data the web view requests for its own drags.
  if (context != state.active || !state.waiting_for_paths) {
    return;
  }
  state.waiting_for_paths = false;
  const guchar* bytes = gtk_selection_data_get_data(selection);
  const gint length = gtk_selection_data_get_length(selection);
  // An empty or failed transfer gives an empty path list, and the event is still sent with it.
  state.paths = bytes != nullptr && length > 0
                    ? paths_from_uri_list(std::string_view(reinterpret_cast<const char*>(bytes),
                                                           static_cast<std::size_t>(length)))
                    : std::vector<std::string>{};
  if (state.dropped) {
    send(state, widget, kDragDropEvent, true);
    state.active = nullptr;
    gtk_drag_finish(context, TRUE, FALSE, time);
  } else {
    send(state, widget, kDragEnterEvent, true);
  }
}

struct LeaveLater {
  DropState* state;
  GtkWidget* widget;
};

void on_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
  auto& state = *static_cast<DropState*>(data);
  // After a drop the leave is part of its ending and is not reported.
  if (context != state.active || state.dropped) {
    return;
  }
  // GTK reports a leave right before a drop; only a leave that no drop follows is one.
  auto* later = new LeaveLater{&state, widget};
  // The idle source runs only when no drop or new motion has removed it first. Either way the last
  // argument frees the LeaveLater, because GLib calls it whenever the source is destroyed.
  state.pending_leave = g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer pointer) -> gboolean {
        auto* leave = static_cast<LeaveLater*>(pointer);
        // Cleared because this source ends on return, and a later handler must not try to remove
        // it. Clearing active as well makes a returning drag count as new, so its paths are
        // requested again and the page gets another enter.
        leave->state->pending_leave = 0;
        leave->state->active = nullptr;
        if (auto core = leave->state->core.lock()) {
          core->emit(kDragLeaveEvent, leave->state->label, "null");
        }
        return G_SOURCE_REMOVE;
      },
      later, [](gpointer pointer) { delete static_cast<LeaveLater*>(pointer); });
}

}  // namespace

void attach_file_drop(ShellCore& core, WebKitWebView* view, std::string label) {
  auto* state = new DropState();
  // The core must already be held by a shared_ptr, or the weak pointer is empty and no event is
  // sent. Being weak, it does not let the view's state keep the core alive.
  state->core = core.weak_from_this();
  state->label = std::move(label);
  GtkWidget* widget = GTK_WIDGET(view);
  g_signal_connect(widget, "drag-motion", G_CALLBACK(on_motion), state);
  g_signal_connect(widget, "drag-drop", G_CALLBACK(on_drop), state);
  g_signal_connect(widget, "drag-data-received", G_CALLBACK(on_data), state);
  g_signal_connect(widget, "drag-leave", G_CALLBACK(on_leave), state);
  // Hands the state to the widget, which deletes it when the widget is finalised or the key is set
  // again.
  g_object_set_data_full(G_OBJECT(widget), "zorvik-file-drop", state,
                         [](gpointer pointer) { delete static_cast<DropState*>(pointer); });
}

}  // namespace zorvik::shell
