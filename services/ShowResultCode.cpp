#include "services/ShowResultCode.h"

#include "base/Prompter.h"
#include "services/ResourceLibrary.h"
#include "base/TextFormat.h"
#include "platform/ErrorMapping.h"

namespace bravik {

std::string resultCodeText(ResultCode code) {
  if (isOwnCode(code)) return formatText("%s: code=%x", {resourceText(61217), code});
  return platform::systemErrorText(code);
}

void ShowResultCode(ResultCode code) {
  prompter().messageBox(resultCodeText(code), resourceText(61217), MessageIcon::Error,
                        MessageButtons::Ok);
}

}  // namespace bravik
