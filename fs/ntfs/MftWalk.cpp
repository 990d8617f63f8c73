/*
 * Turns the records of the $MFT, and records found outside it, into folders and files of the
 * analysis tree. walkMft steps through the $MFT data slot by slot. walkSlot loads each record,
 * hands base records to placeRecord, keeps the root item noted and, among the first slots, looks
 * for $Bitmap to build the free-space maps. placeRecord gathers times and a name through
 * gatherNamedFacts, finds or makes the parent folder, and hands over to listDirectory or listFile.
 * Ids come from the shared MftWalkState: recordCounter gives each slot its id and nextFileId
 * numbers files, so beginFoundRecords has to run before placeFoundRecord for found records to get
 * flagged ids.
 */
#include "fs/ntfs/MftWalk.h"

#include <algorithm>
#include <mutex>
#include <strings.h>

#include "base/Endian.h"
#include "base/TextFormat.h"
#include "base/Utf16Text.h"
#include "fs/TreeLock.h"
#include "fs/ntfs/NtfsAnalyzer.h"
#include "io/SectorSource.h"
#include "services/OperationReport.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"

namespace bravik {

using namespace ntfs;

// What placeRecord gathers from a record's attributes.
struct MftWalk::Facts {
  // Times from $STANDARD_INFORMATION. They stay zero until read and take the $FILE_NAME times when
  // still zero at the end.
  std::uint64_t creation = 0, modification = 0;
  // Set once a $FILE_NAME was taken; the other name fields mean something only then.
  bool named = false;
  std::string name;
  // The low 32 bits of the $FILE_NAME parent reference, read as the parent's record number.
  std::uint32_t parent = 0;
  // Flags of the chosen $FILE_NAME; placeRecord tests kNameIsDirectory in them.
  std::uint32_t flags = 0;
  std::uint64_t nameCreation = 0, nameModification = 0;
};

namespace {

// Record number of the root directory, whose own $FILE_NAME gives it as its parent.
constexpr std::uint32_t kRootRecord = 5;
// Records 0 to 11 are the fixed metafiles. For found records, parent numbers up to this one are
// left without flag bits.
constexpr std::uint32_t kLastMetafileRecord = 11;
// The high nibble of an id, where flags such as MftWalkState::kFoundRecordBit are kept.
constexpr std::uint32_t kIdFlags = 0xF0000000;
// Progress is updated only when recordCounter is a multiple of this, for example at 0, 101 and
// 202.
constexpr std::uint32_t kProgressSlots = 101;
// $Bitmap is looked for only while recordCounter is below this.
constexpr std::uint32_t kBitmapSearchRecords = 32;
// Cap on the bytes readValue copies, which bounds the reads of damaged or very large attributes.
constexpr std::uint32_t kMaxValueRead = 4096;

// Names of records 0 to 11 in record order. A root child with one of these names goes under the
// metafiles folder, and "." is the root itself.
const char* const kMetafileNames[] = {"$MFT",  "$MFTMirr", "$LogFile", "$Volume",
                                      "$AttrDef", ".",      "$Bitmap",  "$Boot",
                                      "$BadClus", "$Secure", "$UpCase", "$Extend"};

// Exact, case-sensitive match against kMetafileNames; the '$' test skips the table for ordinary
// names.
bool isMetafileName(const std::string& name) {
  if (name.empty() || name[0] != '$') return false;
  for (const char* m : kMetafileNames)
    if (name == m) return true;
  return false;
}

// Reads the value of an attribute (resident, or through the record's data for a non-resident
// one), at most kMaxValueRead bytes. False when it cannot be read.
bool readValue(FileRecord& record, const Attribute& a, std::vector<std::uint8_t>& out) {
  if (!a) return false;
  if (!a.nonResident()) {
    const std::uint8_t* value = a.value();
    if (!value) return false;
    // A resident value is copied straight from the record, cut to the cap.
    out.assign(value, value + std::min(a.valueLength(), kMaxValueRead));
    return true;
  }
  // A non-resident value is zero-filled to min(dataSize, 4096) bytes and read from offset 0. A
  // short read counts as failure: with a dataSize of 8000, all 4096 bytes must come back.
  out.assign(static_cast<std::size_t>(std::min<std::uint64_t>(a.dataSize(), kMaxValueRead)), 0);
  return record.readData(a.type(), nullptr, out.data(), 0, static_cast<std::uint32_t>(out.size()),
                         nullptr) == out.size();
}

// True when `folder` is already shown as `name` under one of `parent`'s items (at the top level
// when there is no parent).
bool shownAs(const TreeWindow& tree, const FolderItem& folder, const std::string& name,
             const FolderItem* parent) {
  // A vector holding only 0 stands for the tree root, so an item counts as top-level when its tree
  // parent is 0.
  const std::vector<TreeItem> parents = parent ? parent->boundItems() : std::vector<TreeItem>{0};
  for (TreeItem item : folder.boundItems()) {
    const TreeItem up = tree.parent(item);
    bool under = false;
    // The folder can be bound to several items, and the match may sit under any item of the
    // parent.
    for (TreeItem p : parents) under = under || p == up;
    // Names are compared case-insensitively.
    if (under && strcasecmp(tree.itemText(item).c_str(), name.c_str()) == 0) return true;
  }
  return false;
}

// Takes the times of a $STANDARD_INFORMATION value; false when it is too short.
bool takeTimes(const std::vector<std::uint8_t>& value, std::uint64_t& creation,
               std::uint64_t& modification) {
  // Bytes 0–7 hold the creation time and bytes 8–15 the modification time, both little-endian
  // 64-bit values.
  if (value.size() < 16) return false;
  creation = le64(value.data());
  modification = le64(value.data() + 8);
  return true;
}

// Walks the attributes of `record` up to the first type above $FILE_NAME: times from
// $STANDARD_INFORMATION, the first name that is neither DOS nor marked to be passed over. False
// when a value cannot be read (the record is then abandoned).
bool gatherFacts(FileRecord& record, std::uint64_t& creation, std::uint64_t& modification,
                 auto&& takeName) {
  bool ok = true;
  std::vector<std::uint8_t> value;
  // Returning false from the callback stops the iteration. Attributes come in type order, so
  // stopping above $FILE_NAME skips the rest.
  record.forEachAttribute([&](std::uint32_t type, const Attribute& a) {
    if (type > AttrFileName) return false;
    // An attribute that cannot be decoded abandons the whole record.
    if (!a) return ok = false;
    if (type == AttrStandardInformation) {
      ok = readValue(record, a, value) && takeTimes(value, creation, modification);
      return ok;
    }
    if (type != AttrFileName) return true;
    const std::uint64_t size = a.nonResident() ? a.dataSize() : a.valueLength();
    // A size of 0 or above 4095 passes this $FILE_NAME over without failing the record.
    if (size < 1 || size > 4095) return true;
    // A $FILE_NAME value holds its name length in UTF-16 units at byte 64 and the name from byte
    // 66. A 10-character name therefore needs 66 + 20 = 86 bytes.
    if (!readValue(record, a, value) || value.size() < 66 || 66u + 2u * value[64] > value.size())
      return ok = false;
    // Stops as soon as takeName accepts a name, so only the first acceptable $FILE_NAME is used.
    return !takeName(value);
  });
  return ok;
}

}  // namespace

MftWalk::MftWalk(NtfsAnalyzer& analyser, AnalysisContext& context, MftWalkState& state,
                 ClusterMarks& marks)
    : analyser_(analyser), context_(context), state_(state), marks_(marks) {
  // Only an NTFS chance analyser is kept, because noteBitmap builds its map from this volume's
  // $Bitmap.
  if (context.chanceAnalyser && context.chanceAnalyser->kind() == FsNtfs)
    chanceAnalyser_ = static_cast<NtfsAnalyzer*>(context.chanceAnalyser);
}

bool MftWalk::gatherNamedFacts(FileRecord& record, Facts& facts) {
  // Offsets follow the $FILE_NAME layout: parent reference at 0, times at 8 and 16, flags at 56,
  // namespace at 65. A DOS-namespace or kNameSkipped name is refused, so the walk moves on to the
  // next one.
  auto takeName = [&facts](const std::vector<std::uint8_t>& value) {
    const std::uint32_t flags = le32(value.data() + 56);
    if ((flags & kNameSkipped) || value[65] == kDosNamespace) return false;
    facts.named = true;
    facts.name = utf16LeToUtf8(value.data() + 66, value[64]);
    facts.parent = le32(value.data());
    facts.flags = flags;
    facts.nameCreation = le64(value.data() + 8);
    facts.nameModification = le64(value.data() + 16);
    return true;
  };
  if (!gatherFacts(record, facts.creation, facts.modification, takeName)) return false;
  // The name may live in an extension record.
  for (const ListEntry& entry : record.listEntries()) {
    if (facts.named) break;
    // Only list entries for $STANDARD_INFORMATION or $FILE_NAME held in another record are
    // followed, until a name is found. A missing extension is passed over, but one whose values
    // cannot be read fails the whole record.
    if (entry.type != AttrStandardInformation && entry.type != AttrFileName) continue;
    if (record.holderOf(entry) == &record) continue;
    FileRecord* extension = record.extension(entry.record);
    if (!extension) continue;
    if (!gatherFacts(*extension, facts.creation, facts.modification, takeName)) return false;
  }
  // A zero time falls back to the time stored in the chosen $FILE_NAME.
  if (facts.creation == 0) facts.creation = facts.nameCreation;
  if (facts.modification == 0) facts.modification = facts.nameModification;
  // A record without an acceptable name is not placed at all.
  return facts.named;
}

void MftWalk::placeRecord(FileRecord& record, std::uint32_t& id, std::string* nameOut,
                          bool forceDeleted, std::uint32_t namespaceFlag) {
  const bool deleted = forceDeleted || !record.inUse();
  Facts facts;
  if (!gatherNamedFacts(record, facts)) return;
  // Names stay as found (with U+FFFD for damaged UTF-16): the recovery writer makes them safe
  // for the output folder.
  const std::string& name = facts.name;
  const bool isDir = (facts.flags & kNameIsDirectory) != 0;
  if (nameOut) *nameOut = name;

  std::uint32_t parentId = facts.parent;
  // For found records, a parent past the metafiles takes the record's flag bits. For example, id
  // 0x20000042 with parent 30 gives 0x2000001E, the id under which a found directory 30 would be
  // listed.
  if (namespaceFlag != 0 && facts.parent > kLastMetafileRecord) parentId = facts.parent | (id & kIdFlags);
  if (parentId == kRootRecord) {
    if (isMetafileName(name)) parentId = kMetafilesFolderId;
    // A "." under the root is the root's own record; it is dropped when the root folder already
    // exists.
    if (name == "." && context_.folders.find(kRootRecord)) return;
  }
  // A directory with flag bits takes its own record number, keeping the flags, so that entries
  // naming it as parent find it.
  if (isDir && (id & kIdFlags) != 0) {
    const std::int64_t own = record.ownRecordNumber();
    if (own != -1) id = static_cast<std::uint32_t>(own) | (id & kIdFlags);
  }
  // A record that names itself as parent, such as the root, gets no parent and goes to the top
  // level. A file without a parent is never listed.
  const Ref<FolderItem> parent = parentId != id ? parentFolder(parentId) : nullptr;
  if (isDir)
    listDirectory(record, id, facts, deleted, parent);
  else if (parent)
    listFile(record, facts, deleted, parent);
}

Ref<FolderItem> MftWalk::parentFolder(std::uint32_t parentId) {
  FolderMap& folders = context_.folders;
  Ref<FolderItem> parent = folders.find(parentId);
  if (!parent) {
    parent = makeRef<FolderItem>(parentId);
    parent->setDeleted(true);
    // The placeholder is shown as deleted at the top level as $$folder_N until relistDirectory
    // moves it under its real parent.
    addTopLevel(context_.treeContext(), *parent, formatText("$$folder_%u", {parentId}), true, kTreeLast);
    folders.insert(parentId, parent);
  }
  return parent;
}

void MftWalk::listDirectory(const FileRecord& record, std::uint32_t id, const Facts& facts,
                            bool deleted, const Ref<FolderItem>& parent) {
  // A folder already in the map, whether a placeholder or met before, is updated rather than made
  // twice.
  if (Ref<FolderItem> folder = context_.folders.find(id)) {
    relistDirectory(*folder, facts, deleted, parent);
    return;
  }
  const TreeContext tree = context_.treeContext();
  Ref<FolderItem> folder = makeRef<FolderItem>(id);
  folder->location = record.location();
  folder->setTimes(facts.creation, facts.modification);
  folder->setDeleted(deleted);
  // The folder is inserted before it enters the tree, so later records naming this id find it.
  context_.folders.insert(id, folder);
  if (parent) {
    addChild(tree, *folder, facts.name, deleted, parent.get());
    if (deleted) markAncestors(tree, *parent);
  } else {
    addTopLevel(tree, *folder, facts.name, deleted, kTreeLast);
  }
}

void MftWalk::relistDirectory(FolderItem& folder, const Facts& facts, bool deleted,
                              const Ref<FolderItem>& parent) {
  const TreeContext tree = context_.treeContext();
  // A folder with no location, as parentFolder's placeholders have none set, is resolved here. It
  // takes the real times, deleted state and name, and moves under its parent.
  if (folder.location.kind() == NoLocation) {
    folder.markResolved();
    folder.setTimes(facts.creation, facts.modification);
    folder.setDeleted(deleted);
    if (parent)
      moveUnder(tree, folder, facts.name, deleted, *parent);
    else
      renameInPlace(tree, folder, facts.name, deleted);
  } else if (!shownAs(context_.tree, folder, facts.name, parent.get())) {
    // A folder already placed that comes back under a name not yet shown beneath this parent gets
    // an extra tree item. shownAs keeps the same name from being added twice.
    if (parent) {
      addChild(tree, folder, facts.name, deleted, parent.get());
      if (deleted) markAncestors(tree, *parent);
    } else {
      addTopLevel(tree, folder, facts.name, deleted, kTreeLast);
    }
  }
}

void MftWalk::listFile(FileRecord& record, const Facts& facts, bool deleted,
                       const Ref<FolderItem>& parent) {
  std::uint64_t size = 0, allocated = 0;
  // Sizes of the unnamed $DATA attribute; size becomes the file length shown.
  record.sizes(AttrData, nullptr, size, allocated);
  // Files are numbered from kFirstFileId upward, apart from the ids of directories.
  const std::uint32_t fileId = state_.nextFileId++;
  const TreeContext tree = context_.treeContext();
  placeFile(tree, context_.treeLock, *parent, fileId, record.location(), facts.name, size, facts.creation,
            facts.modification, deleted);
  // Only a file that is in use and has data marks a cluster: the LCN of VCN 0, when it maps and
  // fits in 32 bits.
  if (!deleted && size != 0) {
    VcnMapping mapping;
    if (record.mapVcn(AttrData, nullptr, 0, mapping) && mapping.lcn >= 0 && mapping.lcn <= UINT32_MAX)
      marks_.set(static_cast<std::uint32_t>(mapping.lcn));
  }
}

void MftWalk::noteRootItem() {
  TreeWindow& tree = context_.tree;
  // The item is searched for only until found: the root folder's item whose tree parent is 0 is
  // remembered and selected once.
  if (state_.rootItem == 0) {
    if (Ref<FolderItem> root = context_.folders.find(kRootRecord)) {
      for (TreeItem item : root->boundItems())
        if (tree.parent(item) == 0) state_.rootItem = item;
      if (state_.rootItem != 0) tree.select(state_.rootItem);
    }
  }
  // The root is expanded once, the first time it has a child; rootExpanded keeps later calls from
  // expanding it again.
  if (state_.rootItem != 0 && !state_.rootExpanded && tree.firstChild(state_.rootItem) != 0) {
    tree.expand(state_.rootItem, true);
    state_.rootExpanded = true;
  }
}

void MftWalk::beginFoundRecords() {
  // Applies only after a walk ran and before the bit is set. For example, a counter of 5000
  // becomes 0x20001388, which keeps found-record ids apart from slot ids below the bit.
  if (state_.recordsProcessed != 0 && state_.recordCounter < MftWalkState::kFoundRecordBit)
    state_.recordCounter |= MftWalkState::kFoundRecordBit;
}

void MftWalk::placeFoundRecord(FileRecord& record, bool usable) {
  // Every found record advances the counter, usable or not.
  ++state_.recordCounter;
  // Extension records, those with a non-zero base reference, are counted but not placed.
  if (!usable || record.baseReference() != 0) return;
  std::uint32_t id = state_.recordCounter - 1;
  placeRecord(record, id, nullptr, true, state_.recordsProcessed);
  // placeRecord may replace id with a directory's own record number plus flags, and the counter
  // carries on after that id.
  state_.recordCounter = id + 1;
  noteRootItem();
}

void MftWalk::showProgress(std::uint64_t position, std::uint32_t shift) {
  if (state_.recordCounter % kProgressSlots != 0) return;
  context_.progress->setPosition(static_cast<std::uint32_t>(position >> shift));
  if (context_.status)
    context_.status->setStatusText(formatText(resourceText(TextId::AnalysingCount), {state_.recordCounter}));
}

ResultCode MftWalk::walkMft(std::uint64_t total) {
  OperationReport* report = context_.report;
  // A total above 0x0FFFFFFF is shifted right by 4 for the progress range. For example, 0x20000000
  // bytes gives a range of 0x2000000.
  const std::uint32_t shift = total > 0x0FFFFFFF ? 4 : 0;
  context_.progress->setRange(static_cast<std::uint32_t>(total >> shift));
  // Slot ids start at 0, so each slot's id is its index in the walk.
  state_.recordCounter = 0;
  state_.nextFileId = MftWalkState::kFirstFileId;
  if (report) report->addResourceLine(ReportLineKind::Plain, TextId::AnalysingMft);

  ResultCode result = rc::Ok;
  FileRecord record(analyser_);
  // The loop ends on cancel, at the end of the data or when walkSlot fails. walkSlot moves
  // position forward.
  for (std::uint64_t position = 0; position < total && !context_.cancelled();) {
    showProgress(position, shift);
    if (!walkSlot(record, position, result)) break;
    ++state_.recordCounter;
  }
  // beginFoundRecords and the parent flag of found records both rely on this count.
  state_.recordsProcessed = state_.recordCounter;
  context_.progress->setPosition(0);
  if (report) report->addResourceLine(ReportLineKind::Plain, TextId::AnalysisFinished);
  return result;
}

bool MftWalk::walkSlot(FileRecord& record, std::uint64_t& position, ResultCode& result) {
  OperationReport* report = context_.report;
  std::uint64_t next = 0;
  const ResultCode code = record.loadFromMft(analyser_.mftRecord(), position, next, report);
  // kSkipRecord is a slot to step over, not a failure.
  if (failed(code) && code != kSkipRecord) {
    // A damaged record on a disk is expected; in an image it is an error.
    const SectorSource* source = analyser_.source();
    // A partition source counts as a disk; any other source is treated as an image.
    const bool onDisk = source && source->Descriptor() &&
                        source->Descriptor()->Kind() == SourceKind::Partition;
    if (report)
      report->addResourceLine(onDisk ? ReportLineKind::Warning : ReportLineKind::Error,
                              TextId::RecordReadError, {code, static_cast<unsigned long long>(position)});
    result = code;
    return false;
  }
  // A load that does not move forward would repeat the same slot without end, so the walk stops
  // with kWalkStuck.
  if (next <= position) {
    if (report)
      report->addResourceLine(ReportLineKind::Warning, TextId::MftWalkStuck, {kWalkStuck, static_cast<unsigned long long>(position)});
    result = kWalkStuck;
    return false;
  }
  position = next;
  state_.position = position;
  std::string name;
  // Only base records are placed, with the slot counter as id. A name is asked for only when a
  // chance analyser could use it to find $Bitmap.
  if (code != kSkipRecord && record.baseReference() == 0) {
    std::uint32_t id = state_.recordCounter;
    placeRecord(record, id, chanceAnalyser_ ? &name : nullptr, false, 0);
  }
  noteRootItem();
  noteBitmap(name, record);
  return true;
}

void MftWalk::noteBitmap(const std::string& name, const FileRecord& record) {
  // Runs at most once, within the first 32 slots, when a chance analyser exists and the record is
  // named $Bitmap in any letter case.
  if (bitmapFound_ || state_.recordCounter >= kBitmapSearchRecords || !chanceAnalyser_ ||
      strcasecmp(name.c_str(), "$bitmap") != 0)
    return;
  bitmapFound_ = true;
  const auto offset = static_cast<std::uint64_t>(record.location().value());
  bool built = false;
  {
    // The chance analyser is used under context_.chanceLock when one is given; otherwise no lock
    // is held.
    std::unique_lock<std::mutex> hold;
    if (context_.chanceLock) hold = std::unique_lock<std::mutex>(*context_.chanceLock);
    built = chanceAnalyser_->buildFreeSpaceMap(offset, context_.report);
  }
  // This analyser builds its own map only after the chance analyser's map was built.
  if (built) analyser_.buildFreeSpaceMap(offset, context_.report);
}

}  // namespace bravik
