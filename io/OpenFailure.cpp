#include "io/OpenFailure.h"

#include "base/Prompter.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "services/ShowResultCode.h"

namespace bravik {

void showDeviceOpenFailure(ResultCode error) {
  if (error == rc::WinAccessDenied || error == 0) {
    prompter().messageBox(resourceText(TextId::AccessDenied), resourceText(TextId::ProgramName), MessageIcon::Error,
                          MessageButtons::Ok);
    return;
  }
  ShowResultCode(error);
}

}  // namespace bravik
