// Which capture requests of a web view the shell grants, apart from the web view's signals so
// that the rule can be checked without one. The page records the user's voice (the voice
// clone); nothing in the app films the user or the screen, so only the microphone is ever
// granted, and only to the embedded page.
#pragma once

#include <string_view>

namespace zorvik::shell {

// What a user-media request asks for, as WebKit reports it.
struct CaptureRequest {
  bool audio = false;
  bool video = false;
  bool display = false;
};

// True when the request is for the microphone alone and the web view shows the embedded page
// (`view_uri` is the address of its main frame). WebKit names no frame in the request; frames of
// other origins never reach it, since the microphone's permissions policy is the page's own
// origin by default.
bool allow_capture(const CaptureRequest& request, std::string_view view_uri);

}  // namespace zorvik::shell
