#pragma once
// The walk of the $MFT: goes over every slot of the $MFT data and turns each base record into a
// folder or a file of the tree. The record-to-tree rule is shared with the extended search,
// which places the records it finds outside the $MFT through a walk of its own.
//
// A walk lives for one analysis (or one extended search); what must outlive it (the counters
// that hand out ids, where the walk ended, the root item) is kept in an MftWalkState that the
// analyser owns and saves with a session.
#include <cstdint>
#include <string>

#include "fs/AnalysisContext.h"
#include "fs/ClusterMarks.h"
#include "fs/FolderItem.h"

namespace bravik {

class NtfsAnalyzer;
namespace ntfs {
class FileRecord;
}

struct MftWalkState {
  // Files get ids from here on; directories keep their record numbers.
  static constexpr std::uint32_t kFirstFileId = 0x10000000;
  // Set in the ids of records found outside the $MFT.
  static constexpr std::uint32_t kFoundRecordBit = 0x20000000;

  // Slots walked and records found so far: the id of the next record.
  std::uint32_t recordCounter = 0;
  std::uint32_t nextFileId = kFirstFileId;
  // Slots the last $MFT walk went through.
  std::uint32_t recordsProcessed = 0;
  // Where in the $MFT data the last walk ended.
  std::uint64_t position = 0;
  // The root folder's top-level item once it appeared, and whether it was expanded.
  TreeItem rootItem = 0;
  bool rootExpanded = false;
};

class MftWalk {
 public:
  // `marks` receives the first cluster of every existing file with data.
  MftWalk(NtfsAnalyzer& analyser, AnalysisContext& context, MftWalkState& state,
          ClusterMarks& marks);

  // Walks the first `total` bytes of the $MFT data from its first slot. Returns Ok (also when
  // the user stopped it), or the error that ended the walk early.
  ResultCode walkMft(std::uint64_t total);

  // Turns one base record into a folder or a file of the tree: its first name that is neither
  // DOS nor marked to be passed over (following the attribute list into extension records),
  // under the folder its name's parent reference gives (metafiles of the root under the
  // metafiles folder; a parent not met yet as a "$$folder_N" placeholder, moved into place when
  // its directory turns up). `id` is the record's id in and, for a directory found outside the
  // $MFT that names its own number, the id it was given out. `nameOut` (optional) receives the
  // chosen name. `forceDeleted` lists the entry as deleted; a non-zero `namespaceFlag` (records
  // found outside the $MFT) keeps parents above the metafiles in the ids of found records.
  void placeRecord(ntfs::FileRecord& record, std::uint32_t& id, std::string* nameOut,
                   bool forceDeleted, std::uint32_t namespaceFlag);

  // From here on the counter gives ids of records found outside the $MFT (once a walk ran).
  void beginFoundRecords();
  // Counts a record found outside the $MFT and, when `usable` and a base record, places it as
  // deleted.
  void placeFoundRecord(ntfs::FileRecord& record, bool usable);

  // Remembers the root folder's item once it appears (and selects it), and expands it once it
  // has children.
  void noteRootItem();

 private:
  struct Facts;
  void showProgress(std::uint64_t position, std::uint32_t shift);
  // Reads the slot at `position` and places its record; false when the walk cannot go on
  // (`result` then holds why).
  bool walkSlot(ntfs::FileRecord& record, std::uint64_t& position, ResultCode& result);
  // Builds the free-space maps of this analyser and of the one that estimates chances, when
  // `name` is the $Bitmap met among the first records.
  void noteBitmap(const std::string& name, const ntfs::FileRecord& record);
  bool gatherNamedFacts(ntfs::FileRecord& record, Facts& facts);
  // The folder `parentId` names, made as a deleted "$$folder_N" placeholder when not met yet.
  Ref<FolderItem> parentFolder(std::uint32_t parentId);
  void listDirectory(const ntfs::FileRecord& record, std::uint32_t id, const Facts& facts,
                     bool deleted, const Ref<FolderItem>& parent);
  // Shows a directory met before under `facts.name` too, or resolves its placeholder.
  void relistDirectory(FolderItem& folder, const Facts& facts, bool deleted,
                       const Ref<FolderItem>& parent);
  void listFile(ntfs::FileRecord& record, const Facts& facts, bool deleted,
                const Ref<FolderItem>& parent);

  NtfsAnalyzer& analyser_;
  AnalysisContext& context_;
  MftWalkState& state_;
  ClusterMarks& marks_;
  // The analyser that estimates chances, when it reads NTFS: its free-space map is built from
  // the same $Bitmap.
  NtfsAnalyzer* chanceAnalyser_ = nullptr;
  bool bitmapFound_ = false;
};

}  // namespace bravik
