/*
 * Encodes the found partitions of each disk into one byte buffer and decodes such a buffer back,
 * merging each record into the disk the caller names. Save builds the whole buffer before it
 * creates the file, and Load reads the whole file into memory before decoding it. Records share
 * one field order between writeRecord and readRecord.
 */
#include "partitions/PartitionsFile.h"

#include <cstring>
#include <string_view>

#include "io/Archive.h"
#include "platform/Folders.h"
#include "platform/ReadOnlyDevice.h"
#include "platform/WriteOnlyFile.h"

namespace bravik {

namespace {

constexpr char kMagic[12] = {'Q', 'X', 'P', 'A', 'R', 'T', 'I', 'T', 'I', 'O', 'N', 'S'};
// No partitions file comes near this; a larger file is not read into memory.
constexpr std::uint64_t kMaxFileBytes = 256u << 20;

// The field order here must match readRecord's reading order for version 771.
void writeRecord(ArchiveWriter& out, const PartitionInfo& p, std::int32_t variant) {
  out.u32(kPartitionsFileRecordVersion);
  out.i32(variant);
  out.u32(p.flags());
  out.u8(p.clusterFactor());
  out.u32(p.fsKind());
  out.u32(p.sectorSize());
  out.u64(p.start());
  out.u64(p.count());
  BootSector masked = p.bootCopy();
  // XOR with the same mask undoes itself, so readRecord unmasks with the same loop.
  for (auto& b : masked) b ^= kBootCopyMask;
  out.raw(masked.data(), masked.size());
}

// One record, in any version the reader takes; false when it is cut short or unknown.
bool readRecord(ArchiveReader& in, std::uint32_t diskNumber, PartitionInfo& record) {
  std::uint32_t version = 0;
  if (!in.u32(version)) return false;
  // Versions 512 and 768 through 771 are accepted; anything else ends the decode.
  if (version != 512 && (version < 768 || version > kPartitionsFileRecordVersion)) return false;
  std::int32_t variant = -1;
  std::uint32_t flags = 0, kind = 0, sectorSize = 0;
  // Version 512 records carry no cluster factor, so they get 8.
  std::uint8_t clusterFactor = 8;
  std::uint64_t start = 0, count = 0;
  BootSector boot{};
  // Each later version adds one leading field: 768 the cluster factor, 770 the flags and 771 the
  // variant.
  if (version >= 771) in.i32(variant);
  if (version >= 770) in.u32(flags);
  if (version >= 768) in.u8(clusterFactor);
  in.u32(kind);
  in.u32(sectorSize);
  in.u64(start);
  in.u64(count);
  in.raw(boot.data(), boot.size());
  // The reader's state is checked once after all reads. Kinds 5 and above are rejected.
  if (!in.ok() || kind >= 5) return false;
  if (version >= 769)
    for (auto& b : boot) b ^= kBootCopyMask;
  record.setDiskNumber(diskNumber);
  // The record counts as read only if Set accepts its values.
  return record.Set(sectorSize, kind, start, count, clusterFactor, boot.data(), flags, variant);
}

}  // namespace

std::vector<std::uint8_t> encodePartitionsFile(const std::vector<Ref<DiskInfo>>& disks) {
  ArchiveWriter out;
  out.raw(kMagic, sizeof kMagic);
  out.u16(kPartitionsFileVersion);
  out.u32(static_cast<std::uint32_t>(disks.size()));
  for (const Ref<DiskInfo>& disk : disks) {
    const std::vector<Ref<PartitionInfo>> found = disk->Found();
    // The disk number is written twice, around the block version. The decoder reads the second
    // copy but does not compare it.
    out.u32(disk->number());
    out.u16(kPartitionsFileVersion);
    out.u32(disk->number());
    out.u32(static_cast<std::uint32_t>(found.size()));
    // The variant is computed here when no name was shown yet, so the file carries it.
    for (const Ref<PartitionInfo>& p : found) writeRecord(out, *p, p->Variant());
  }
  return out.take();
}

ResultCode SavePartitionsFile(const std::string& path, const std::vector<Ref<DiskInfo>>& disks) {
  const std::vector<std::uint8_t> bytes = encodePartitionsFile(disks);
  platform::WriteOnlyFile file;
  ResultCode result = file.create(path);
  if (failed(result)) return result;
  result = file.write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  file.close();
  // A file whose write failed is removed, so no partial file stays behind.
  if (failed(result)) platform::removeTree(path);
  return result;
}

ResultCode decodePartitionsFile(const std::uint8_t* bytes, std::size_t size,
                                const PartitionsFileTarget& target, std::uint32_t& added) {
  added = 0;
  ArchiveReader in(bytes, size);
  char magic[sizeof kMagic] = {};
  std::uint16_t version = 0;
  std::uint32_t disks = 0;
  if (!in.raw(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0 ||
      !in.u16(version) || version != kPartitionsFileVersion || !in.u32(disks))
    return kPartitionsFileFormat;
  for (std::uint32_t d = 0; d < disks; ++d) {
    std::uint32_t number = 0, sameNumber = 0, records = 0;
    std::uint16_t blockVersion = 0;
    if (!in.u32(number) || !in.u16(blockVersion) || blockVersion != kPartitionsFileVersion ||
        !in.u32(sameNumber) || !in.u32(records))
      return kPartitionsFileFormat;
    // With no target, or a target returning null, the disk's records are still parsed to keep the
    // position but are not merged.
    DiskInfo* disk = target ? target(number) : nullptr;
    for (std::uint32_t r = 0; r < records; ++r) {
      PartitionInfo record;
      if (!readRecord(in, number, record)) return kPartitionsFileFormat;
      // `added` counts only records that MergeFound reports as new. Duplicates are read but not
      // counted.
      if (disk && disk->MergeFound(record)) ++added;
    }
  }
  return rc::Ok;
}

ResultCode LoadPartitionsFile(const std::string& path, const PartitionsFileTarget& target,
                              std::uint32_t& added) {
  added = 0;
  ResultCode error = 0;
  std::unique_ptr<platform::ReadOnlyDevice> file = platform::openReadOnly(path, error);
  if (!file) return error;
  // The size is capped before the buffer is allocated.
  if (file->sizeBytes() > kMaxFileBytes) return kPartitionsFileFormat;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file->sizeBytes()));
  const std::int64_t read = file->readAt(0, bytes.data(), bytes.size(), error);
  if (read < 0) return error;
  // Only the bytes actually read are decoded, so a short read ends as a format error.
  return decodePartitionsFile(bytes.data(), static_cast<std::size_t>(read), target, added);
}

}  // namespace bravik
