#pragma once
// The user's choices that change what an analysis does. The front end fills them from its
// settings (bUseFileType, bExtSearchFRecords, bFullExtAnalyzing, bExtSearchRecBin,
// cpdarrNotSelFileTypes) and hands them to every analyser it creates; the defaults are the
// settings' defaults.
#include <cstdint>
#include <vector>

namespace bravik {

struct AnalysisOptions {
  // FAT: test the first cluster of a deleted file against the types its extension names.
  bool useFileType = true;
  // NTFS extended search (the explicit one; the continuation after every analysis always looks
  // for records and always scans used clusters): look for lost file records...
  bool searchFileRecords = true;
  // ...and also scan used clusters of a partition found on a disk.
  bool fullAnalysing = true;
  // The FAT analysis and the explicit NTFS extended search: look for recycle-bin index records
  // in the clusters they pass over (bExtSearchRecBin).
  bool searchRecycleRecords = true;
  // Signature types that no search looks for (the signature library's type ids).
  std::vector<std::uint32_t> excludedTypes;
};

}  // namespace bravik
