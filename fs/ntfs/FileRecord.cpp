/*
 * Loads one file record, either straight from the volume or through the $MFT's data, restores its
 * fixups, and answers lookups on its attributes. Attribute is a bounds-checked view over the
 * record's bytes. find and part walk them in type order through forEachAttribute. When loaded with
 * its list, the record parses its attribute list and loads each extension record it names, so that
 * sizes, parts and mapVcn can gather an attribute split over several records. Run lists are
 * decoded once per attribute into runCache_, and the list entry that last mapped a VCN is tried
 * first. reset clears all this state before each load.
 */
#include "fs/ntfs/FileRecord.h"

#include <algorithm>
#include <cstring>

#include "fs/FsAnalyzer.h"
#include "base/Utf16Text.h"
#include "base/Endian.h"

namespace bravik::ntfs {

namespace {

// A record's extension records are few; a hostile list that names more is cut here.
constexpr std::size_t kMaxExtensions = 1024;
// The first read of a record in the $MFT data.
constexpr std::uint32_t kFirstMftRead = 16384;
// Parts of one attribute gathered through an attribute list.
constexpr std::size_t kMaxParts = 1023;
// Keeps the low 48 bits of a 64-bit reference as the record number.
constexpr std::uint64_t kRecordNumberMask = 0x0000FFFFFFFFFFFFull;

bool hasMagic(const std::uint8_t* p) { return std::memcmp(p, "FILE", 4) == 0; }

}  // namespace

bool ListEntry::named(AttrName wanted) const {
  // A null name matches only unnamed entries.
  if (!wanted) return nameLength == 0;
  return sameUtf16(name, nameLength, *wanted);
}

// --- Attribute ---

std::uint32_t Attribute::type() const { return le32(bytes); }

const std::uint8_t* Attribute::name() const {
  const std::uint32_t offset = le16(bytes + 10);
  // The 64-bit sum cannot overflow, so a name running past the attribute gives null.
  if (static_cast<std::uint64_t>(offset) + 2u * nameLength() > length) return nullptr;
  return bytes + offset;
}

// Reads the resident layout: a value length at 16 and an offset at 20. A value that runs past the
// attribute gives null.
const std::uint8_t* Attribute::value() const {
  if (length < 24) return nullptr;
  const std::uint32_t offset = le16(bytes + 20);
  if (static_cast<std::uint64_t>(offset) + le32(bytes + 16) > length) return nullptr;
  return bytes + offset;
}

std::uint32_t Attribute::valueLength() const { return length < 24 ? 0 : le32(bytes + 16); }
// The same bytes at 16 are the value length in the resident layout, so callers check nonResident
// before trusting either reading. Each accessor reads 0 when the attribute is too short to hold
// its field.
std::uint64_t Attribute::firstVcn() const { return length < 24 ? 0 : le64(bytes + 16); }
std::uint64_t Attribute::lastVcn() const { return length < 32 ? 0 : le64(bytes + 24); }
std::uint64_t Attribute::allocatedSize() const { return length < 48 ? 0 : le64(bytes + 40); }
std::uint64_t Attribute::dataSize() const { return length < 56 ? 0 : le64(bytes + 48); }
// A header too short for the initialized size reports the data size instead.
std::uint64_t Attribute::initializedSize() const { return length < 64 ? dataSize() : le64(bytes + 56); }
std::uint16_t Attribute::flags() const { return length < 14 ? 0 : le16(bytes + 12); }

bool Attribute::mayHoldCompressedUnits() const {
  const std::uint16_t f = flags();
  // Only an attribute that is sparse and not compressed returns false, which is what unitAt's
  // compressible flag expects.
  return (f & kAttrCompressed) != 0 || (f & kAttrSparse) == 0;
}

bool Attribute::runs(std::vector<DataRun>& out) const {
  out.clear();
  if (length < 34) return false;
  const std::uint32_t offset = le16(bytes + 32);
  // decodeRuns is given only the bytes left in the attribute, so it cannot read past it.
  if (offset >= length) return false;
  return decodeRuns(bytes + offset, length - offset, firstVcn(), out);
}

bool Attribute::named(AttrName wanted) const {
  if (!wanted) return nameLength() == 0;
  const std::uint8_t* units = name();
  // A name that runs past the attribute never matches.
  return units && sameUtf16(units, nameLength(), *wanted);
}

bool Attribute::covers(std::uint64_t vcn) const {
  const std::uint64_t last = lastVcn();
  // A last VCN of 0, which short headers also read as, is taken as open-ended: the part then
  // covers every VCN from its first one on.
  return firstVcn() <= vcn && (last == 0 || vcn <= last);
}

// --- Loading ---

FileRecord::FileRecord(FsAnalyzer& analyser) : analyser_(analyser) {}
FileRecord::~FileRecord() = default;

void FileRecord::reset(std::int32_t kind, std::uint64_t offset) {
  location_ = DataLocation(kind, static_cast<std::int64_t>(offset));
  buffer_.clear();
  bytesAllocated_ = bytesInUse_ = firstAttribute_ = 0;
  listState_ = ListState::NotLoaded;
  list_.clear();
  listEntries_.clear();
  extensions_.clear();
  cache_.valid = false;
  runCache_.clear();
  // SIZE_MAX means mapVcn has no entry to try first.
  lastEntry_ = SIZE_MAX;
}

ResultCode FileRecord::loadAtVolumeOffset(std::uint64_t offset, std::uint64_t& next,
                                          OperationReport*) {
  reset(AnalyserLocation0, offset);
  mftRecordSize_ = 0;
  next = 0;
  const std::uint32_t bps = analyser_.bytesPerSector();
  // At least 4096 bytes, so the single-sector read has room even on small-sector volumes.
  std::vector<std::uint8_t> first(std::max<std::uint32_t>(bps, 4096));
  const std::uint64_t sector = offset / bps;
  ResultCode error = 0;
  if (analyser_.ReadSectors(sector, first.data(), first.size(), error, 1, false) != 1)
    return failed(error) ? error : kShortRecordRead;
  // The magic and the allocated size at 28 need the first 32 bytes.
  if (bps < 32) return kShortRecordRead;
  if (!hasMagic(first.data())) return kNoFileMagic;
  const std::uint32_t allocated = le32(first.data() + 28);
  if (allocated <= 41) return kVolumeRecordTooSmall;
  if (allocated > kMaxRecordBytes) return kRecordTooLarge;
  const std::uint32_t sectors = (allocated + bps - 1) / bps;
  // next is the sector after the record. With 512-byte sectors and 1024 allocated bytes, 2 sectors
  // are read and next = sector * 512 + 1024.
  next = sector * bps + static_cast<std::uint64_t>(sectors) * bps;
  buffer_.assign(static_cast<std::size_t>(sectors) * bps, 0);
  std::memcpy(buffer_.data(), first.data(), bps);
  if (sectors > 1 &&
      analyser_.ReadSectors(sector + 1, buffer_.data() + bps, buffer_.size() - bps, error,
                            sectors - 1, false) != sectors - 1) {
    buffer_.clear();
    return failed(error) ? error : kShortRecordRead;
  }
  return finishLoad();
}

ResultCode FileRecord::loadFromMft(FileRecord& mft, std::uint64_t offset, std::uint64_t& next,
                                   OperationReport* report, bool withList) {
  reset(AnalyserLocation1, offset);
  next = 0;
  // Record offsets come from the $MFT record's own allocated size.
  mftRecordSize_ = mft.bytesAllocated_;
  if (mftRecordSize_ == 0) return kMftUnreadable;
  const std::uint32_t want = std::min(mftRecordSize_, kFirstMftRead);
  std::vector<std::uint8_t> first(want);
  const std::uint32_t got = mft.readData(AttrData, nullptr, first.data(), offset, want, report);
  if (got == 0) return kMftUnreadable;
  if (got < 32) return kShortMftRead;
  if (!hasMagic(first.data())) {
    // A slot without the magic is skipped, one $MFT record size ahead, so a scan can go on past
    // it.
    next = offset + mftRecordSize_;
    return kSkipRecord;
  }
  const std::uint32_t allocated = le32(first.data() + 28);
  if (allocated < 42) return kMftRecordTooSmall;
  if (allocated > kMaxRecordBytes) return kRecordTooLarge;
  const std::uint32_t bps = analyser_.bytesPerSector();
  // Here next follows the allocated size rounded to sectors, not the $MFT record size; e.g. 1000
  // allocated with 512-byte sectors gives 1024.
  const std::uint32_t rounded = (allocated + bps - 1) / bps * bps;
  next = offset + rounded;
  buffer_.assign(rounded, 0);
  // A small record can be shorter than the first read, so only its rounded size is copied.
  std::memcpy(buffer_.data(), first.data(), std::min(got, rounded));
  // The rest is read only when the first read of at most 16 KB fell short.
  if (got < allocated &&
      mft.readData(AttrData, nullptr, buffer_.data() + got, offset + got, allocated - got, report) !=
          allocated - got) {
    buffer_.clear();
    return kMftUnreadable;
  }
  const ResultCode code = finishLoad();
  if (failed(code)) return code;
  // Extensions are loaded with withList false, so they never load lists of their own.
  if (withList) loadAttributeList(mft, report);
  return rc::Ok;
}

ResultCode FileRecord::finishLoad() {
  if (!hasMagic(buffer_.data())) {
    buffer_.clear();
    return kNoFileMagic;
  }
  bytesInUse_ = le32(buffer_.data() + 24);
  bytesAllocated_ = le32(buffer_.data() + 28);
  // A record whose in-use size exceeds its allocation is dropped and its sizes cleared.
  if (bytesAllocated_ < bytesInUse_) {
    buffer_.clear();
    bytesAllocated_ = bytesInUse_ = 0;
    return kInUseAboveAllocated;
  }
  // Fixups are restored before any field past the first sector, such as the first attribute
  // offset, is read.
  applyFixups();
  const std::uint32_t first = le16(buffer_.data() + 20);
  // An offset of 0 loads the record with firstAttribute_ left at 0.
  if (first == 0) return rc::Ok;
  if (first >= bytesAllocated_) {
    buffer_.clear();
    bytesAllocated_ = bytesInUse_ = 0;
    return kSkipRecord;
  }
  firstAttribute_ = first;
  return rc::Ok;
}

void FileRecord::applyFixups() {
  const std::uint32_t arrayOffset = le16(buffer_.data() + 4);
  const std::uint32_t entries = le16(buffer_.data() + 6);
  // Entry i of the array restores the last two bytes of stride i; e.g. i = 1 writes bytes
  // kFixupStride - 2 and kFixupStride - 1. Entry 0 is not used here. The walk stops at the first
  // position or entry outside the allocation.
  for (std::uint32_t i = 1; i < entries; ++i) {
    const std::uint64_t at = static_cast<std::uint64_t>(i) * kFixupStride - 2;
    const std::uint64_t entry = arrayOffset + 2ull * i;
    if (at + 2 > bytesAllocated_ || entry + 2 > bytesAllocated_) return;
    buffer_[at] = buffer_[entry];
    buffer_[at + 1] = buffer_[entry + 1];
  }
}

void FileRecord::loadAttributeList(FileRecord& mft, OperationReport* report) {
  // A missing or oversized list leaves the state None, so later lookups use the record alone.
  listState_ = ListState::None;
  const Attribute attribute = find(AttrAttributeList, nullptr);
  if (!attribute) return;
  if (attribute.nonResident()) {
    const std::uint64_t size = attribute.dataSize();
    if (size >= 65536) return;
    list_.assign(static_cast<std::size_t>(size), 0);
    // The list keeps only the bytes actually read.
    list_.resize(readData(AttrAttributeList, nullptr, list_.data(), 0,
                          static_cast<std::uint32_t>(size), report));
  } else {
    const std::uint8_t* value = attribute.value();
    if (!value || attribute.valueLength() >= 65536) return;
    list_.assign(value, value + attribute.valueLength());
  }
  listState_ = ListState::Loaded;
  // Each entry has a 26-byte header: type at 0, length at 4, name length at 6, first VCN at 8 and
  // reference at 16, then the UTF-16 name. Parsing stops at the first entry too short for its name
  // or past the list's end. Entries keep pointers into list_, so list_ must not change while they
  // are held.
  for (std::size_t at = 0; at + 26 <= list_.size();) {
    const std::uint8_t* p = list_.data() + at;
    const std::uint32_t length = le16(p + 4);
    if (length < 26 || at + length > list_.size() || 26u + 2u * p[6] > length) break;
    listEntries_.push_back({le32(p), le64(p + 8), le64(p + 16) & kRecordNumberMask, p + 26, p[6]});
    at += length;
  }
  const std::uint64_t own = static_cast<std::uint64_t>(location_.value());
  for (const ListEntry& entry : listEntries_) {
    // Record numbers above UINT32_MAX stop loading, which keeps the offset product from
    // overflowing.
    if (entry.record > UINT32_MAX) break;
    const std::uint64_t offset = entry.record * mftRecordSize_;
    // Parts held in this record itself and records already loaded are not loaded again.
    if (offset == own || extensions_.count(entry.record)) continue;
    if (extensions_.size() >= kMaxExtensions) break;
    auto extension = std::make_unique<FileRecord>(analyser_);
    std::uint64_t next = 0;
    // The $MFT's own record may keep extension records in parts of its data that only the
    // extension records loaded before describe: those are read through the record itself.
    const bool ownData = own == 0 && &mft != this;
    // The first extension that cannot be loaded stops the loop; extensions loaded before it stay.
    if (failed(extension->loadFromMft(mft, offset, next, report, false)) &&
        (!ownData || failed(extension->loadFromMft(*this, offset, next, report, false))))
      break;
    extensions_.emplace(entry.record, std::move(extension));
  }
}

// --- Lookup ---

Attribute FileRecord::find(std::uint32_t type, AttrName name) const {
  Attribute found;
  // The callback returns true to go on and false to stop. The walk stops at the first type above
  // the one wanted, or at an attribute that runs past the record.
  forEachAttribute([&](std::uint32_t t, const Attribute& a) {
    if (t > type) return false;
    if (t != type) return static_cast<bool>(a);
    if (!a) return false;  // a match that runs past the record counts as missing
    // With a null name, the first attribute of the type matches whatever its name.
    if (name && !a.named(name)) return true;
    found = a;
    return false;
  });
  return found;
}

const FileRecord* FileRecord::extension(std::uint64_t record) const {
  const auto it = extensions_.find(record);
  return it == extensions_.end() ? nullptr : it->second.get();
}

FileRecord* FileRecord::extension(std::uint64_t record) {
  const auto it = extensions_.find(record);
  return it == extensions_.end() ? nullptr : it->second.get();
}

const FileRecord* FileRecord::holderOf(const ListEntry& entry) const {
  // The entry whose record number times the record size is this record's own offset names this
  // record.
  if (entry.record <= UINT32_MAX &&
      entry.record * mftRecordSize_ == static_cast<std::uint64_t>(location_.value()))
    return this;
  return extension(entry.record);
}


Attribute FileRecord::part(const ListEntry& entry) const {
  Attribute found;
  forEachAttribute([&](std::uint32_t t, const Attribute& a) {
    // Besides type and name, a non-resident part must start at the entry's first VCN; a resident
    // one matches on type and name alone.
    if (!a || t > entry.type) return false;
    if (t != entry.type || a.nameLength() != entry.nameLength) return true;
    const std::uint8_t* units = a.name();
    if (!units || std::memcmp(units, entry.name, 2u * entry.nameLength) != 0) return true;
    if (a.nonResident() && a.firstVcn() != entry.firstVcn) return true;
    found = a;
    return false;
  });
  return found;
}

bool FileRecord::sizes(std::uint32_t type, AttrName name, std::uint64_t& dataSize,
                       std::uint64_t& allocatedSize) const {
  dataSize = allocatedSize = 0;
  // The record's own attribute wins. Otherwise only list entries starting at VCN 0 add their
  // sizes.
  if (const Attribute a = find(type, name)) {
    if (a.nonResident()) {
      dataSize = a.dataSize();
      allocatedSize = a.allocatedSize();
    } else {
      dataSize = allocatedSize = a.valueLength();
    }
    return true;
  }
  if (listState_ != ListState::Loaded) return false;
  bool found = false;
  for (const ListEntry& entry : listEntries_) {
    if (entry.type != type || !entry.named(name)) continue;
    found = true;
    if (entry.firstVcn != 0) continue;
    const FileRecord* holder = holderOf(entry);
    if (!holder) continue;
    if (const Attribute a = holder->part(entry)) {
      if (a.nonResident()) {
        dataSize += a.dataSize();
        allocatedSize += a.allocatedSize();
      } else {
        dataSize += a.valueLength();
        allocatedSize += a.valueLength();
      }
    }
  }
  // True when the list names the attribute, even if no record holding it is loaded.
  return found;
}

std::vector<Attribute> FileRecord::parts(std::uint32_t type, AttrName name, bool& resident) const {
  resident = false;
  std::vector<Attribute> found;
  if (listState_ != ListState::Loaded) {
    Attribute a = find(type, name);
    // find ignores names when none is wanted, so the name is checked again here to reject named
    // attributes.
    if (a && !a.named(name)) a = Attribute{};
    if (a && !a.nonResident()) resident = true;
    if (a && a.nonResident()) found.push_back(a);
    return found;
  }
  std::vector<Attribute> all;
  for (const ListEntry& entry : listEntries_) {
    if (entry.type != type || !entry.named(name) || all.size() >= kMaxParts) continue;
    const FileRecord* holder = holderOf(entry);
    if (!holder) continue;
    const Attribute a = holder->part(entry);
    if (!a) continue;
    // A resident part makes the whole attribute resident, and no parts are returned.
    if (!a.nonResident()) {
      resident = true;
      return {};
    }
    all.push_back(a);
  }
  std::sort(all.begin(), all.end(),
            [](const Attribute& x, const Attribute& y) { return x.firstVcn() < y.firstVcn(); });
  // The kept parts form a chain in VCN order. Parts starting below the expected VCN are dropped,
  // but gaps are kept. With parts 0–99, 50–150 and 100–199, the first and third are kept.
  std::uint64_t expected = 0;
  for (const Attribute& a : all) {
    if (a.firstVcn() < expected) continue;
    found.push_back(a);
    // A last VCN of UINT64_MAX would overflow the + 1, and nothing can follow it.
    if (a.lastVcn() == UINT64_MAX) break;
    expected = a.lastVcn() + 1;
  }
  return found;
}

bool FileRecord::mapInAttribute(const Attribute& attribute, std::uint64_t vcn,
                                VcnMapping& mapping) const {
  // Run lists are decoded once per loaded record: the $MFT's own record maps every cluster of
  // the walk through them.
  auto cached = runCache_.find(attribute.bytes);
  if (cached == runCache_.end()) {
    std::vector<DataRun> decoded;
    // A list that fails to decode is cached empty, so it is not decoded again and maps nothing.
    if (!attribute.runs(decoded)) decoded.clear();
    cached = runCache_.emplace(attribute.bytes, std::move(decoded)).first;
  }
  const std::vector<DataRun>& runs = cached->second;
  CompressionUnit unit;
  if (runs.empty() || !unitAt(runs, attribute.firstVcn(), vcn, unit, attribute.mayHoldCompressedUnits()))
    return false;
  mapping = VcnMapping{};
  // The cluster's place in its 16-cluster unit: VCN 37 in a unit starting at 32 gives 5.
  mapping.unitPosition = static_cast<std::uint32_t>(vcn - unit.firstVcn);
  switch (unit.kind) {
    case CompressionUnit::Sparse:
      mapping.sparse = true;
      return true;
    case CompressionUnit::Compressed:
      mapping.compressed = true;
      mapping.unitCount = unit.dataCount;
      // A compressed unit hands over all its data LCNs, since its clusters are read as one unit.
      std::copy(unit.lcns, unit.lcns + kUnitClusters, mapping.unitLcns);
      return true;
    case CompressionUnit::Plain:
      break;
  }
  const std::int64_t lcn = unit.lcns[mapping.unitPosition];
  // A cluster no run covers cannot be mapped.
  if (lcn == kUncoveredLcn) return false;
  if (lcn == kSparseLcn)
    mapping.sparse = true;
  else
    mapping.lcn = lcn;
  return true;
}

bool FileRecord::mapVcn(std::uint32_t type, AttrName name, std::uint64_t vcn,
                        VcnMapping& mapping) const {
  const Attribute own = find(type, name);
  // The record's own attribute is tried first, before any list entry.
  if (own && own.nonResident() && own.covers(vcn) && mapInAttribute(own, vcn, mapping)) return true;
  if (listState_ != ListState::Loaded) return false;
  auto tryEntry = [&](std::size_t index) {
    const ListEntry& entry = listEntries_[index];
    // A part starting after the VCN cannot hold it.
    if (entry.type != type || !entry.named(name) || entry.firstVcn > vcn) return false;
    const FileRecord* holder = holderOf(entry);
    if (!holder) return false;
    const Attribute part = holder->part(entry);
    if (!part || !part.nonResident() || !part.covers(vcn) || !holder->mapInAttribute(part, vcn, mapping))
      return false;
    lastEntry_ = index;
    return true;
  };
  // Reads go forward, so the part that mapped the last VCN mostly maps the next one too (the
  // parts of a list do not overlap).
  if (lastEntry_ < listEntries_.size() && tryEntry(lastEntry_)) return true;
  for (std::size_t i = 0; i < listEntries_.size(); ++i)
    if (tryEntry(i)) return true;
  return false;
}

// --- Names ---

std::string FileRecord::firstName() const {
  const Attribute a = find(AttrFileName, nullptr);
  if (!a || a.nonResident()) return {};
  const std::uint8_t* value = a.value();
  // The name's length in UTF-16 units is at byte 64 of the value, and the name follows at 66; a
  // name running past the value gives an empty string.
  if (!value || a.valueLength() < 66 || 66u + 2u * value[64] > a.valueLength()) return {};
  return utf16LeToUtf8(value + 66, value[64]);
}

std::int64_t FileRecord::ownRecordNumber() const {
  const Attribute list = find(AttrAttributeList, nullptr);
  // First route: if the list's first entry names a part found in this record, its record number is
  // this record's.
  if (list && !list.nonResident() && list.value() && list.valueLength() >= 26 &&
      list.valueLength() < 4096) {
    const std::uint8_t* p = list.value();
    const std::uint32_t length = le16(p + 4);
    if (length >= 26 && length <= list.valueLength() && 26u + 2u * p[6] <= length) {
      const ListEntry entry{le32(p), le64(p + 8), le64(p + 16) & kRecordNumberMask, p + 26, p[6]};
      if (part(entry)) return static_cast<std::int64_t>(entry.record);
    }
  }
  const Attribute root = find(AttrIndexRoot, nullptr);
  if (!root || root.nonResident() || !root.value() || root.valueLength() == 0 ||
      root.valueLength() >= 4096)
    return -1;
  const std::uint8_t* v = root.value();
  const std::uint32_t size = root.valueLength();
  // Second route: the index root must index file names, and its first entry's offset is read
  // relative to the index header at 16.
  if (size < 32 || le32(v) != AttrFileName) return -1;
  const std::uint64_t entry = 16ull + le32(v + 16);
  if (entry + 16 > size) return -1;
  const std::uint32_t keyLength = le16(v + entry + 10);
  // The result is the first 8 bytes of the first entry's key, masked to 48 bits; a key of 64 bytes
  // or less gives -1.
  if (keyLength <= 64 || entry + 16 + 8 > size) return -1;
  return static_cast<std::int64_t>(le64(v + entry + 16) & kRecordNumberMask);
}

// The flags at 22 are read only from a loaded record; otherwise false.
bool FileRecord::inUse() const { return loaded() && (le16(buffer_.data() + 22) & kRecordInUse); }
bool FileRecord::isDirectory() const {
  return loaded() && (le16(buffer_.data() + 22) & kRecordIsDirectory);
}
// The base reference at 32, or 0 when nothing is loaded.
std::uint64_t FileRecord::baseReference() const { return loaded() ? le64(buffer_.data() + 32) : 0; }

}  // namespace bravik::ntfs
