#pragma once
// Operating-system errors in the Windows numbering that the rest of the system tests for:
// 5 access denied, 23 data error (an unreadable sector), 8/14 out of memory, 39/112 disk full,
// and a few more so that a message can name the reason.
#include <string>

#include "base/ResultCode.h"

namespace bravik::platform {

// The Windows error number for an errno value; 0 for 0.
ResultCode windowsErrorFromErrno(int error);
// The errno of the current thread, mapped.
ResultCode lastError();
// The system's text for a Windows error number (what FormatMessage gives on Windows).
std::string systemErrorText(ResultCode windowsError);

}  // namespace bravik::platform
