#pragma once
// Result of most operations of the system: a 32-bit value. 0 and 0x05670000 mean success; the
// program's own failures are 0x8567GGNN grouped by GG; any other value is an operating-system
// error number in the Windows numbering (see platform/ErrorMapping.h), passed through unchanged.
#include <cstdint>

namespace bravik {

using ResultCode = std::uint32_t;

// The program's own codes, by group. The shared codes are in namespace rc; the codes one module
// raises keep the name that module gave them.

// General (group 0x00).
namespace rc {
inline constexpr ResultCode Ok = 0;
inline constexpr ResultCode OkAlt = 0x05670000;
inline constexpr ResultCode KeyNotOpen = 0x85670001;      // registry key not open, or argument missing
inline constexpr ResultCode InvalidHandle = 0x85670004;   // invalid handle or unsupported platform
}  // namespace rc
inline constexpr ResultCode kNoRecycleFolder = 0x85670005;  // the analysis made no recycle-bin folder

// Device, image and analysis input/output (group 0x0A).
inline constexpr ResultCode kNoSourceOrCount = 0x85670A00;  // no sector source, or a request of zero sectors
inline constexpr ResultCode kNoAnalyser = 0x85670A01;       // no usable analyser
namespace rc {
inline constexpr ResultCode NotOpen = 0x85670A02;
inline constexpr ResultCode PositionNotReached = 0x85670A04;  // also: data beyond the end of the volume
inline constexpr ResultCode NoVolumeAccess = 0x85670A05;
inline constexpr ResultCode BufferTooSmall = 0x85670A06;
}  // namespace rc
inline constexpr ResultCode kWalkStuck = 0x85670A07;
inline constexpr ResultCode kNoPieceBuffer = 0x85670A0A;
inline constexpr ResultCode kUnmappedSector = 0x85670A0D;  // a signature reader's byte lies in no sector it may read
// Recycle-bin index files.
inline constexpr ResultCode kBadInfo2RecordSize = 0x85670A10;     // an INFO2 header gives records of another size than 800
inline constexpr ResultCode kShortRecycleIndex = 0x85670A11;      // an index file ends inside its header
inline constexpr ResultCode kRecycleNameBeyondFile = 0x85670A12;  // a $I file's name length reaches past its end
// Disk image readers.
namespace rc {
inline constexpr ResultCode ImageDamaged = 0x85670A0B;           // an image's header, index, block or list is invalid
inline constexpr ResultCode ImageBlockWrongLength = 0x85670A0C;  // a compressed block inflates to another length
inline constexpr ResultCode NoImagePart = 0x85670A0E;            // a split image's list names too few parts
}  // namespace rc

// HFS family (group 0x0B).
inline constexpr ResultCode kHfsNoReader = 0x85670B01;        // a fork without analyser or block buffer
inline constexpr ResultCode kHfsBeyondData = 0x85670B02;      // past a fork's size, or its extents end
inline constexpr ResultCode kHfsNoDestination = 0x85670B03;   // a fork read without a buffer
inline constexpr ResultCode kHfsBlockUnread = 0x85670B04;     // a block read failed without a code
inline constexpr ResultCode kHfsBadTreeHeader = 0x85670B05;   // a B-tree's header node is unusable
inline constexpr ResultCode kHfsBadNodeSize = 0x85670B07;     // a B-tree node size outside 16..131072

// Partitions (group 0x0C).
namespace rc {
inline constexpr ResultCode SectorSizeTooSmall = 0x85670C02;
}  // namespace rc
inline constexpr ResultCode kPartitionNotAdded = 0x85670C03;  // a session's partition could not join its disk

// Stored records and sessions (group 0x0D).
namespace rc {
inline constexpr ResultCode NoDescriptorTarget = 0x85670D00;
inline constexpr ResultCode NoDescriptor = 0x85670D02;
inline constexpr ResultCode ArchiveFormat = 0x85670D03;
inline constexpr ResultCode UnsupportedVersion = 0x85670D04;
inline constexpr ResultCode UnknownDescriptorKind = 0x85670D05;
}  // namespace rc
inline constexpr ResultCode kWrongStateKind = 0x85670D09;  // a stored analyser state of another file system
// Session files.
inline constexpr ResultCode kSessionNoMainWindow = 0x85670D01;
inline constexpr ResultCode kSessionNoVolume = 0x85670D06;       // the file holds no volume descriptor
inline constexpr ResultCode kSessionVolumeAbsent = 0x85670D07;   // the saved volume is not present (the user was told)
inline constexpr ResultCode kSessionTreeOrder = 0x85670D08;      // the tree records are out of order

// Folder tree (group 0x0E).
inline constexpr ResultCode kTreeItemFailed = 0x85670E01;
inline constexpr ResultCode kPartitionsFileFormat = 0x85670E03;  // not a partitions file, or a version not read
inline constexpr ResultCode kTreeItemUnreadable = 0x85670E02;   // a tree item could not be read while saving
inline constexpr ResultCode kSavedSourceUnopened = 0x85670E04;  // a session's image or partition cannot be opened

// NTFS records and data (group 0x0F).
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

// Windows error numbers the design tests for by value.
namespace rc {
inline constexpr ResultCode WinAccessDenied = 5;
inline constexpr ResultCode WinInvalidHandle = 6;
inline constexpr ResultCode WinNotEnoughMemory = 8;
inline constexpr ResultCode WinOutOfMemory = 14;
inline constexpr ResultCode WinDataError = 23;       // CRC error: an unreadable sector
inline constexpr ResultCode WinHandleDiskFull = 39;
inline constexpr ResultCode WinNotSupported = 50;    // the request is not supported
inline constexpr ResultCode WinDiskFull = 112;
inline constexpr ResultCode WinInvalidDataType = 1804;
}  // namespace rc
// The registry store's results (see platform/RegistryStore.h) and the cluster reader's sector
// error, also Windows error numbers.
inline constexpr ResultCode kRegFileNotFound = 2;
inline constexpr ResultCode kRegInvalidData = 13;
inline constexpr ResultCode kSectorNotFound = 27;
inline constexpr ResultCode kRegInvalidParameter = 87;
inline constexpr ResultCode kRegIoFailed = 1016;

inline constexpr bool succeeded(ResultCode code) { return code == rc::Ok || code == rc::OkAlt; }
inline constexpr bool failed(ResultCode code) { return !succeeded(code); }

// True for the program's own codes (0x8567xxxx and above), which are shown as a number rather
// than as a system message.
inline constexpr bool isOwnCode(ResultCode code) { return code > 0x8566FFFFu; }

}  // namespace bravik
