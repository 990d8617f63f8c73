#pragma once
// Folders of the output side: whether a path is taken, creating one folder, removing a folder
// tree that an unfinished operation created, and making a user's path absolute.
#include <string>

#include "base/ResultCode.h"

namespace bravik::platform {

// True when anything (file, folder, link, even a dangling one) exists at `path`.
bool pathExists(const std::string& path);
// Creates the folder `path` (permissions 0777 less the umask); its parent must exist. Returns 0
// or a Windows error number (80 when something already exists there).
ResultCode createFolder(const std::string& path);
// Removes `path` and everything inside it; links are removed, never followed.
void removeTree(const std::string& path);
// `path` made absolute against the working folder, with "." and ".." components and repeated
// slashes resolved lexically; "" for an empty path.
std::string absolutePath(const std::string& path);

}  // namespace bravik::platform
