#pragma once
// The recycle-bin scan: after an NTFS or FAT analysis (and again after the search of free
// clusters) it finds the bin folders under the root folder in the tree the analysis built, reads
// their index files and lists each entry it can match a second time, under its former name, in
// the recycle-bin pseudo-folder (kRecycleFolderId). Files are listed with the id, location, size,
// times and deleted flag of the file in the bin; folders are shown with everything under them by
// copies of their tree items. The entries stay in their bin folders as well.
//
// Bins: RECYCLED and RECYCLER (and their per-user "S-..." sub-folders) with an INFO2 index
// (Info2Record.h): an entry lies in the bin as "Dc7.txt" (drive letter, record number, former
// extension) or, a folder, "Dc7". $Recycle.Bin: each item has its own index "$I..." beside the
// item "$R..." (RecycleIndexFile.h).
//
// The extended form handles only RECYCLED and RECYCLER folders holding an INFO2 file: instead of
// reading the index it reads the records queued by the search of free clusters
// (RecycleRecordSearch), skipping those inside the INFO2 sectors the plain scan read.
//
// Damaged index files add a warning line naming the file and the fault; everything else that
// does not match (a stream that cannot be opened, a short read, a record naming no bin entry)
// just adds nothing.
#include <cstdint>

#include "base/ResultCode.h"
#include "fs/AnalysisContext.h"
#include "fs/recycle/RecycleRecordSearch.h"

namespace bravik {

class FsAnalyzer;

namespace recycle {

// rc::Ok, or kNoRecycleFolder when the map holds no recycle-bin pseudo-folder. The plain form
// starts the list of INFO2 ranges afresh.
ResultCode scanRecycleBins(FsAnalyzer& analyser, RecycleRecordSearch& search,
                           AnalysisContext& context, std::uint32_t rootFolderId, bool extended);

}  // namespace recycle
}  // namespace bravik
