/*
 * Shows the message for a failed device or driver open. The device case maps access denied or a
 * zero code to the access-denied text. The driver cases show the error in hex or the driver's
 * disk-status text. Any other code goes through ShowResultCode.
 */
#include "io/OpenFailure.h"

#include "base/Prompter.h"
#include "base/TextFormat.h"
#include "platform/QxioClient.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "services/ShowResultCode.h"

namespace bravik {

void showDeviceOpenFailure(ResultCode error) {
  // A zero code, meaning no reason was given, is shown as access denied.
  if (error == rc::WinAccessDenied || error == 0) {
    prompter().messageBox(resourceText(TextId::AccessDenied), resourceText(TextId::ProgramName), MessageIcon::Error,
                          MessageButtons::Ok);
    return;
  }
  ShowResultCode(error);
}

void showDriverOpenFailure(ResultCode error) {
  // The error is appended in hexadecimal after the driver text.
  prompter().messageBox(formatText("%s Err=%x.", {resourceText(TextId::DriverNotOpened), error}),
                        resourceText(TextId::ProgramName), MessageIcon::Error, MessageButtons::Ok);
}

void showDriverError(ResultCode error) {
  // Codes that are not a driver disk status go to ShowResultCode instead of the driver's
  // disk-error text.
  if (!platform::isDriverDiskStatus(error)) {
    ShowResultCode(error);
    return;
  }
  prompter().messageBox(formatText(resourceText(TextId::DriverDiskError), {error}), resourceText(TextId::ProgramName),
                        MessageIcon::Error, MessageButtons::Ok);
}

}  // namespace bravik
