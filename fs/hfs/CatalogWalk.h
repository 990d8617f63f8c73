#pragma once
// The listing of an HFS-family catalog: every leaf node in file order, first the nodes the
// tree's map marks used, then the free ones. Folder records become folders (with their catalog
// ids), file records files of their parent folder; thread records are passed over. A parent not
// met yet becomes a deleted "$$folder_N" placeholder at the top level, moved into place when its
// record turns up. Records of free nodes are stale: they are listed as deleted, except files
// whose id a used node lists too (older copies of the same record, left behind when records
// moved between nodes). A hard link takes the content and size of the indirect node file it
// names once the walk has met every record.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fs/AnalysisContext.h"
#include "fs/ClusterMarks.h"
#include "fs/FolderItem.h"
#include "fs/hfs/BTreeFile.h"
#include "fs/hfs/CatalogRecord.h"

namespace bravik {

class HfsAnalyzer;

namespace hfs {

class CatalogWalk {
 public:
  // `nextFileId` hands out file ids; `marks` receives the first block of every existing file with
  // data; `rootItem` is the root pseudo-folder's item.
  CatalogWalk(HfsAnalyzer& analyser, AnalysisContext& context, std::uint32_t& nextFileId,
              ClusterMarks& marks, TreeItem rootItem);

  // Walks the catalog; Ok also when stopped by the cancel request, else the code of the node
  // read that ended the walk.
  ResultCode walk(BTreeFile& catalog);

 private:
  // One pass over the nodes whose map state is `used`.
  ResultCode pass(BTreeFile& catalog, bool used, std::uint64_t& nodesSeen);
  void placeRecord(const CatalogRecord& record, std::uint64_t offset, bool deleted);
  Ref<FolderItem> parentFolder(std::uint32_t parentId);
  void listFolder(const CatalogRecord& record, std::uint64_t offset, bool deleted,
                  const Ref<FolderItem>& parent);
  // Shows a folder met before under `record`'s name too, or resolves its placeholder.
  void relistFolder(FolderItem& folder, const CatalogRecord& record, std::uint64_t offset,
                    bool deleted, const Ref<FolderItem>& parent);
  void listFile(const CatalogRecord& record, std::uint64_t offset, bool deleted,
                const Ref<FolderItem>& parent);
  void expandRootOnce();
  // Points every hard link placed at the record of its indirect node file.
  void resolveLinks();

  HfsAnalyzer& analyser_;
  AnalysisContext& context_;
  std::uint32_t& nextFileId_;
  ClusterMarks& marks_;
  TreeItem rootItem_;
  bool rootExpanded_ = false;
  std::uint32_t entries_ = 0;
  std::uint32_t progressShift_ = 0;
  // Ids of the files that used nodes list, sorted once the first pass ends.
  std::vector<std::uint32_t> liveFileIds_;
  // Hard links placed (folder id, file id, indirect node number) and the live indirect node
  // files met (number: record offset and size).
  struct Link {
    std::uint32_t folderId;
    std::uint32_t fileId;
    std::uint32_t node;
  };
  std::vector<Link> links_;
  std::map<std::uint32_t, std::pair<std::uint64_t, std::uint64_t>> indirectNodes_;
};

}  // namespace hfs
}  // namespace bravik
