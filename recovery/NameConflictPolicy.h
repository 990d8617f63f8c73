#pragma once
// What a recovery job does when an output file already exists: ask the user (the start), or,
// once the user chose so, overwrite, skip or rename every later clash of the job.
#include <cstddef>
#include <string>

#include "base/Prompter.h"

namespace bravik {

// The buffer size the writer's paths live in.
inline constexpr std::size_t kRecoveryNameBuffer = 1024;
// Copy names run from [Copy 001] to [Copy 998].
inline constexpr int kMaxCopyNumber = 998;

// A free name for a copy of `path`: "[Copy %03d]" inserted before the extension (the part from
// the last "." of the last component), for the lowest free number from 1 to 998. False when the
// path plus 10 characters would not fit `outSize`, or every number is taken.
bool makeCopyName(const std::string& path, std::string& out,
                  std::size_t outSize = kRecoveryNameBuffer);

class NameConflictPolicy {
 public:
  enum class Mode { Ask = 0, OverwriteAll = 1, SkipAll = 2, RenameAll = 3 };

  explicit NameConflictPolicy(Prompter& prompter, Mode mode = Mode::Ask)
      : prompter_(prompter), mode_(mode) {}

  // True: write to `path`, or to `newPath` when `useNewPath` is set. False: skip the file.
  // Overwrite-all answers true without looking at the disk.
  bool resolveConflict(const std::string& path, bool& useNewPath, std::string& newPath,
                       std::size_t newPathSize = kRecoveryNameBuffer);
  Mode mode() const { return mode_; }

 private:
  bool rename(const std::string& path, bool& useNewPath, std::string& newPath,
              std::size_t newPathSize);

  Prompter& prompter_;
  Mode mode_;
};

}  // namespace bravik
