#pragma once
// The parts of the NTFS on-disk format the analyser reads.
#include <cstdint>
#include <string>

namespace bravik::ntfs {

// Attribute types, in the order they appear in a record.
enum AttributeType : std::uint32_t {
  AttrStandardInformation = 0x10,
  AttrAttributeList = 0x20,
  AttrFileName = 0x30,
  AttrData = 0x80,
  AttrIndexRoot = 0x90,
  AttrLoggedUtilityStream = 0x100,
  AttrEnd = 0xFFFFFFFF,
};

// The name of the $LOGGED_UTILITY_STREAM that holds an encrypted file's key metadata; the same
// attribute type under another name ("$TXF_DATA" of transactional NTFS) is not encryption.
inline const std::u16string kEfsStreamName = u"$EFS";

// File record header flags.
inline constexpr std::uint16_t kRecordInUse = 0x0001;
inline constexpr std::uint16_t kRecordIsDirectory = 0x0002;
// Non-resident attribute flags: compressed data (LZNT1 units) and sparse data (runs without
// clusters that read as zeros).
inline constexpr std::uint16_t kAttrCompressed = 0x0001;
inline constexpr std::uint16_t kAttrSparse = 0x8000;
// $FILE_NAME flags.
inline constexpr std::uint32_t kNameIsDirectory = 0x10000000;
inline constexpr std::uint32_t kNameSkipped = 0x40;
inline constexpr std::uint8_t kDosNamespace = 2;

// Records are at most this long.
inline constexpr std::uint32_t kMaxRecordBytes = 65536;
// The update sequence protects the last two bytes of every block of this size, whatever the
// sector size of the volume.
inline constexpr std::uint32_t kFixupStride = 512;
// Compression units are always this many clusters; LZNT1 chunks decode to this many bytes.
inline constexpr std::uint32_t kUnitClusters = 16;
inline constexpr std::uint32_t kChunkBytes = 4096;

}  // namespace bravik::ntfs
