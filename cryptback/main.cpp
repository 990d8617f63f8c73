// cryptback: restores the encrypted-file backups (".$efs") that Bravik's recovery writes as
// encrypted files on an NTFS volume mounted by ntfs-3g with the option efs_raw.
#include <cstdio>
#include <filesystem>
#include <string>

#include "cryptback/Conversion.h"
#include "platform/Terminal.h"

namespace {

// Takes /R, /r, -R, -r or a bare lowercase r.
bool isRecursionSwitch(const std::string& a) { return a == "/R" || a == "/r" || a == "-R" || a == "-r" || a == "r"; }

}  // namespace

int main(int argc, char** argv) {
  std::printf("cryptback 1.0 - restores encrypted-file backups (.$efs) onto an ntfs-3g efs_raw volume\n");
  if (argc < 3) {
    std::printf("Usage: cryptback <source.$efs> <destination>\n");
    std::printf("   or: cryptback [/R] <source folder> <destination folder>\n");
    std::printf("         /R - Performs operation on specified folder and all subfolders.\n");
    return 0;
  }
  namespace fs = std::filesystem;
  // With four or more arguments, argv[1] is always taken as the switch place and skipped, but
  // recursion is on only when it is a recognised switch.
  const bool recursive = argc >= 4 && isRecursionSwitch(argv[1]);
  const int first = argc >= 4 ? 2 : 1;
  const fs::path source = argv[first], destination = argv[first + 1];
  std::error_code ec;
  if (!fs::exists(source, ec)) {
    std::printf("Error: %s not found.\n", source.c_str());
    return 0;
  }
  bravik::cryptback::Conversion conversion(bravik::platform::readKeyWithoutEcho);
  if (fs::is_directory(source, ec)) {
    // Making both paths absolute and normal lets destinationOf's lexical relative paths line up.
    // The start folder also serves as the root that relative names are measured from.
    const fs::path top = fs::absolute(source, ec).lexically_normal();
    conversion.convertFolder(top, top, fs::absolute(destination, ec).lexically_normal(), recursive);
  } else {
    // A single file keeps the destination exactly as given; no extension is cut and no folder is
    // joined.
    conversion.convertFile(source, destination);
  }
  std::fflush(stdout);
  return 0;
}
