#pragma once
// Whether the disk or image under an analyser ends before the volume its boot sector or header
// describes: the usual reason an analysis of a truncated image file stops on an error the file
// system itself reports (a metafile that cannot be read in full, say).
#include "fs/FsAnalyzer.h"

namespace bravik {

// True when the volume's last sector (by the analyser's own count) cannot be delivered because
// the source ends first. An unreadable sector there (a medium error) is not counted: that is a
// damaged disk, not a short one. False when the volume's size is unknown.
bool sourceEndsBeforeVolume(FsAnalyzer& analyser);

}  // namespace bravik
