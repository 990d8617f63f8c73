#pragma once
// The refusal to write a disk image onto what it is read from: the block device behind the
// source (or a file on it), the image file the source reads, or one of a split source's parts.
#include <string>

#include "io/SourceInfo.h"

namespace bravik {

// True when writing an image to `imagePath` would write onto the source `source` reads.
bool imageOntoSource(const std::string& imagePath, SourceInfo& source);

}  // namespace bravik
