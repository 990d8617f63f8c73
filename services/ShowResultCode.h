#pragma once
// Tells the user about a result code through the Prompter seam: the program's own codes as
// "<caption>: code=<hex>", operating-system errors by their system text; the caption is
// TextId::ProgramName.
#include <string>

#include "base/ResultCode.h"

namespace bravik {

// The text ShowResultCode shows for `code`.
std::string resultCodeText(ResultCode code);
void ShowResultCode(ResultCode code);

}  // namespace bravik
