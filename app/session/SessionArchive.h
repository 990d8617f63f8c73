#pragma once
// The content of a session file, in order: int32 300; the analysed volume's descriptor in its
// session wrapper (partitions/DescriptorArchive.h); the folder map with every folder and its
// files (fs/FolderMap.h); the folder tree as shown (SessionTree.h); the analyser's own state
// (its saveState record, which carries what its deep analysis already searched and the files
// its signature search found). Every record starts with its own version word.
#include <cstdint>

#include "base/RefCounted.h"
#include "base/ResultCode.h"
#include "fs/AnalysisContext.h"
#include "fs/FsAnalyzer.h"
#include "io/Archive.h"
#include "io/SourceInfo.h"

namespace bravik {

inline constexpr std::int32_t kSessionVersion = 300;

// Writes the whole session of `analyser` over the model of `context` (read under the shared
// tree lock). rc::NoDescriptor without a volume; kTreeItemUnreadable or the analyser's code when
// a part cannot be written.
ResultCode writeSession(ArchiveWriter& out, SourceInfo* volume, FsAnalyzer& analyser,
                        AnalysisContext& context);

// Reads the version word and the saved volume's descriptor. rc::UnsupportedVersion for another
// version (a damaged file or one of another kind), the descriptor's own code, or
// kSessionNoVolume when the file holds none; `saved` is set only on success.
ResultCode readSessionVolume(ArchiveReader& in, Ref<SourceInfo>& saved);

// Restores what follows the descriptor into the model of `context` and into `analyser` (made for
// the matched volume): the map is cleared and loaded, the tree items are made and bound, the
// analyser's state re-binds to them. Each step only after the one before succeeded; the first
// failure is returned and what was restored until then stays.
ResultCode restoreSession(ArchiveReader& in, FsAnalyzer& analyser, AnalysisContext& context);

}  // namespace bravik
