#pragma once
// Hands a link to the desktop's own program for it: a "mailto:" link to xdg-email (the user's
// mail program, which lets the user edit the message before sending), anything else to
// xdg-open. The link is one argument; no shell is involved.
#include <string>

namespace bravik::platform {

// True when the helper ran and reported success.
bool openWithDesktop(const std::string& link);

}  // namespace bravik::platform
