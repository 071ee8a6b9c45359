#pragma once
// Run-time errors with the PC's error numbers, and the normal way out of a program.
#include <stdexcept>
#include <string>

namespace pc {

// Error numbers as the PC's BASIC run-time reports them; programs trap them by number.
enum ErrorCode : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kDivisionByZero = 11,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kBadFileNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIOError = 57,
  kFileAlreadyExists = 58,
  kBadRecordLength = 59,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kCommBufferOverflow = 69,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The message the PC prints for an error number ("Illegal function call", ...).
std::string error_text(int code);

class RuntimeError : public std::runtime_error {
 public:
  explicit RuntimeError(int code, const std::string& detail = {});
  int code() const { return code_; }

 private:
  int code_;
};

// Thrown by the platform to end the program through its normal exit path (the window was
// closed, the script said quit). Programs let it pass; pc::run catches it.
struct ProgramExit {
  int status;
};

}  // namespace pc
