#pragma once
// Whether the standard streams are terminals (progress is drawn on a terminal only).

namespace bravik::platform {

bool standardErrorIsTerminal();

}  // namespace bravik::platform
