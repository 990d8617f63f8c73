#pragma once
// The signature step: one deep analysis' search of the clusters it hands over. Every type whose
// quick check accepts a cluster is tried in check-list order; each success becomes a found file in
// the analyser's found-by-type collection, and the cluster is marked once in the analyser's
// cluster marks. Files already found of the types that can start anywhere inside themselves
// (MP3 frames, MPEG start codes, backup-tape blocks) keep their own clusters from being offered to
// the same type again.
//
// On an NTFS volume with a free-space map and a short check list (fewer than 10 types) a free
// cluster is also tried through a reader of free clusters only; what it finds is added when it
// differs from the first attempt's file.
#include <cstdint>

#include "fs/RunList.h"
#include "fs/SignatureSearch.h"

namespace bravik {

class SectorScanResult;
class SignatureLibrary;
namespace ntfs {
class FreeSpaceMap;
}

class SignatureStep final : public ClusterSearch {
 public:
  static constexpr std::int32_t kMp3 = 0x17;
  static constexpr std::int32_t kMpeg = 0x22;
  static constexpr std::int32_t kNtBackup = 0x3A;
  // Check lists shorter than this allow the second attempt.
  static constexpr std::size_t kSecondAttemptTypes = 10;

  SignatureStep(const SignatureLibrary& library, CheckList checks, FsAnalyzer& analyser,
                AnalysisContext& context, TreeItem anchor);

  void examine(const std::uint8_t* bytes, std::uint32_t size, std::uint32_t markKey,
               std::uint64_t firstSector) override;

 private:
  // The position set of the type, or null for a type without one.
  RunList* positionsOf(std::int32_t typeId);
  // The free-space map when this cluster gets the second attempt, else null.
  ntfs::FreeSpaceMap* secondAttemptMap(std::uint64_t firstSector);
  // Files the result; marks the cluster on the first success.
  void file(const SectorScanResult& result, std::uint32_t markKey, bool& marked);

  const SignatureLibrary& library_;
  CheckList checks_;
  FsAnalyzer& analyser_;
  AnalysisContext& context_;
  TreeItem anchor_;
  RunList mp3Positions_;
  RunList mpegPositions_;
  RunList backupPositions_;
};

}  // namespace bravik
