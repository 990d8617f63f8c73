#pragma once
// The library's three tables: the types, the folders they are shown in, and the links between
// them. Their display names start as string numbers and are replaced by the loaded texts once
// (DisplayNames.cpp).
#include "sigprobe/SigProbe.h"

namespace sigprobe {

inline constexpr int kTypeCount = 62;
inline constexpr int kFolderCount = 12;
inline constexpr int kTreeLinkCount = 61;

extern TypeInfo gTypes[kTypeCount];
extern FolderInfo gFolders[kFolderCount];
extern TreeLink gTreeLinks[kTreeLinkCount];

}  // namespace sigprobe
