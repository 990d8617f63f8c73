#pragma once
// The list file of a split image (a name containing ".sdsk"): a text whose first line is the
// image's total sector count in decimal, then one line per part holding the part's name suffix
// (".sd00", ".sd01", ... in upper-case hexadecimal). A part's path is the list's path without its
// last extension followed by the suffix, so every part lies beside its list: a suffix with a
// '/', a ".." or a control character is refused. Trailing white space (a carriage return
// included) is ignored, and an empty line ends the list.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/ResultCode.h"

namespace bravik {

struct SplitImageList {
  std::uint64_t totalSectors = 0;
  std::vector<std::string> partPaths;
};

// The list path without the last extension of its file name ("/a/disk.sdsk" gives "/a/disk"; a
// dot in a folder name is not an extension).
std::string splitImageBase(const std::string& listPath);

// Reads the list's text; `base` is what the parts' suffixes are appended to. Returns 0, or
// rc::ImageDamaged for an empty text, a first line that is not a decimal count, a line longer
// than 1023 characters or a suffix that would leave the list's folder.
ResultCode parseSplitImageList(std::string_view text, const std::string& base, SplitImageList& list);

// Reads the list file at `listPath`: 0, the system error that kept it from being read, or
// rc::ImageDamaged as above (also for a list larger than 1 MiB).
ResultCode readSplitImageList(const std::string& listPath, SplitImageList& list);

}  // namespace bravik
