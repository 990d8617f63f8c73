#pragma once
// What the user is told when a volume, disk or partition cannot be opened and the open was not
// quiet: access denied (or no reason at all) gets the text that explains the needed rights
// (string TextId::AccessDenied); any other reason goes through ShowResultCode.
#include "base/ResultCode.h"

namespace bravik {

void showDeviceOpenFailure(ResultCode error);

// Windows 9x: the QXIO driver could not be opened ("%s Err=%x." with string
// TextId::DriverNotOpened), and a failed driver request (a disk status the driver translated
// with string TextId::DriverDiskError, any other code through ShowResultCode).
void showDriverOpenFailure(ResultCode error);
void showDriverError(ResultCode error);

}  // namespace bravik
