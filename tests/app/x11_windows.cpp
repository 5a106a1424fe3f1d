/*
 * Answers questions about windows on a named X display and acts on them from outside the
 * application that owns them. Each free function opens its own connection, asks or sends, and
 * closes it again, so calls share nothing but the process-wide Xlib error handler. Windows pass
 * between calls as bare ids: the lookup by process id yields the one that the close request and
 * the stacking and focus checks take. The covering window is the exception and holds its
 * connection open for its whole life.
 */
#include "x11_windows.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace zorvik::testing {
namespace {

// A window listed by the query can be gone by the time its properties are read (the app makes and
// drops short-lived windows while it starts); Xlib's default handler would end the test process
// for that, where a missing window is only one not to look at.
int ignore_x_error(Display*, XErrorEvent*) {
  // Xlib ignores the value; returning at all is what lets the failed call come back to its caller
  // with a failure status.
  return 0;
}

Display* open_display(const std::string& display_name) {
  // The handler belongs to the process, not to a connection, so it has to be in place before the
  // first request and setting it again changes nothing.
  XSetErrorHandler(ignore_x_error);
  return XOpenDisplay(display_name.c_str());
}

}  // namespace

std::optional<TopLevelWindow> find_window_of(const std::string& display_name, pid_t pid) {
  Display* display = open_display(display_name);
  if (display == nullptr)
    return std::nullopt;
  std::optional<TopLevelWindow> found;
  // With True the atom is only looked up: None means no client has named it on this server, so no
  // window can carry the property.
  const Atom wm_pid = XInternAtom(display, "_NET_WM_PID", True);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (wm_pid != None &&
      XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
    for (unsigned int i = 0; i < count && !found; ++i) {
      Atom type = None;
      int format = 0;
      unsigned long items = 0;
      unsigned long after = 0;
      unsigned char* value = nullptr;
      // A window without the property still gives Success, but with a null value, hence both
      // checks.
      if (XGetWindowProperty(display, children[i], wm_pid, 0, 1, False, XA_CARDINAL, &type, &format,
                             &items, &after, &value) != Success ||
          value == nullptr) {
        continue;
      }
      XWindowAttributes attributes{};
      // Xlib hands over 32-bit items as C longs, eight bytes each on 64-bit Linux, so the value is
      // read as unsigned long. A property of another type comes back with no items, which is why
      // the count is tested before the read.
      if (items == 1 &&
          *reinterpret_cast<unsigned long*>(value) == static_cast<unsigned long>(pid) &&
          XGetWindowAttributes(display, children[i], &attributes) != 0 &&
          attributes.map_state == IsViewable) {
        TopLevelWindow window;
        window.id = children[i];
        window.width = attributes.width;
        window.height = attributes.height;
        char* title = nullptr;
        if (XFetchName(display, children[i], &title) != 0 && title != nullptr) {
          window.title = title;
          XFree(title);
        }
        found = window;
      }
      XFree(value);
    }
  }
  if (children != nullptr)
    XFree(children);
  XCloseDisplay(display);
  return found;
}

bool request_close(const std::string& display_name, unsigned long window) {
  Display* display = open_display(display_name);
  if (display == nullptr)
    return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers to the client that created the window. True means
  // only that the event was sent; whether the application closes has to be watched separately.
  const bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
  XCloseDisplay(display);  // flushes
  return sent;
}

namespace {

// The mapped top-level windows, bottom to top.
std::vector<Window> mapped_top_levels(Display* display) {
  std::vector<Window> mapped;
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
    return mapped;
  }
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    // Windows of one pixel or placed left of or above the screen do not count: one at x = -100
    // cannot be the topmost.
    if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
        attributes.map_state == IsViewable && attributes.width > 1 && attributes.height > 1 &&
        attributes.x >= 0 && attributes.y >= 0) {
      mapped.push_back(children[i]);
    }
  }
  if (children != nullptr)
    XFree(children);
  return mapped;
}

}  // namespace

bool is_topmost(const std::string& display_name, unsigned long window) {
  Display* display = open_display(display_name);
  if (display == nullptr)
    return false;
  const auto mapped = mapped_top_levels(display);
  XCloseDisplay(display);
  return !mapped.empty() && mapped.back() == window;
}

bool has_input_focus(const std::string& display_name, unsigned long window) {
  Display* display = open_display(display_name);
  if (display == nullptr)
    return false;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  XCloseDisplay(display);
  return focus == window;
}

CoveringWindow::CoveringWindow(const std::string& display_name) {
  Display* display = open_display(display_name);
  if (display == nullptr)
    return;
  display_ = display;
  const int screen = DefaultScreen(display);
  window_ = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                                static_cast<unsigned>(DisplayWidth(display, screen)),
                                static_cast<unsigned>(DisplayHeight(display, screen)), 0,
                                BlackPixel(display, screen), WhitePixel(display, screen));
  XStoreName(display, window_, "covering window");
  XMapRaised(display, window_);
  // The server refuses the focus to a window that is not yet viewable, so the mapping must be
  // finished first. The second sync puts the focus in effect before other connections ask about
  // it.
  XSync(display, False);
  XSetInputFocus(display, window_, RevertToParent, CurrentTime);
  XSync(display, False);
}

CoveringWindow::~CoveringWindow() {
  if (display_ != nullptr) {
    XCloseDisplay(static_cast<Display*>(display_));  // the window goes with its connection
  }
}

}  // namespace zorvik::testing
