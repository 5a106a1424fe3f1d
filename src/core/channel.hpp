// One command call's streaming channel to the front end, which a feature may write to without
// knowing the shell. Messages travel as JSON texts so that this header stays light.
#pragma once

#include <string>

namespace zorvik::core {

// One call's streaming channel. Messages arrive at the front end in the order sent; the end
// marker follows when the last reference to the channel is dropped.
class Channel {
 public:
  virtual ~Channel() = default;
  virtual void send(std::string message_json) = 0;
};

}  // namespace zorvik::core
