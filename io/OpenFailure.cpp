#include "io/OpenFailure.h"

#include "base/Prompter.h"
#include "services/ResourceLibrary.h"
#include "services/ShowResultCode.h"

namespace bravik {

void showDeviceOpenFailure(ResultCode error) {
  if (error == rc::WinAccessDenied || error == 0) {
    prompter().messageBox(resourceText(61214), resourceText(61217), MessageIcon::Error,
                          MessageButtons::Ok);
    return;
  }
  ShowResultCode(error);
}

}  // namespace bravik
