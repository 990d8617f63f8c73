#pragma once
// The current user's home folder: $HOME, else the password database's entry, else "/".
#include <filesystem>
#include <string>

namespace bravik::platform {

std::filesystem::path homeDirectory();

// `path` with a leading "~" (alone or before a slash) replaced by the home folder.
std::string expandHome(const std::string& path);

}  // namespace bravik::platform
