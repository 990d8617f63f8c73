#pragma once
// The per-user folder for state that is not configuration, such as logs:
// $XDG_STATE_HOME/Ternwick/Bravik, or ~/.local/state/Ternwick/Bravik when that variable is unset
// or not an absolute path.
#include <filesystem>

namespace bravik::platform {

// The folder, created (private to the user, 0700) with any missing folder above it. The path is
// returned even when it cannot be created; writing into it then fails.
std::filesystem::path stateDirectory();

}  // namespace bravik::platform
