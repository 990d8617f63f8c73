/*
 * Turns a result code into text and shows it in an error box captioned with the program name: the
 * program's own codes as the program name plus the code in hex, any other code as the platform's
 * system error text.
 */
#include "services/ShowResultCode.h"

#include "base/Prompter.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "base/TextFormat.h"
#include "platform/ErrorMapping.h"

namespace bravik {

std::string resultCodeText(ResultCode code) {
  if (isOwnCode(code)) return formatText("%s: code=%x", {resourceText(TextId::ProgramName), code});
  return platform::systemErrorText(code);
}

void ShowResultCode(ResultCode code) {
  prompter().messageBox(resultCodeText(code), resourceText(TextId::ProgramName), MessageIcon::Error,
                        MessageButtons::Ok);
}

}  // namespace bravik
