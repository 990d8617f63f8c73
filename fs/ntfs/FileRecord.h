#pragma once
// One loaded NTFS file record: read from the volume at a byte offset (a record found outside the
// $MFT) or from the $MFT data at a byte offset (through the $MFT's own record), with its update
// sequence applied. Finds attributes, follows the attribute list into cached extension records,
// maps VCNs through run lists and reads attribute data: plain, sparse and LZNT1-compressed.
//
// Everything is bounds-checked against the record: an attribute that does not fit is treated as
// missing, a run list that does not decode makes its data unreadable.
//
// REQUIRES: one thread at a time (each user has its own analyser and records).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/ResultCode.h"
#include "fs/DataLocation.h"
#include "fs/ntfs/DataRuns.h"
#include "fs/ntfs/NtfsFormat.h"

namespace bravik {

class FsAnalyzer;
class OperationReport;

namespace ntfs {

// The name an attribute is looked up by; null stands for "any name" in find() and for the
// unnamed attribute elsewhere (see each operation).
using AttrName = const std::u16string*;

// A checked view of one attribute inside a record.
struct Attribute {
  const std::uint8_t* bytes = nullptr;
  std::uint32_t length = 0;

  explicit operator bool() const { return bytes != nullptr; }
  std::uint32_t type() const;
  bool nonResident() const { return bytes[8] != 0; }
  std::uint8_t nameLength() const { return bytes[9]; }
  // The name's UTF-16 units, or null when they lie outside the attribute.
  const std::uint8_t* name() const;
  // Resident: the value, or null when it lies outside the attribute.
  const std::uint8_t* value() const;
  std::uint32_t valueLength() const;
  // Non-resident fields; 0 when the header is too short to hold them.
  std::uint64_t firstVcn() const;
  std::uint64_t lastVcn() const;
  std::uint64_t allocatedSize() const;
  std::uint64_t dataSize() const;
  // Bytes of the data the file system has written; those from here to the data size read as
  // zeros whatever their clusters hold. Meaningful in the part that starts at VCN 0.
  std::uint64_t initializedSize() const;
  std::uint16_t flags() const;
  // False for an attribute marked sparse and not compressed: a unit of it that starts with data
  // and ends in a sparse run is plain data followed by zeros, not LZNT1 data.
  bool mayHoldCompressedUnits() const;
  // Decodes the run list; false when there is none or it is unusable.
  bool runs(std::vector<DataRun>& out) const;
  // True when the attribute's name equals `wanted` (null: the unnamed attribute).
  bool named(AttrName wanted) const;
  // True when a non-resident attribute's VCN range holds `vcn` (a last VCN of 0 holds any).
  bool covers(std::uint64_t vcn) const;
};

// Where one VCN of an attribute lies.
struct VcnMapping {
  std::int64_t lcn = -1;  // plain data
  bool sparse = false;
  bool compressed = false;
  std::uint32_t unitCount = 0;  // compressed: the unit's data clusters
  std::uint32_t unitPosition = 0;  // the cluster's place in its unit
  std::int64_t unitLcns[kUnitClusters] = {};
};

// One entry of an attribute list.
struct ListEntry {
  std::uint32_t type;
  std::uint64_t firstVcn;
  std::uint64_t record;  // record number (low 48 bits of the reference)
  const std::uint8_t* name;
  std::uint8_t nameLength;
  // True when the entry's name equals `wanted` (null: the unnamed attribute).
  bool named(AttrName wanted) const;
};

class FileRecord {
 public:
  explicit FileRecord(FsAnalyzer& analyser);
  FileRecord(const FileRecord&) = delete;
  FileRecord& operator=(const FileRecord&) = delete;
  ~FileRecord();

  // Reads the record at byte `offset` of the volume (the attribute list is never loaded). `next`
  // receives the offset just past it.
  ResultCode loadAtVolumeOffset(std::uint64_t offset, std::uint64_t& next, OperationReport* report);
  // Reads the record at byte `offset` of the $MFT data through `mft`; with `withList`, its
  // attribute list and extension records too (whose failure does not fail the load).
  ResultCode loadFromMft(FileRecord& mft, std::uint64_t offset, std::uint64_t& next,
                         OperationReport* report, bool withList = true);

  // The first attribute of `type` named `name` (null: whatever its name); none when missing.
  Attribute find(std::uint32_t type, AttrName name) const;
  // Calls `visit(type, attribute)` for each attribute in record order until it returns false;
  // `attribute` is empty when it runs past the record (the walk then ends).
  template <typename Visit>
  void forEachAttribute(Visit visit) const;

  // Sizes of the attribute (null name: the unnamed one), summed over the attribute list's parts
  // when the record does not hold it. False when it is found nowhere.
  bool sizes(std::uint32_t type, AttrName name, std::uint64_t& dataSize,
             std::uint64_t& allocatedSize) const;
  // The non-resident parts of the attribute (null name: the unnamed one) in VCN order, each
  // starting where the one before ends; empty when the attribute is missing or resident
  // (`resident` tells which).
  std::vector<Attribute> parts(std::uint32_t type, AttrName name, bool& resident) const;
  bool mapVcn(std::uint32_t type, AttrName name, std::uint64_t vcn, VcnMapping& mapping) const;
  // One cluster of the attribute's data at `vcn` into `buffer` (one cluster long). Read errors
  // are reported.
  ResultCode readCluster(std::uint32_t type, AttrName name, std::uint64_t vcn,
                         std::uint8_t* buffer, OperationReport* report);
  // The 16 clusters of `unit` into `buffer` (16 clusters long): plain clusters read, compressed
  // ones decoded, sparse and uncovered ones zero. Read errors are reported.
  ResultCode readUnit(const CompressionUnit& unit, std::uint8_t* buffer, OperationReport* report);
  // Copies up to `length` bytes of the attribute's data from `offset`; returns the bytes copied.
  std::uint32_t readData(std::uint32_t type, AttrName name, std::uint8_t* buffer,
                         std::uint64_t offset, std::uint32_t length, OperationReport* report);

  // The name of the first $FILE_NAME, or empty.
  std::string firstName() const;
  // The record number a directory found outside the $MFT names itself by, or -1.
  std::int64_t ownRecordNumber() const;

  bool loaded() const { return !buffer_.empty(); }
  bool inUse() const;
  bool isDirectory() const;
  // The base record reference (0 for a base record).
  std::uint64_t baseReference() const;
  bool hasAttributeList() const { return find(AttrAttributeList, nullptr).bytes != nullptr; }
  const std::vector<ListEntry>& listEntries() const { return listEntries_; }
  // The cached extension record holding record number `record`, or null.
  const FileRecord* extension(std::uint64_t record) const;
  FileRecord* extension(std::uint64_t record);
  // The part of `entry`'s attribute this record holds: same type, same name and, when
  // non-resident, the entry's first VCN.
  Attribute part(const ListEntry& entry) const;
  // The record that holds `entry`'s part: this one or a cached extension record (or null).
  const FileRecord* holderOf(const ListEntry& entry) const;
  std::uint32_t bytesAllocated() const { return bytesAllocated_; }
  std::uint32_t bytesInUse() const { return bytesInUse_; }
  const std::vector<std::uint8_t>& bytes() const { return buffer_; }
  const DataLocation& location() const { return location_; }
  FsAnalyzer& analyser() const { return analyser_; }

 private:
  void reset(std::int32_t kind, std::uint64_t offset);
  // Checks the loaded header, applies the fixups and finds the first attribute.
  ResultCode finishLoad();
  void applyFixups();
  void loadAttributeList(FileRecord& mft, OperationReport* report);
  bool mapInAttribute(const Attribute& attribute, std::uint64_t vcn, VcnMapping& mapping) const;
  ResultCode readPlainCluster(std::int64_t lcn, std::uint8_t* buffer, OperationReport* report,
                              bool compressed);
  // Reads the clusters `lcns` names into consecutive clusters of `buffer`; those below 0 (sparse,
  // uncovered) are left as they are.
  ResultCode readPlainClusters(const std::int64_t* lcns, std::uint32_t count, std::uint8_t* buffer,
                               OperationReport* report, bool compressed);

  FsAnalyzer& analyser_;
  std::vector<std::uint8_t> buffer_;
  std::uint32_t bytesAllocated_ = 0;
  std::uint32_t bytesInUse_ = 0;
  std::uint32_t firstAttribute_ = 0;  // 0: no attributes
  std::uint32_t mftRecordSize_ = 0;
  DataLocation location_;
  // The attribute list: not loaded, none present, or its bytes and parsed entries.
  enum class ListState { NotLoaded, None, Loaded } listState_ = ListState::NotLoaded;
  std::vector<std::uint8_t> list_;
  std::vector<ListEntry> listEntries_;
  std::map<std::uint64_t, std::unique_ptr<FileRecord>> extensions_;  // by record number
  // Decoded run lists by attribute (an empty list: unusable), and the list entry that mapped
  // last; both belong to the loaded record and go with it.
  mutable std::map<const std::uint8_t*, std::vector<DataRun>> runCache_;
  mutable std::size_t lastEntry_ = SIZE_MAX;
  // The last cluster read by readData, so that records sharing a cluster read it once.
  struct CachedCluster {
    std::uint32_t type = 0;
    std::u16string name;
    bool named = false;
    std::uint64_t vcn = 0;
    bool valid = false;
    std::vector<std::uint8_t> bytes;
  } cache_;
};

template <typename Visit>
void FileRecord::forEachAttribute(Visit visit) const {
  if (firstAttribute_ == 0) return;
  std::uint32_t at = firstAttribute_;
  // Every attribute is at least 16 bytes long; the bound also stops a damaged length chain.
  for (std::uint32_t steps = 0; steps < kMaxRecordBytes / 16; ++steps) {
    if (at > bytesInUse_ || static_cast<std::uint64_t>(at) + 16 > bytesAllocated_) return;
    const std::uint8_t* p = buffer_.data() + at;
    const std::uint32_t type = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    const std::uint32_t length = static_cast<std::uint32_t>(p[4]) | (static_cast<std::uint32_t>(p[5]) << 8) |
                                 (static_cast<std::uint32_t>(p[6]) << 16) | (static_cast<std::uint32_t>(p[7]) << 24);
    if (length < 16 || type == AttrEnd) return;
    Attribute attribute;
    if (static_cast<std::uint64_t>(at) + length <= bytesAllocated_) {
      attribute.bytes = p;
      attribute.length = length;
    }
    if (!visit(type, attribute)) return;
    if (static_cast<std::uint64_t>(at) + length > bytesAllocated_) return;
    at += length;
  }
}

}  // namespace ntfs
}  // namespace bravik
