// The device frame a recording is shown in: a desktop browser window (title bar, three window
// buttons, an address bar with the site's host) or a phone body, standing on a gradient, with a
// transparent opening where the page shows through. Drawn once per recording, as a PNG of the
// output size, by the recording's own browser in a second tab; the encoder lays it over the page
// frames.
#pragma once

#include "screenrec/layout.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::screenrec {

struct PageSession;

inline constexpr std::string_view kDefaultBgFrom = "#2563EB";
inline constexpr std::string_view kDefaultBgTo = "#0F172A";

// `colour` as given when it is "#" and six hexadecimal digits (either case), else `fallback`.
std::string color_or_default(const std::optional<std::string>& colour, std::string_view fallback);

// The card page: a canvas of the layout's output size and the script that draws the card and
// then sets the document's title to "ready". Colours that are not "#" and six hexadecimal digits
// give the defaults, so nothing but a colour reaches the script.
std::string frame_card_html(const RecordLayout& layout, std::string_view bg_from,
                            std::string_view bg_to, std::string_view host);

// The card's PNG bytes, or the first failure text (a DevTools error, "card tab not ready", the
// screenshot's decoding).
std::expected<std::string, std::string> draw_frame_card(const PageSession& session,
                                                        std::string_view bg_from,
                                                        std::string_view bg_to,
                                                        std::string_view host);

}  // namespace zorvik::screenrec
