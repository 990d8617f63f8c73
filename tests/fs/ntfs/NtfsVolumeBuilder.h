#pragma once
// Builds small NTFS volumes in memory, record by record, with only what the analyser reads: a
// boot sector, a contiguous $MFT whose record 0 describes it, records with hand-chosen
// attributes (update sequences applied as the file system writes them), a $Bitmap, and data
// clusters. Used where damage has to be exact.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bravik::test {

// One run of a run list: a length and either an LCN delta or none (sparse).
struct RunSpec {
  std::uint64_t length;
  std::int64_t delta;
  bool sparse = false;
};
// Encodes runs with the smallest fields that hold them, then the end mark.
std::vector<std::uint8_t> encodeRuns(const std::vector<RunSpec>& runs);

class RecordBuilder {
 public:
  explicit RecordBuilder(std::uint16_t flags = 1, std::uint32_t size = 1024);

  RecordBuilder& standardInformation(std::uint64_t creation, std::uint64_t modification);
  RecordBuilder& fileName(std::uint64_t parent, const std::u16string& name, bool directory = false,
                          std::uint8_t nameSpace = 1, std::uint32_t extraFlags = 0);
  RecordBuilder& resident(std::uint32_t type, const std::u16string& name,
                          const std::vector<std::uint8_t>& value);
  RecordBuilder& nonResident(std::uint32_t type, const std::u16string& name,
                             std::uint64_t firstVcn, std::uint64_t lastVcn,
                             const std::vector<std::uint8_t>& runs, std::uint64_t allocated,
                             std::uint64_t dataSize);
  // An attribute given whole (for damaged headers).
  RecordBuilder& raw(const std::vector<std::uint8_t>& attribute);
  RecordBuilder& baseReference(std::uint64_t reference);

  // The record with the end mark, its header sizes and its update sequence (3 entries for
  // 1024 bytes).
  std::vector<std::uint8_t> build() const;

 private:
  std::uint16_t flags_;
  std::uint32_t size_;
  std::uint64_t base_ = 0;
  std::vector<std::uint8_t> attributes_;
};

// An attribute list entry.
std::vector<std::uint8_t> listEntry(std::uint32_t type, std::uint64_t firstVcn,
                                    std::uint64_t record, const std::u16string& name = {});

class NtfsVolumeBuilder {
 public:
  static constexpr std::uint32_t kSectorSize = 512;
  static constexpr std::uint32_t kClusterSize = 1024;
  static constexpr std::uint32_t kRecordSize = 1024;
  static constexpr std::uint64_t kMftCluster = 16;
  static constexpr std::uint64_t kMftRecords = 64;
  static constexpr std::uint64_t kBitmapCluster = 100;
  // The first cluster tests may use for data.
  static constexpr std::uint64_t kFirstDataCluster = 128;

  explicit NtfsVolumeBuilder(std::uint64_t clusters = 2048);

  // Writes `record` (built or raw bytes) into $MFT slot `slot`.
  NtfsVolumeBuilder& record(std::uint64_t slot, const std::vector<std::uint8_t>& bytes);
  NtfsVolumeBuilder& cluster(std::uint64_t lcn, const std::vector<std::uint8_t>& bytes);
  // Marks clusters used in the $Bitmap.
  NtfsVolumeBuilder& used(std::uint64_t first, std::uint64_t count);
  // Writes a record at a byte offset of the volume (outside the $MFT).
  NtfsVolumeBuilder& at(std::uint64_t offset, const std::vector<std::uint8_t>& bytes);

  std::vector<std::uint8_t>& bytes() { return bytes_; }
  std::uint64_t clusters() const { return clusters_; }

 private:
  std::uint64_t clusters_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace bravik::test
