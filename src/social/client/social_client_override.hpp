// Inside the social library: where it looks for a test's switch and client. The getters are
// defined only by the test library (src/social/testing_override.cpp). The app never links that
// library, so in the app the weak references stay unresolved, read as null, and the build's
// switch and configuration always hold.
#pragma once

#include <memory>
#include <optional>

namespace zorvik::social {
class SocialClient;
}

namespace zorvik::social::detail {

// The switch a test put in place of the build's, or nothing.
[[gnu::weak]] std::optional<bool> live_override();
// The client a test put in place of the process-wide one, or null.
[[gnu::weak]] std::shared_ptr<const SocialClient> client_override();

}  // namespace zorvik::social::detail
