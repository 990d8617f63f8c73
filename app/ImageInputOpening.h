#pragma once
// The input an image of a source is read from. A volume, a partition or an image file is read
// through the analyser the factory opens for it, so the descriptor's replacement boot sector goes
// into the image and the image ends where the file system says the volume ends. On request, a
// whole disk and a source that no analyser takes are copied sector by sector, all of their
// sectors in their own sector size.
#include <memory>

#include "base/ResultCode.h"
#include "io/ImageInput.h"
#include "io/SourceInfo.h"

namespace bravik {

class OperationReport;

// The input for `source`, or null with `error` set (kNoAnalyser when no analyser takes it and
// `anySource` is false, or the source's own open error). Without `anySource` a whole disk is
// refused, and the analyser factory tells the user why a volume is not taken.
std::unique_ptr<ImageInput> openImageInput(SourceInfo& source, bool anySource, OperationReport* report,
                                           ResultCode& error);

}  // namespace bravik
