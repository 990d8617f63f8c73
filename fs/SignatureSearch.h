#pragma once
// The file-type signatures as the file-system analysers use them: quick checks that say whether
// the first bytes of a cluster look like the start of a file of some type, and the signature
// search that turns such clusters into found files. The analysers only see this interface; the
// binding of the signature library (signatures/) implements it and installs itself once per
// process. Until it does (or when it cannot), signatureSearch() answers null and every signature
// feature is off: no quick checks, no high-word search, deep analyses end at once.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/TreeWindow.h"

namespace bravik {

class FsAnalyzer;
struct AnalysisContext;

// One type's quick check: true when `bytes` (of `length`) can start a file of the type; it may
// set `startOffset` to the distance from the file's start to `bytes` (0 when they coincide).
struct QuickCheck {
  std::uint32_t typeId = 0;
  std::function<bool(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t& startOffset)>
      check;
};
using CheckList = std::vector<QuickCheck>;

// The type of the first check after the entry of `previous` (-1: from the start of the list)
// that accepts the bytes, with its start offset; -1 when none does, or for no bytes.
inline std::int32_t detectNext(const CheckList& checks, std::int32_t previous,
                               const std::uint8_t* bytes, std::uint32_t length,
                               std::uint32_t& startOffset) {
  if (!bytes || length == 0) return -1;
  std::size_t i = 0;
  if (previous != -1) {
    while (i < checks.size() && checks[i].typeId != static_cast<std::uint32_t>(previous)) ++i;
    ++i;
  }
  for (; i < checks.size(); ++i) {
    startOffset = 0;
    if (checks[i].check && checks[i].check(bytes, length, startOffset))
      return static_cast<std::int32_t>(checks[i].typeId);
  }
  return -1;
}

// One deep analysis' signature search: examines the clusters it is given, in that order, and
// files what it finds with the analyser's found-by-type collection (FsAnalyzer::foundByType).
class ClusterSearch {
 public:
  virtual ~ClusterSearch() = default;
  // Runs the signature step on one cluster of `size` bytes whose first sector is `firstSector`.
  // `markKey` is the cluster's key in the analyser's ClusterMarks (FsAnalyzer::clusterMarks):
  // the cluster number, or its first sector where the file system marks sectors (FAT); the key
  // is set when the cluster yields a found file.
  virtual void examine(const std::uint8_t* bytes, std::uint32_t size, std::uint32_t markKey,
                       std::uint64_t firstSector) = 0;
};

class SignatureSearch {
 public:
  virtual ~SignatureSearch() = default;
  // True when the library is loaded and speaks the expected interface version.
  virtual bool isBound() const = 0;
  // The checks of every type with a search processor whose id is not in `excluded`, in the
  // library's type order. False when unbound.
  virtual bool buildSearchChecks(const std::vector<std::uint32_t>& excluded,
                                 CheckList& checks) const = 0;
  // The checks of the types that files named with `extension` (without the dot) may have.
  virtual bool buildChecksForExtension(const std::string& extension, CheckList& checks) const = 0;
  // The base name and extension that files of the type are named with ("ImageJPEG.jpg"); null
  // for a type the library does not name.
  virtual const char* typeName(std::int32_t typeId) const = 0;
  // The folder (group) id that holds `memberId` (a type id or a folder id) in the library's
  // type tree; -1 when none does.
  virtual std::int64_t folderOf(std::int32_t memberId) const = 0;
  // A group folder's display name; null when the library has no such folder.
  virtual const char* folderName(std::uint32_t folderId) const = 0;
  // A signature search over clusters of `analyser`'s volume for one deep analysis, with the
  // types that the analyser's options do not exclude (AnalysisOptions::excludedTypes); null
  // when every type is excluded. `anchor` is the tree item after which the found-by-type folder
  // is placed (kTreeLast: at the end of the top level). The NTFS analyser's search also makes
  // the second attempt through a reader of free clusters.
  virtual std::unique_ptr<ClusterSearch> beginSearch(FsAnalyzer& analyser, AnalysisContext& context,
                                                     TreeItem anchor) const = 0;
};

namespace detail {
inline std::atomic<SignatureSearch*>& signatureSearchSlot() {
  static std::atomic<SignatureSearch*> slot{nullptr};
  return slot;
}
}  // namespace detail

// The process's signature library, or null while none is bound.
inline SignatureSearch* signatureSearch() { return detail::signatureSearchSlot().load(); }
// Installs the bound library (null: none). The caller keeps it alive while it is installed.
inline void setSignatureSearch(SignatureSearch* library) {
  detail::signatureSearchSlot().store(library);
}

}  // namespace bravik
