/*
 * Lays out NTFS structures byte by byte for tests. encodeRuns writes data-run lists, and
 * RecordBuilder collects attributes in call order until build() wraps them in a FILE record with
 * header, end marker and update sequence. listEntry makes a single attribute-list entry.
 * NtfsVolumeBuilder fills a zeroed in-memory volume with a boot sector, the $MFT's records 0, 5
 * and 6, and a $Bitmap. Tests then drop records into $MFT slots or raw clusters and mark clusters
 * used; each write overwrites whatever bytes were at that offset.
 */
#include "tests/fs/ntfs/NtfsVolumeBuilder.h"

#include <algorithm>
#include <cstring>

#include "base/Endian.h"

namespace bravik::test {

namespace {

// Returns the fewest bytes, from 1 to 8, that hold v unsigned. Zero still takes 1, and 1024 =
// 0x400 takes 2.
unsigned bytesFor(std::uint64_t v) {
  unsigned n = 1;
  while (n < 8 && (v >> (8 * n)) != 0) ++n;
  return n;
}

// Returns the fewest bytes whose two's-complement range holds v. -128 fits in 1, but 128 needs 2
// because one byte reaches only 127.
unsigned signedBytesFor(std::int64_t v) {
  for (unsigned n = 1; n < 8; ++n) {
    const std::int64_t low = -(std::int64_t{1} << (8 * n - 1));
    const std::int64_t high = (std::int64_t{1} << (8 * n - 1)) - 1;
    if (v >= low && v <= high) return n;
  }
  return 8;
}

// Writes the low n bytes of v, least significant first.
void append(std::vector<std::uint8_t>& out, std::uint64_t v, unsigned n) {
  for (unsigned i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Writes UTF-16 code units little-endian, without a terminator.
void appendName(std::vector<std::uint8_t>& out, const std::u16string& name) {
  for (char16_t c : name) append(out, c, 2);
}

// Attribute and entry lengths are kept multiples of 8.
void pad8(std::vector<std::uint8_t>& a) {
  while (a.size() % 8) a.push_back(0);
}

}  // namespace

// Each run starts with a header byte: the low nibble gives the length's byte count, and the high
// nibble gives the offset's. A sparse run has no offset bytes. For example, {4, 16} encodes as 11
// 04 10, and a single 0 ends the list.
std::vector<std::uint8_t> encodeRuns(const std::vector<RunSpec>& runs) {
  std::vector<std::uint8_t> out;
  for (const RunSpec& r : runs) {
    const unsigned l = bytesFor(r.length);
    const unsigned d = r.sparse ? 0 : signedBytesFor(r.delta);
    out.push_back(static_cast<std::uint8_t>(l | (d << 4)));
    append(out, r.length, l);
    // A negative delta becomes its low d bytes of two's complement.
    append(out, static_cast<std::uint64_t>(r.delta), d);
  }
  out.push_back(0);
  return out;
}

RecordBuilder::RecordBuilder(std::uint16_t flags, std::uint32_t size) : flags_(flags), size_(size) {}

// Builds a 48-byte value with creation at offset 0, modification at 8 and the rest zero.
RecordBuilder& RecordBuilder::standardInformation(std::uint64_t creation, std::uint64_t modification) {
  std::vector<std::uint8_t> v(48, 0);
  putLe64(v.data(), creation);
  putLe64(v.data() + 8, modification);
  return resident(0x10, u"", v);
}

// The 66-byte fixed part holds the parent at 0 and two fixed timestamps at 8 and 16. Flags sit at
// 56, with 0x10000000 for a directory ORed with extraFlags. The name's length in characters sits
// at 64 and the namespace at 65, with the name after them.
RecordBuilder& RecordBuilder::fileName(std::uint64_t parent, const std::u16string& name,
                                       bool directory, std::uint8_t nameSpace,
                                       std::uint32_t extraFlags) {
  std::vector<std::uint8_t> v(66, 0);
  putLe64(v.data(), parent);
  putLe64(v.data() + 8, 0x01D0000000000001ull);
  putLe64(v.data() + 16, 0x01D0000000000002ull);
  putLe32(v.data() + 56, (directory ? 0x10000000u : 0u) | extraFlags);
  v[64] = static_cast<std::uint8_t>(name.size());
  v[65] = nameSpace;
  appendName(v, name);
  return resident(0x30, u"", v);
}

// The 24-byte header takes the name, padded. The value offset at 20 is the padded header size, and
// the length at 4 covers the padded value. With no name and a 1-byte value, the offset is 24 and
// the length is 25, padded to 32.
RecordBuilder& RecordBuilder::resident(std::uint32_t type, const std::u16string& name,
                                       const std::vector<std::uint8_t>& value) {
  std::vector<std::uint8_t> a(24, 0);
  putLe32(a.data(), type);
  a[9] = static_cast<std::uint8_t>(name.size());
  putLe16(a.data() + 10, 24);
  appendName(a, name);
  pad8(a);
  putLe32(a.data() + 16, static_cast<std::uint32_t>(value.size()));
  putLe16(a.data() + 20, static_cast<std::uint16_t>(a.size()));
  a.insert(a.end(), value.begin(), value.end());
  pad8(a);
  putLe32(a.data() + 4, static_cast<std::uint32_t>(a.size()));
  return raw(a);
}

// Byte 8 = 1 makes the attribute non-resident. The data size goes to both 48 and 56. The runs
// start after the 64-byte header and the padded name, and that offset is stored at 32.
RecordBuilder& RecordBuilder::nonResident(std::uint32_t type, const std::u16string& name,
                                          std::uint64_t firstVcn, std::uint64_t lastVcn,
                                          const std::vector<std::uint8_t>& runs,
                                          std::uint64_t allocated, std::uint64_t dataSize) {
  std::vector<std::uint8_t> a(64, 0);
  putLe32(a.data(), type);
  a[8] = 1;
  a[9] = static_cast<std::uint8_t>(name.size());
  putLe16(a.data() + 10, 64);
  putLe64(a.data() + 16, firstVcn);
  putLe64(a.data() + 24, lastVcn);
  putLe64(a.data() + 40, allocated);
  putLe64(a.data() + 48, dataSize);
  putLe64(a.data() + 56, dataSize);
  appendName(a, name);
  pad8(a);
  putLe16(a.data() + 32, static_cast<std::uint16_t>(a.size()));
  a.insert(a.end(), runs.begin(), runs.end());
  pad8(a);
  putLe32(a.data() + 4, static_cast<std::uint32_t>(a.size()));
  return raw(a);
}

// Attributes appear in the record in the order of these calls.
RecordBuilder& RecordBuilder::raw(const std::vector<std::uint8_t>& attribute) {
  attributes_.insert(attributes_.end(), attribute.begin(), attribute.end());
  return *this;
}

RecordBuilder& RecordBuilder::baseReference(std::uint64_t reference) {
  base_ = reference;
  return *this;
}

// Attributes are cut short so that the 0xFFFFFFFF end marker and four bytes after it fit inside
// size_. The bytes in use, stored at 24, count up to end + 8. One update-sequence entry goes to
// each 512-byte block.
std::vector<std::uint8_t> RecordBuilder::build() const {
  std::vector<std::uint8_t> r(size_, 0);
  std::memcpy(r.data(), "FILE", 4);
  const std::uint16_t blocks = static_cast<std::uint16_t>(size_ / 512);
  putLe16(r.data() + 4, 48);                 // update sequence array
  putLe16(r.data() + 6, blocks + 1);         // entries with the sequence number
  putLe16(r.data() + 20, 56);                // first attribute
  putLe16(r.data() + 22, flags_);
  putLe64(r.data() + 32, base_);
  const std::size_t end = std::min<std::size_t>(56 + attributes_.size(), size_ - 8);
  std::memcpy(r.data() + 56, attributes_.data(), end - 56);
  putLe32(r.data() + end, 0xFFFFFFFF);
  putLe32(r.data() + 24, static_cast<std::uint32_t>(end + 8));
  putLe32(r.data() + 28, size_);
  // The update sequence: the last two bytes of each block go into the array, the sequence
  // number takes their place.
  const std::uint16_t sequence = 0x0007;
  putLe16(r.data() + 48, sequence);
  for (std::uint16_t i = 1; i <= blocks; ++i) {
    // The block's last two bytes are saved into array slot i and then replaced by the sequence
    // number, so a reader must restore them before parsing.
    std::uint8_t* tail = r.data() + i * 512 - 2;
    r[48 + 2 * i] = tail[0];
    r[48 + 2 * i + 1] = tail[1];
    putLe16(tail, sequence);
  }
  return r;
}

// The entry has a 26-byte header, with the name length at 6, the name offset at 7, the first VCN
// at 8 and the record reference at 16. With no name, the entry pads from 26 to 32, and that size
// is stored at 4.
std::vector<std::uint8_t> listEntry(std::uint32_t type, std::uint64_t firstVcn,
                                    std::uint64_t record, const std::u16string& name) {
  std::vector<std::uint8_t> e(26, 0);
  putLe32(e.data(), type);
  e[6] = static_cast<std::uint8_t>(name.size());
  e[7] = 26;
  putLe64(e.data() + 8, firstVcn);
  putLe64(e.data() + 16, record);
  appendName(e, name);
  pad8(e);
  putLe16(e.data() + 4, static_cast<std::uint16_t>(e.size()));
  return e;
}

// The boot sector gives the sector size, sectors per cluster, a total sector count one below the
// volume's, and the $MFT's LCN, ending with 0xAA55 at 510.
NtfsVolumeBuilder::NtfsVolumeBuilder(std::uint64_t clusters)
    : clusters_(clusters), bytes_(clusters * kClusterSize, 0) {
  std::uint8_t* boot = bytes_.data();
  boot[0] = 0xEB;
  boot[1] = 0x52;
  boot[2] = 0x90;
  std::memcpy(boot + 3, "NTFS    ", 8);
  putLe16(boot + 11, kSectorSize);
  boot[13] = kClusterSize / kSectorSize;
  putLe64(boot + 40, clusters * (kClusterSize / kSectorSize) - 1);
  putLe64(boot + 48, kMftCluster);
  putLe16(boot + 510, 0xAA55);
  // This uses integer division, and the $MFT's data is one run starting at kMftCluster.
  const std::uint64_t mftClusters = kMftRecords * kRecordSize / kClusterSize;
  record(0, RecordBuilder()
                .standardInformation(1, 2)
                .fileName(5, u"$MFT")
                .nonResident(0x80, u"", 0, mftClusters - 1,
                             encodeRuns({{mftClusters, static_cast<std::int64_t>(kMftCluster)}}),
                             mftClusters * kClusterSize, kMftRecords * kRecordSize)
                .build());
  // Slot 5 is the root: a directory named "." whose parent is itself, with flags 3.
  record(5, RecordBuilder(3).standardInformation(1, 2).fileName(5, u".", true).build());
  // There is one bit per cluster, rounded up to a byte: 3000 clusters give 375 bytes and 4096 give
  // 512. The cluster count rounds up too.
  const std::uint64_t bitmapBytes = (clusters + 7) / 8;
  const std::uint64_t bitmapClusters = (bitmapBytes + kClusterSize - 1) / kClusterSize;
  record(6, RecordBuilder()
                .standardInformation(1, 2)
                .fileName(5, u"$Bitmap")
                .nonResident(0x80, u"", 0, bitmapClusters - 1,
                             encodeRuns({{bitmapClusters, static_cast<std::int64_t>(kBitmapCluster)}}),
                             bitmapClusters * kClusterSize, bitmapBytes)
                .build());
  used(0, kFirstDataCluster);
  // Clusters past the volume's end count as used.
  for (std::uint64_t c = clusters; c < bitmapBytes * 8; ++c) used(c, 1);
}

// The slot is counted from the $MFT's first byte.
NtfsVolumeBuilder& NtfsVolumeBuilder::record(std::uint64_t slot, const std::vector<std::uint8_t>& bytes) {
  return at(kMftCluster * kClusterSize + slot * kRecordSize, bytes);
}

// This writes at an absolute cluster, wherever it falls relative to the $MFT.
NtfsVolumeBuilder& NtfsVolumeBuilder::cluster(std::uint64_t lcn, const std::vector<std::uint8_t>& bytes) {
  return at(lcn * kClusterSize, bytes);
}

// Sets bit c % 8 of byte c / 8 in the bitmap stored at kBitmapCluster, lowest bit first.
NtfsVolumeBuilder& NtfsVolumeBuilder::used(std::uint64_t first, std::uint64_t count) {
  for (std::uint64_t c = first; c < first + count; ++c)
    bytes_[kBitmapCluster * kClusterSize + c / 8] |= static_cast<std::uint8_t>(1u << (c % 8));
  return *this;
}

// The caller keeps offset plus size within the volume, and the bytes overwrite what is already
// there.
NtfsVolumeBuilder& NtfsVolumeBuilder::at(std::uint64_t offset, const std::vector<std::uint8_t>& bytes) {
  std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
  return *this;
}

}  // namespace bravik::test
