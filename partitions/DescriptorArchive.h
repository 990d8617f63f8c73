#pragma once
// A descriptor inside a session: version 300, the descriptor's kind, then its own record. Only
// volumes, image files and partitions can be stored; a whole disk cannot.
#include "io/Archive.h"
#include "io/SourceInfo.h"

namespace bravik {

// Writes `descriptor`; 0x85670D02 when there is none.
ResultCode saveDescriptor(ArchiveWriter& out, SourceInfo* descriptor);
// Reads a descriptor into `loaded`. On any failure `loaded` stays empty: 0x85670D04 for another
// wrapper version, 0x85670D05 for a kind other than volume, image or partition, 0x85670D03 for
// a damaged record, or the descriptor's own result.
ResultCode loadDescriptor(ArchiveReader& in, Ref<SourceInfo>& loaded);

}  // namespace bravik
