/*
 * Turns the numeric error codes of the PC runtime into message text and into the exception that
 * carries both. RuntimeError builds its what() string from error_text, so the standard wording
 * comes first whatever detail the thrower adds, and it keeps the number beside the text for
 * handlers that decide by code.
 */
#include "platform/errors.h"

namespace pc {

std::string error_text(int code) {
  switch (code) {
    case kIllegalFunctionCall:
      return "Illegal function call";
    case kOverflow:
      return "Overflow";
    case kOutOfMemory:
      return "Out of memory";
    case kSubscriptOutOfRange:
      return "Subscript out of range";
    case kDivisionByZero:
      return "Division by zero";
    case kDeviceTimeout:
      return "Device timeout";
    case kDeviceFault:
      return "Device fault";
    case kBadFileNumber:
      return "Bad file name or number";
    case kFileNotFound:
      return "File not found";
    case kBadFileMode:
      return "Bad file mode";
    case kFileAlreadyOpen:
      return "File already open";
    case kDeviceIOError:
      return "Device I/O error";
    case kFileAlreadyExists:
      return "File already exists";
    case kBadRecordLength:
      return "Bad record length";
    case kDiskFull:
      return "Disk full";
    case kInputPastEnd:
      return "Input past end of file";
    case kBadRecordNumber:
      return "Bad record number";
    case kBadFileName:
      return "Bad file name";
    case kTooManyFiles:
      return "Too many files";
    case kDeviceUnavailable:
      return "Device unavailable";
    case kCommBufferOverflow:
      return "Communication-buffer overflow";
    case kPermissionDenied:
      return "Permission denied";
    case kDiskNotReady:
      return "Disk not ready";
    case kPathFileAccessError:
      return "Path/File access error";
    case kPathNotFound:
      return "Path not found";
    default:
      return "Unprintable error";
  }
}

// With kFileNotFound and the detail "A.TXT" the message reads "File not found: A.TXT"; with an
// empty detail the colon is left out as well. The number is not part of the text, so a code
// without its own wording can only be told apart through code_.
RuntimeError::RuntimeError(int code, const std::string& detail)
    : std::runtime_error(detail.empty() ? error_text(code) : error_text(code) + ": " + detail),
      code_(code) {}

}  // namespace pc
