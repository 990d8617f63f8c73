#pragma once
// The two ways the main window points the user at the makers: the web page (resource string
// TextId::WebAddress) and a support mail naming this build and the system, both handed to the desktop
// (xdg-open). Each returns false when the desktop has nothing to open it with.
#include <string>

namespace bravik::ui {

bool openWebPage();
bool openSupportMail();

}  // namespace bravik::ui
