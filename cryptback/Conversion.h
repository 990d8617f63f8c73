#pragma once
// The conversions of cryptback: one backup file to one destination file, or the ".$efs" files
// of a folder (and, recursively, of its subfolders) into a destination folder, the folder
// structure kept and ".$efs" taken off each name. An existing destination is overwritten only
// as the user answers (Y/N/A/S). Every failure is printed; only a destination that is not on
// an efs_raw NTFS mount ("Not NTFS+EFS disk") stops the run.
#include <filesystem>
#include <functional>

namespace bravik::cryptback {

class Conversion {
 public:
  enum class Answer { GoOn, Stop };

  // `readKey` gives one key without echo (-1 at the end of the input).
  explicit Conversion(std::function<int()> readKey) : readKey_(std::move(readKey)) {}

  Answer convertFile(const std::filesystem::path& source, const std::filesystem::path& destination);
  Answer convertFolder(const std::filesystem::path& folder, const std::filesystem::path& top,
                       const std::filesystem::path& destination, bool recursive);

 private:
  enum class Overwrite { Ask, All, None };

  void waitForKey();
  // The destination of a backup found below `top`, or empty when its name leaves no file name or
  // the path would leave `destination`.
  static std::filesystem::path destinationOf(const std::filesystem::path& file, const std::filesystem::path& top,
                                             const std::filesystem::path& destination);

  std::function<int()> readKey_;
  Overwrite overwrite_ = Overwrite::Ask;
  int depth_ = 0;
};

}  // namespace bravik::cryptback
