// Work for the GTK main thread, posted from any thread and run in the order posted. Replies,
// events and channel messages all travel this way, so what one thread sends in order reaches the
// page in that order.
#pragma once

#include <functional>

namespace zorvik::shell {

// Queues `work` for the main thread's event loop. Callable from any thread, also from the main
// thread itself (the work then runs on a later turn of the loop, never inside the caller).
void post_to_main(std::function<void()> work);

}  // namespace zorvik::shell
