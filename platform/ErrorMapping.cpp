#include "platform/ErrorMapping.h"

#include <cerrno>
#include <cstring>

namespace bravik::platform {

namespace {

struct Pair {
  int posix;
  ResultCode windows;
};

// The first row for a Windows number is the errno whose text describes it.
constexpr Pair kPairs[] = {
    {ENOENT, 2},     // file not found
    {ENOTDIR, 3},    // path not found
    {EMFILE, 4},     // too many open files
    {EACCES, 5},     // access denied
    {EPERM, 5},
    {EROFS, 5},
    {EBADF, 6},      // invalid handle
    {ENOMEM, 8},     // not enough memory
    {ENXIO, 15},     // invalid drive
    {ENOMEDIUM, 21}, // device not ready
    {EIO, 23},       // data error (cyclic redundancy check)
    {ENOSPC, 112},   // disk full
    {EDQUOT, 112},
    {EEXIST, 80},    // file exists
    {EINVAL, 87},    // invalid parameter
    {ENAMETOOLONG, 206},
    {EBUSY, 170},    // resource in use
    {EFBIG, 223},    // file too large
    {ENODEV, 1},
};

// Texts for Windows numbers that no errno above stands for.
const char* extraText(ResultCode code) {
  switch (code) {
    case 14: return "Not enough storage is available to complete this operation";
    case 39: return "The disk is full";
    case 1804: return "The specified datatype is invalid";
    default: return nullptr;
  }
}

}  // namespace

ResultCode windowsErrorFromErrno(int error) {
  if (error == 0) return 0;
  for (const Pair& p : kPairs)
    if (p.posix == error) return p.windows;
  return 31;  // a device attached to the system is not functioning
}

ResultCode lastError() { return windowsErrorFromErrno(errno); }

std::string systemErrorText(ResultCode windowsError) {
  if (const char* text = extraText(windowsError)) return text;
  for (const Pair& p : kPairs)
    if (p.windows == windowsError) return std::strerror(p.posix);
  if (windowsError == 31) return "A device attached to the system is not functioning";
  return "Unknown error " + std::to_string(windowsError);
}

}  // namespace bravik::platform
