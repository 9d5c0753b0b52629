#pragma once
// The one exception type of the program. Its message is what the user sees in the error box,
// as GB18030 bytes like every other text.

#include <stdexcept>
#include <string>

namespace platform {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

}  // namespace platform
