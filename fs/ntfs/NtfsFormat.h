#pragma once
// The parts of the NTFS on-disk format the analyser reads, and the result codes of its record and
// data readers.
#include <cstdint>

#include "base/ResultCode.h"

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

// Result codes.
inline constexpr ResultCode kMftSizeUnknown = 0x85670F02;
inline constexpr ResultCode kShortRecordRead = 0x85670F05;
inline constexpr ResultCode kNoFileMagic = 0x85670F06;
inline constexpr ResultCode kVolumeRecordTooSmall = 0x85670F08;
inline constexpr ResultCode kShortMftRead = 0x85670F09;
inline constexpr ResultCode kMftRecordTooSmall = 0x85670F0A;
inline constexpr ResultCode kSkipRecord = 0x85670F0B;
inline constexpr ResultCode kRecordTooLarge = 0x85670F0C;
inline constexpr ResultCode kTokenCut = 0x85670F0D;
inline constexpr ResultCode kMftUnreadable = 0x85670F0E;
inline constexpr ResultCode kInUseAboveAllocated = 0x85670F0F;
inline constexpr ResultCode kBadCompressedChunk = 0x85670F10;
inline constexpr ResultCode kOutOfMemory = 0x85670F11;
inline constexpr ResultCode kBeyondVolume = 0x85670A04;
inline constexpr ResultCode kNoPieceBuffer = 0x85670A0A;
inline constexpr ResultCode kWalkStuck = 0x85670A07;
inline constexpr ResultCode kWrongStateKind = 0x85670D09;

// Windows error numbers the cluster reader tells apart.
inline constexpr ResultCode kSectorNotFound = 27;

// Report texts (resource string ids).
enum ReportText : std::uint32_t {
  TextStreamNotWritten = 61232,
  TextBeyondVolume = 61235,
  TextBadSectorsInCluster = 61269,
  TextAnalysingMft = 61270,
  TextAnalysisFinished = 61271,
  TextNoSignatureLibrary = 61276,
  TextMetafilesFolder = 61296,
  TextAnalysingCount = 61312,
  TextCannotCreate = 61325,
  TextBadSectorSize = 61329,
  TextBadClusterSize = 61330,
  TextCluster = 61331,
  TextReadError = 61332,
  TextCompressedReadError = 61333,
  TextPathTooLong = 61334,
  TextBootUnreadable = 61336,
  TextMftSizeUnknown = 61337,
  TextVolumeSize = 61338,
  TextClusterSize = 61339,
  TextDecompressError = 61343,
  TextRecordError = 61344,
  TextWalkStuck = 61345,
  TextStreamMissing = 61346,
  TextNoNamedStreams = 61349,
  TextRecycleFolder = 61367,
};

}  // namespace bravik::ntfs
