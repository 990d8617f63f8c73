#pragma once
// The copy of the main window's file filter that a recovery job takes when it starts. The window
// offers no filter yet, so the copy takes every file and never limits the view to existing files.
#include "fs/FileItem.h"

namespace bravik {

class RecoveryFilter {
 public:
  bool accepts(const FileItem&) const { return true; }
  bool showsExistingOnly() const { return false; }
};

}  // namespace bravik
