/*
 * Decides where a recovered file goes when its output path is taken. resolveConflict either
 * answers from the mode chosen earlier or prompts the user. An all-files answer is stored in the
 * mode, so later clashes for the same policy are not asked again. Renaming goes through
 * makeCopyName, which probes numbered names on disk.
 */
#include "recovery/NameConflictPolicy.h"

#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "base/TextFormat.h"
#include "platform/Folders.h"

namespace bravik {

namespace {
// "[Copy nnn]" is ten characters.
constexpr std::size_t kCopyMarkLength = 10;
}  // namespace

bool makeCopyName(const std::string& path, std::string& out, std::size_t outSize) {
  // The ten characters of the mark must fit with room left over: with outSize 1024, a path of at
  // most 1013 characters passes.
  if (path.size() + kCopyMarkLength >= outSize) return false;
  std::size_t extension = path.size();
  // The scan stops at the first separator, so only a dot in the last component counts:
  // "dir/photo.jpg" gives "dir/photo[Copy 001].jpg", and "dir.v2/readme" gives "dir.v2/readme[Copy
  // 001]".
  for (std::size_t i = path.size(); i > 0; --i) {
    const char c = path[i - 1];
    if (c == '\\' || c == '/' || c == ':') break;
    if (c == '.') {
      extension = i - 1;
      break;
    }
  }
  const std::string stem = path.substr(0, extension);
  const std::string suffix = path.substr(extension);
  for (int number = 1; number <= kMaxCopyNumber; ++number) {
    std::string candidate = stem + formatText("[Copy %03d]", {number}) + suffix;
    if (!platform::pathExists(candidate)) {
      out = std::move(candidate);
      return true;
    }
  }
  return false;
}

bool NameConflictPolicy::rename(const std::string& path, bool& useNewPath, std::string& newPath,
                                std::size_t newPathSize) {
  if (makeCopyName(path, newPath, newPathSize)) {
    useNewPath = true;
    return true;
  }
  prompter_.messageBox(formatText(resourceText(TextId::NoFreeCopyName), {path}),
                       resourceText(TextId::ProgramName), MessageIcon::Error, MessageButtons::Ok);
  return false;
}

bool NameConflictPolicy::resolveConflict(const std::string& path, bool& useNewPath,
                                         std::string& newPath, std::size_t newPathSize) {
  useNewPath = false;
  if (mode_ == Mode::OverwriteAll) return true;
  if (!platform::pathExists(path)) return true;
  switch (mode_) {
    case Mode::SkipAll:
      return false;
    case Mode::RenameAll:
      return rename(path, useNewPath, newPath, newPathSize);
    default:
      break;
  }
  switch (prompter_.fileExists(formatText(resourceText(TextId::FileExists), {path}))) {
    case FileExistsAnswer::Overwrite:
      return true;
    case FileExistsAnswer::OverwriteAll:
      mode_ = Mode::OverwriteAll;
      return true;
    case FileExistsAnswer::SkipAll:
      mode_ = Mode::SkipAll;
      return false;
    case FileExistsAnswer::RenameAll:
      mode_ = Mode::RenameAll;
      // The mode stays RenameAll even when no free copy name is found and this file is skipped.
      return rename(path, useNewPath, newPath, newPathSize);
    case FileExistsAnswer::Skip:
      break;
  }
  return false;
}

}  // namespace bravik
