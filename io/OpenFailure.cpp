#include "io/OpenFailure.h"

#include "app/Prompter.h"
#include "app/ResourceLibrary.h"
#include "app/ShowResultCode.h"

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
