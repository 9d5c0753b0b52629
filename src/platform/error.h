#pragma once
// The one exception type of the program. Its message is what the user sees in the error box,
// as GB18030 bytes like every other text. Its cause lets the program react to what went wrong
// (a file it may not read is not a damaged file; a full disk is not an unknown error).

#include <stdexcept>
#include <string>

namespace platform {

enum class ErrorCause {
  Other,
  NotFound,          // the file or a folder on its path is not there
  PermissionDenied,  // the operating system refuses access to an existing file or folder
  ReadOnly,          // the file (or its folder, or the file system) may be read but not written
  DiskFull,          // no space left on the device, or the user's quota is used up
  BadContent,        // the bytes were read but do not hold what they should
};

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message, ErrorCause cause = ErrorCause::Other)
      : std::runtime_error(message), cause_(cause) {}
  std::string Message() const { return what(); }
  ErrorCause Cause() const { return cause_; }

 private:
  ErrorCause cause_;
};

}  // namespace platform
