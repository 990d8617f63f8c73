#pragma once
// The interface of libsigprobe.so, the file-type signature library: its records, the reader and
// result objects that the host hands to a processor, and the eight exports. This header is all
// that a host includes; the library is bound by name (dlopen) and its exports looked up by their
// plain names.
//
// Records keep their field order with native pointer width. The host reads the tables in place
// and never frees them.
#include <cstdint>

namespace sigprobe {

// The interface version that GetDllVersion answers; a host refuses any other.
inline constexpr std::uint32_t kInterfaceVersion = 0x302;

class ScanReader;
class ScanResult;

// True when `bytes` (`length` of them, the start of one cluster) start or lie inside a file of
// the type. Sets `*startOffset` to 0 first; a type whose signature lies inside the file sets it
// to the distance from the file's start back to `bytes`.
using CheckFunction = bool (*)(const std::uint8_t* bytes, std::uint32_t length,
                               std::uint32_t* startOffset);
// Reads a candidate file from its first byte through `reader`; on success sets the result's size
// and hands bytes 0 to size - 1 to the result through reader->copyTo. False when no file of the
// type starts there.
using ProcessorFunction = bool (*)(ScanReader* reader, ScanResult* result);

// One extension of a type: its length with the terminating zero, and the lower-case extension
// without a dot. A list ends at an entry whose length is 0 or whose text is null.
struct ExtensionEntry {
  std::uint32_t length;
  const char* text;
};

// A display name: a string number of the resource library until the library first needs it,
// then the loaded text. Numbers are at most 0xFFFF; any larger value is a text.
union DisplayName {
  std::uintptr_t stringId;
  const char* text;
};

struct TypeInfo {
  std::int32_t typeId;
  const ExtensionEntry* extensions;
  CheckFunction check;
  ProcessorFunction processor;  // null for a type that never yields a file
  DisplayName displayName;
  const char* typeName;  // base name and extension of found files, "ImageJPEG.jpg"
  std::int32_t partitionSearch;  // 1: the partition search runs this type's check
};

// Folder ids are kFolderIdBase plus the folder number.
inline constexpr std::uint32_t kFolderIdBase = 0x80000000u;

struct FolderInfo {
  std::uint32_t folderId;
  DisplayName displayName;
  const char* iconExtension;  // with the dot, ".jpg"
};

// The folder `folderId` holds the type (or folder) `memberId`; the table's order is the display
// order.
struct TreeLink {
  std::uint32_t folderId;
  std::int32_t memberId;
};

// Where seek counts from.
enum SeekOrigin : std::int32_t { kSeekStart = 0, kSeekCurrent = 1, kSeekEnd = 2 };

// The result of one candidate: the clusters it occupies and its size.
class ScanResult {
 public:
  virtual ~ScanResult() = default;
  virtual void addCluster(std::uint64_t cluster) = 0;
  virtual void addClusterRange(std::uint64_t first, std::uint64_t last) = 0;
  virtual bool containsCluster(std::uint64_t cluster) const = 0;
  virtual std::int32_t typeId() const = 0;
  virtual void setSize(std::uint64_t bytes) = 0;
  virtual std::uint64_t size() const = 0;
};

// The host's view of one candidate file, from its first byte to the end of the searched area.
class ScanReader {
 public:
  virtual ~ScanReader() = default;
  // Reads up to `count` bytes at the position and advances it; `*bytesRead` gets the number
  // copied. True when no error occurred or at least one byte was copied.
  virtual bool read(void* buffer, std::uint32_t count, std::uint32_t* bytesRead) = 0;
  // Bytes available from the file's start to the end of the searched area.
  virtual std::uint64_t size() = 0;
  // Moves the position (clamped to 0 ... size()); false when it had to be clamped.
  virtual bool seek(std::int64_t offset, std::uint64_t* newPosition, SeekOrigin origin) = 0;
  // Looks for `pattern` from the position over at most `limit` bytes. Found: the position
  // becomes the match's offset, written to `*found`, and the result is true; otherwise the
  // position is left where it was.
  virtual bool find(const void* pattern, std::uint32_t length, std::uint64_t limit,
                    std::uint64_t* found) = 0;
  // The cluster (the host's unit) that holds byte `offset` of the file.
  virtual std::uint64_t clusterOf(std::uint64_t offset) = 0;
  // Hands the clusters of bytes `first` to `last` to `result`; true when all of them were.
  virtual bool copyTo(ScanResult* result, std::uint64_t first, std::uint64_t last) = 0;
};

}  // namespace sigprobe

extern "C" {
// 0x302, the interface version.
std::uint32_t GetDllVersion(void);
// The type table (62 records); the count is the result.
std::int32_t GetSupTypes(sigprobe::TypeInfo** table);
// The tree-link table (61 links); the count is the result.
std::int32_t GetTypesTree(sigprobe::TreeLink** links);
// The folder record of `folderId`, or null.
sigprobe::FolderInfo* GetFolderInfoByID(std::uint32_t folderId);
// Always true.
bool IsEnabled(std::int32_t typeId);
// The ids of the types that files with `extension` (no dot, any case) may have, in a new array
// to give back through ReleaseProcessors; 0 and a null array when none.
std::int32_t GetProcessors(const char* extension, std::int32_t** typeIds);
void ReleaseProcessors(std::int32_t* typeIds);
// Runs the processor of `typeId` on a candidate.
bool SearchFile(std::int32_t typeId, sigprobe::ScanReader* reader, sigprobe::ScanResult* result);
}

// The exports' types, for a host that looks them up with dlsym.
namespace sigprobe {
using GetDllVersionFn = decltype(&::GetDllVersion);
using GetSupTypesFn = decltype(&::GetSupTypes);
using GetTypesTreeFn = decltype(&::GetTypesTree);
using GetFolderInfoByIDFn = decltype(&::GetFolderInfoByID);
using IsEnabledFn = decltype(&::IsEnabled);
using GetProcessorsFn = decltype(&::GetProcessors);
using ReleaseProcessorsFn = decltype(&::ReleaseProcessors);
using SearchFileFn = decltype(&::SearchFile);
}  // namespace sigprobe
