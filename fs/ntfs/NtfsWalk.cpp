// The analysis: a walk over every slot of the $MFT data that turns each base record into a folder
// or a file of the tree, and the record-to-tree rule it shares with the extended search.
#include <algorithm>
#include <chrono>
#include <strings.h>

#include "services/OperationReport.h"
#include "services/ResourceLibrary.h"
#include "base/TextFormat.h"
#include "fs/TreeLock.h"
#include "fs/ntfs/NtfsAnalyzer.h"
#include "base/Utf16Text.h"
#include "base/Endian.h"
#include "io/SectorSource.h"
#include "fs/SignatureSearch.h"

namespace bravik {

using namespace ntfs;

namespace {

// Parent record number that puts a name in the volume root; processRecord moves metafile names
// found there into the metafiles folder.
constexpr std::uint32_t kRootRecord = 5;
// Parent numbers from 0 to this one keep their plain value when processRecord copies the id's high
// bits onto parents.
constexpr std::uint32_t kLastMetafileRecord = 11;
// The top four bits of an id. processRecord copies them onto parent and own record numbers so that
// those keys fall in the same high-bit group as the id.
constexpr std::uint32_t kIdFlags = 0xF0000000;
// Progress and status are refreshed on the records counted 0, 101, 202 and so on.
constexpr std::uint32_t kProgressSlots = 101;
// $Bitmap is looked for only among the first 32 slots of the walk.
constexpr std::uint32_t kBitmapSearchRecords = 32;
// Caps the bytes readValue copies from any attribute value. A longer value is cut, not rejected.
constexpr std::uint32_t kMaxValueRead = 4096;

const char* const kMetafileNames[] = {"$MFT",  "$MFTMirr", "$LogFile", "$Volume",
                                      "$AttrDef", ".",      "$Bitmap",  "$Boot",
                                      "$BadClus", "$Secure", "$UpCase", "$Extend"};

bool isMetafileName(const std::string& name) {
  // Only names that start with '$' are compared with the list, and the comparison is exact and
  // case-sensitive.
  if (name.empty() || name[0] != '$') return false;
  for (const char* m : kMetafileNames)
    if (name == m) return true;
  return false;
}

std::uint64_t fileTimeNow() {
  using namespace std::chrono;
  const auto since1970 = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  // Dividing nanoseconds by 100 gives 100-nanosecond ticks. The added constant puts them on the
  // scale of the record times, and the result dates the synthetic folders.
  return static_cast<std::uint64_t>(since1970 / 100) + 116444736000000000ull;
}

// What processRecord gathers from a record's attributes.
struct RecordFacts {
  // Read from offsets 0 and 8 of the $STANDARD_INFORMATION value; they stay zero when that
  // attribute is absent.
  std::uint64_t creation = 0, modification = 0;
  // Set once a usable name is taken, which also ends the attribute walk.
  bool named = false;
  std::string name;
  // Low 32 bits of the parent reference at offset 0 of the name value.
  std::uint32_t parent = 0;
  // Flags word at offset 56 of the name value; kNameIsDirectory decides between a folder and a
  // file.
  std::uint32_t flags = 0;
  // Times at offsets 8 and 16 of the name value, used when the standard times are zero.
  std::uint64_t nameCreation = 0, nameModification = 0;
};

// Reads the value of an attribute (resident, or through the record's data for a non-resident
// one), at most kMaxValueRead bytes. False when it cannot be read.
bool readValue(FileRecord& record, const Attribute& a, std::vector<std::uint8_t>& out) {
  if (!a) return false;
  if (!a.nonResident()) {
    const std::uint8_t* value = a.value();
    if (!value) return false;
    // A resident value is copied from the record itself, truncated to kMaxValueRead bytes.
    out.assign(value, value + std::min(a.valueLength(), kMaxValueRead));
    return true;
  }
  // A non-resident value is read from offset 0 into a buffer of its capped data size; a short read
  // gives false.
  out.assign(static_cast<std::size_t>(std::min<std::uint64_t>(a.dataSize(), kMaxValueRead)), 0);
  return record.readData(a.type(), nullptr, out.data(), 0, static_cast<std::uint32_t>(out.size()),
                         nullptr) == out.size();
}

// Walks the attributes of `record` up to the first type above $FILE_NAME: times from
// $STANDARD_INFORMATION, the first name that is neither DOS nor marked to be passed over. False
// when a value cannot be read (the record is then abandoned).
bool gatherFacts(FileRecord& record, RecordFacts& facts) {
  bool ok = true;
  std::vector<std::uint8_t> value;
  record.forEachAttribute([&](std::uint32_t type, const Attribute& a) {
    // Returning false stops forEachAttribute, so the walk ends at the first type above $FILE_NAME.
    if (type > AttrFileName) return false;
    // A damaged attribute inside the walked range abandons the whole record.
    if (!a) {
      ok = false;
      return false;
    }
    if (type == AttrStandardInformation) {
      // Fewer than 16 bytes cannot hold both times.
      if (!readValue(record, a, value) || value.size() < 16) {
        ok = false;
        return false;
      }
      facts.creation = le64(value.data());
      facts.modification = le64(value.data() + 8);
      return true;
    }
    if (type != AttrFileName) return true;
    const std::uint64_t size = a.nonResident() ? a.dataSize() : a.valueLength();
    // Name values that are empty or longer than 4095 bytes are passed over, not treated as errors.
    if (size < 1 || size > 4095) return true;
    // Byte 64 is the name length in UTF-16 units, and the name starts at 66. For example, a length
    // of 8 needs 66 + 16 = 82 bytes.
    if (!readValue(record, a, value) || value.size() < 66 || 66u + 2u * value[64] > value.size()) {
      ok = false;
      return false;
    }
    const std::uint32_t flags = le32(value.data() + 56);
    // Skipped names and DOS-namespace names keep the walk going, so a later long name can still be
    // taken.
    if ((flags & kNameSkipped) || value[65] == kDosNamespace) return true;
    facts.named = true;
    facts.name = utf16LeToUtf8(value.data() + 66, value[64]);
    facts.parent = le32(value.data());
    facts.flags = flags;
    facts.nameCreation = le64(value.data() + 8);
    facts.nameModification = le64(value.data() + 16);
    // The first usable name wins, and any later names are ignored.
    return false;
  });
  return ok;
}

// True when `folder` is already shown as `name` under one of `parent`'s items (at the top level
// when there is no parent).
bool shownAs(const TreeWindow& tree, const FolderItem& folder, const std::string& name,
             const FolderItem* parent) {
  // With no parent, the only candidate is 0, the value tree.parent gives for a top-level item.
  const std::vector<TreeItem> parents = parent ? parent->boundItems() : std::vector<TreeItem>{0};
  for (TreeItem item : folder.boundItems()) {
    const TreeItem up = tree.parent(item);
    bool under = false;
    for (TreeItem p : parents) under = under || p == up;
    // The compare ignores case, so "Foo" and "FOO" under the same parent count as already shown.
    if (under && strcasecmp(tree.itemText(item).c_str(), name.c_str()) == 0) return true;
  }
  return false;
}

}  // namespace

void NtfsAnalyzer::processRecord(FileRecord& record, std::uint32_t& id, AnalysisContext& context,
                                 std::string* nameOut, bool forceDeleted,
                                 std::uint32_t namespaceFlag) {
  // forceDeleted marks the record deleted even when its in-use flag is set.
  const bool deleted = forceDeleted || !record.inUse();
  std::uint64_t size = 0, allocated = 0;
  record.sizes(AttrData, nullptr, size, allocated);
  RecordFacts facts;
  // A record whose attributes cannot be read adds nothing to the tree.
  if (!gatherFacts(record, facts)) return;
  if (!facts.named) {
    // The name may live in an extension record.
    for (const ListEntry& entry : record.listEntries()) {
      // Only entries of the two types gatherFacts uses are followed. Entries held by this record
      // were already walked.
      if (entry.type != AttrStandardInformation && entry.type != AttrFileName) continue;
      if (record.holderOf(entry) == &record) continue;
      FileRecord* extension = record.extension(entry.record);
      if (!extension) continue;
      // A read failure in an extension abandons the record. A successful extension walk can
      // overwrite the times taken from the base record.
      if (!gatherFacts(*extension, facts)) return;
      if (facts.named) break;
    }
    // A record with no usable name anywhere is left out.
    if (!facts.named) return;
  }
  // Names stay as found (with U+FFFD for damaged UTF-16): the recovery writer makes them safe
  // for the output folder.
  const std::string& name = facts.name;
  const bool isDir = (facts.flags & kNameIsDirectory) != 0;
  if (nameOut) *nameOut = name;
  // Zero standard times fall back to the times stored with the name.
  if (facts.creation == 0) facts.creation = facts.nameCreation;
  if (facts.modification == 0) facts.modification = facts.nameModification;

  std::uint32_t parentId = facts.parent;
  // The id's high bits go onto the parent number, except for metafile parents 0 to 11. For
  // example, id 0x10000020 with parent 40 gives parent 0x10000028.
  if (namespaceFlag != 0 && facts.parent > kLastMetafileRecord) parentId = facts.parent | (id & kIdFlags);
  FolderMap& folders = *context.folders;
  if (parentId == kRootRecord) {
    // Metafile names found directly under the root are listed in the metafiles folder instead.
    if (isMetafileName(name)) parentId = kMetafilesFolderId;
    // A further "." entry for the root is dropped once the root folder exists.
    if (name == "." && folders.find(kRootRecord)) return;
  }
  // A folder with high bits takes its own record number and keeps those bits, so its key matches
  // parent numbers that children build the same way.
  if (isDir && (id & kIdFlags) != 0) {
    const std::int64_t own = record.ownRecordNumber();
    if (own != -1) id = static_cast<std::uint32_t>(own) | (id & kIdFlags);
  }
  const TreeContext tree = context.treeContext();
  Ref<FolderItem> parent;
  // A record that names itself as parent gets no parent. A folder like this goes to the top level,
  // and a file like this is dropped further down.
  if (parentId != id) {
    parent = folders.find(parentId);
    // An unknown parent becomes a deleted top-level placeholder named from its number. It has no
    // location, so a later record for that number fills it in.
    if (!parent) {
      parent = makeRef<FolderItem>(parentId);
      parent->setDeleted(true);
      addTopLevel(tree, *parent, formatText("$$folder_%u", {parentId}), true, kTreeLast);
      folders.insert(parentId, parent);
    }
  }
  if (isDir) {
    if (Ref<FolderItem> folder = folders.find(id)) {
      // A placeholder turns into this folder: it is resolved, given times and a deleted state,
      // then moved under its real parent or renamed where it stands.
      if (folder->location.kind() == NoLocation) {
        folder->markResolved();
        folder->setTimes(facts.creation, facts.modification);
        folder->setDeleted(deleted);
        if (parent)
          moveUnder(tree, *folder, name, deleted, *parent);
        else
          renameInPlace(tree, *folder, name, deleted);
      } else if (!shownAs(*context.tree, *folder, name, parent.get())) {
        // A known folder reached under another name gets one more tree item, unless an item with
        // that name already sits under the parent.
        if (parent) {
          addChild(tree, *folder, name, deleted, parent.get());
          if (deleted) markAncestors(tree, *parent);
        } else {
          addTopLevel(tree, *folder, name, deleted, kTreeLast);
        }
      }
      return;
    }
    // On first sighting the folder is keyed by id, so children met later attach to it.
    Ref<FolderItem> folder = makeRef<FolderItem>(id);
    folder->location = record.location();
    folder->setTimes(facts.creation, facts.modification);
    folder->setDeleted(deleted);
    folders.insert(id, folder);
    if (parent) {
      addChild(tree, *folder, name, deleted, parent.get());
      if (deleted) markAncestors(tree, *parent);
    } else {
      addTopLevel(tree, *folder, name, deleted, kTreeLast);
    }
    return;
  }
  // A file needs a parent folder.
  if (!parent) return;
  // File ids count up from kFirstFileId, which analyse resets.
  const std::uint32_t fileId = nextFileId_++;
  if (context.treeLock) {
    placeFile(tree, *context.treeLock, *parent, fileId, record.location(), name, size,
              facts.creation, facts.modification, deleted);
  } else {
    // Without a shared lock in the context, a local TreeLock covers this one placement.
    TreeLock lock(false);
    placeFile(tree, lock, *parent, fileId, record.location(), name, size, facts.creation,
              facts.modification, deleted);
  }
  // For a live, non-empty file, the cluster of VCN 0 of its data is marked. LCNs outside
  // 0..UINT32_MAX are not marked because the mark takes a 32-bit number.
  if (!deleted && size != 0) {
    VcnMapping mapping;
    if (record.mapVcn(AttrData, nullptr, 0, mapping) && mapping.lcn >= 0 && mapping.lcn <= UINT32_MAX)
      marks_.set(static_cast<std::uint32_t>(mapping.lcn));
  }
}

bool NtfsAnalyzer::signaturesAvailable() {
  const SignatureSearch* library = signatureSearch();
  return library && library->isBound();
}

void NtfsAnalyzer::noteRootItem(AnalysisContext& context) {
  TreeWindow& tree = *context.tree;
  if (rootItem_ == 0) {
    if (Ref<FolderItem> root = context.folders->find(kRootRecord)) {
      for (TreeItem item : root->boundItems())
        if (tree.parent(item) == 0) rootItem_ = item;
      // Each flag keeps its step from repeating on every record: the item is selected once, then
      // expanded the first time it has a child.
      if (rootItem_ != 0) tree.select(rootItem_);
    }
  }
  if (rootItem_ != 0 && !rootExpanded_ && tree.firstChild(rootItem_) != 0) {
    tree.expand(rootItem_, true);
    rootExpanded_ = true;
  }
}

ResultCode NtfsAnalyzer::analyse(AnalysisContext& context) {
  // State is reset so that a repeated analysis starts from the first slot.
  recordsProcessed_ = 0;
  position_ = 0;
  headStart_ = headEnd_ = tailStart_ = tailEnd_ = -1;
  rootItem_ = 0;
  rootExpanded_ = false;
  OperationReport* report = context.report;
  // Another NTFS analyser given as the chance analyser has its free-space map dropped now and
  // rebuilt from $Bitmap during the walk. chanceLock, when present, guards each of these calls.
  auto* chanceNtfs = context.chanceAnalyser && context.chanceAnalyser->kind() == FsNtfs
                         ? static_cast<NtfsAnalyzer*>(context.chanceAnalyser)
                         : nullptr;
  if (chanceNtfs) {
    std::unique_lock<std::mutex> hold;
    if (context.chanceLock) hold = std::unique_lock<std::mutex>(*context.chanceLock);
    chanceNtfs->dropFreeSpaceMap();
  }
  if (context.cancelled()) return rc::Ok;
  std::uint64_t total = 0, allocated = 0;
  // The walk fails when the $MFT is not loaded, its $DATA sizes cannot be read, or both sizes are
  // zero. A zero data size with a nonzero allocation uses the allocation instead.
  if (!mftLoaded() || !mftRecord_.sizes(AttrData, nullptr, total, allocated) ||
      (total == 0 && allocated == 0)) {
    if (report) report->addResourceLine(ReportLineKind::Error, TextMftSizeUnknown);
    return kMftSizeUnknown;
  }
  if (total == 0) total = allocated;
  if (report && !signaturesAvailable()) report->addResourceLine(ReportLineKind::Warning, TextNoSignatureLibrary);
  // The $MFT lies on the volume: a size beyond it (runs that map the same clusters again and
  // again) would only repeat records.
  total = std::min(total, totalSectors() * bytesPerSector());
  // Progress counts in 32 bits, so above 0x0FFFFFFF bytes the positions are divided by 16. For
  // example, 0x40000000 bytes gives a range of 0x4000000.
  const std::uint32_t shift = total > 0x0FFFFFFF ? 4 : 0;
  if (context.progress) context.progress->setRange(static_cast<std::uint32_t>(total >> shift));
  recordCounter_ = 0;
  nextFileId_ = kFirstFileId;
  const bool onDisk = source() && source()->Descriptor() &&
                      source()->Descriptor()->Kind() == SourceKind::Partition;
  // Bad records are warnings when a partition is read directly, and errors otherwise.
  const ReportLineKind badRecordLevel = onDisk ? ReportLineKind::Warning : ReportLineKind::Error;
  if (report) report->addResourceLine(ReportLineKind::Plain, TextAnalysingMft);

  const std::uint64_t now = fileTimeNow();
  const TreeContext tree = context.treeContext();
  metafiles_ = makeRef<FolderItem>(kMetafilesFolderId);
  metafiles_->setTimes(now, now);
  // The folder goes into the map only if its tree item was made. Otherwise metafiles_ is cleared,
  // and processRecord makes a placeholder for that id when a metafile names it.
  if (addTopLevel(tree, *metafiles_, resourceText(TextMetafilesFolder), false, kTreeLast) != 0)
    context.folders->insert(kMetafilesFolderId, metafiles_);
  else
    metafiles_ = nullptr;

  ResultCode result = rc::Ok;
  bool walkFailed = false;
  bool bitmapFound = false;
  FileRecord record(*this);
  std::string name;
  // The position advances by the next offset each load reports, not by a fixed record size.
  for (std::uint64_t position = 0; position < total;) {
    if (context.cancelled()) break;
    if (recordCounter_ % kProgressSlots == 0) {
      if (context.progress) context.progress->setPosition(static_cast<std::uint32_t>(position >> shift));
      if (context.status)
        context.status->setStatusText(formatText(resourceText(TextAnalysingCount), {recordCounter_}));
    }
    std::uint64_t next = 0;
    const ResultCode code = record.loadFromMft(mftRecord_, position, next, report);
    // kSkipRecord moves past an unusable slot; any other failure ends the walk with that code.
    if (failed(code) && code != kSkipRecord) {
      if (report)
        report->addResourceLine(badRecordLevel, TextRecordError, {code, static_cast<unsigned long long>(position)});
      result = code;
      walkFailed = true;
      break;
    }
    // A position that does not grow would loop for ever.
    if (next <= position) {
      if (report)
        report->addResourceLine(ReportLineKind::Warning, TextWalkStuck, {kWalkStuck, static_cast<unsigned long long>(position)});
      result = kWalkStuck;
      walkFailed = true;
      break;
    }
    position = next;
    position_ = position;
    name.clear();
    // Only base records are processed, and the slot counter serves as the id.
    if (code != kSkipRecord && record.baseReference() == 0) {
      std::uint32_t id = recordCounter_;
      // The name is asked for only when a chance analyser needs $Bitmap.
      processRecord(record, id, context, chanceNtfs ? &name : nullptr, false, 0);
    }
    noteRootItem(context);
    // The first record named $bitmap, in any case, builds the free-space map. The chance analyser
    // builds its map first, under the lock, and this analyser builds its own only if that
    // succeeded.
    if (!bitmapFound && recordCounter_ < kBitmapSearchRecords && chanceNtfs &&
        strcasecmp(name.c_str(), "$bitmap") == 0) {
      bitmapFound = true;
      const auto offset = static_cast<std::uint64_t>(record.location().value());
      bool built = false;
      {
        std::unique_lock<std::mutex> hold;
        if (context.chanceLock) hold = std::unique_lock<std::mutex>(*context.chanceLock);
        built = chanceNtfs->buildFreeSpaceMap(offset, report);
      }
      if (built) buildFreeSpaceMap(offset, report);
    }
    // Every slot is counted, skipped ones included, so progress and ids follow slot numbers.
    ++recordCounter_;
  }
  recordsProcessed_ = recordCounter_;
  if (context.progress) context.progress->setPosition(0);
  if (report) report->addResourceLine(ReportLineKind::Plain, TextAnalysisFinished);
  if (context.cancelled()) return rc::Ok;

  Ref<FolderItem> recycle = makeRef<FolderItem>(kRecycleFolderId);
  recycle->setTimes(now, now);
  addTopLevel(tree, *recycle, resourceText(TextRecycleFolder), false,
              rootItem_ != 0 ? rootItem_ : kTreeLast);
  context.folders->insert(kRecycleFolderId, recycle);
  // Recycle bins are scanned even after a failed walk, but deep analysis runs only after a full
  // one.
  scanRecycleBins(context, kRootRecord);
  if (walkFailed || context.cancelled()) return result;
  return deepAnalyse(true, context);
}

}  // namespace bravik
