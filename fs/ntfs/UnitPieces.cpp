#include "fs/ntfs/UnitPieces.h"

#include <algorithm>

#include "services/OperationReport.h"
#include "services/TextIds.h"

namespace bravik::ntfs {

UnitPieces::UnitPieces(FileRecord& record, const std::vector<Attribute>& parts,
                       std::uint64_t size, std::size_t clusterBytes, OperationReport* report)
    : record_(record),
      parts_(parts),
      size_(size),
      clusterBytes_(clusterBytes),
      report_(report),
      initialized_(parts.front().firstVcn() == 0 ? parts.front().initializedSize() : size),
      buffer_(kUnitClusters * clusterBytes) {}

ContentPiece UnitPieces::next() {
  // Every pass hands out a piece, or moves on by at least one unit or one part, so the walk
  // ends.
  while (position_ < size_) {
    if (at_ < stop_) return handOut(pieceOfUnit());
    std::optional<ContentPiece> piece;
    if (vcn_ < partEnd_) {
      piece = enterUnit();
    } else if (nextPart_ < parts_.size()) {
      piece = enterPart();
    } else {
      // A stream whose runs end before its size reads as zeros past them.
      piece = ContentPiece::hole(size_ - position_);
    }
    if (piece) return handOut(*piece);
  }
  return ContentPiece::end();
}

std::optional<ContentPiece> UnitPieces::enterPart() {
  const Attribute& part = parts_[nextPart_++];
  if (!part.runs(runs_)) {
    if (report_) report_->addResourceLine(ReportLineKind::Error, TextId::StreamMissing);
    return ContentPiece::failure();
  }
  partFirstVcn_ = part.firstVcn();
  partEnd_ = runs_.empty() ? partFirstVcn_ : runs_.back().end();
  vcn_ = partFirstVcn_;
  compressible_ = part.mayHoldCompressedUnits();
  // Clusters no part describes read as zeros.
  const std::uint64_t partStart =
      partFirstVcn_ > size_ / clusterBytes_ ? size_ : partFirstVcn_ * clusterBytes_;
  if (position_ < partStart) return ContentPiece::hole(partStart - position_);
  return std::nullopt;
}

std::optional<ContentPiece> UnitPieces::enterUnit() {
  CompressionUnit unit;
  const bool found = unitAt(runs_, partFirstVcn_, vcn_, unit, compressible_);
  const bool sparse = unit.kind == CompressionUnit::Sparse;
  // A part holds only its own clusters, even when its last unit is cut short.
  const std::uint64_t unitEnd =
      std::min(unit.firstVcn + kUnitClusters * (sparse ? unit.sparseUnits : 1), partEnd_);
  if (!found || unit.firstVcn > vcn_ || unitEnd <= vcn_) {
    // The rest of the part is passed over.
    vcn_ = partEnd_;
    return std::nullopt;
  }
  const std::size_t skip = static_cast<std::size_t>(vcn_ - unit.firstVcn) * clusterBytes_;
  const std::uint64_t left = size_ - position_;
  const std::uint64_t clusters = unitEnd - vcn_;
  const std::uint64_t want = clusters > left / clusterBytes_ ? left : clusters * clusterBytes_;
  vcn_ = unitEnd;
  if (sparse || position_ >= initialized_) return ContentPiece::hole(want);
  if (failed(record_.readUnit(unit, buffer_.data(), report_))) return ContentPiece::failure();
  const std::size_t stop = skip + static_cast<std::size_t>(want);
  if (position_ + want > initialized_)
    std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(skip + (initialized_ - position_)),
              buffer_.begin() + static_cast<std::ptrdiff_t>(stop), 0);
  unit_ = unit;
  at_ = skip;
  stop_ = stop;
  return std::nullopt;
}

ContentPiece UnitPieces::pieceOfUnit() {
  // Clusters of a plain unit that no data run holds are holes too. Both ends of every piece but
  // the last lie on cluster bounds.
  auto hole = [this](std::size_t at) {
    return unit_.kind == CompressionUnit::Plain && unit_.lcns[at / clusterBytes_] < 0;
  };
  std::size_t end = std::min(stop_, at_ + clusterBytes_);
  while (end < stop_ && hole(end) == hole(at_)) end = std::min(stop_, end + clusterBytes_);
  const std::size_t from = at_;
  at_ = end;
  return hole(from) ? ContentPiece::hole(end - from)
                    : ContentPiece::data(buffer_.data() + from, end - from);
}

ContentPiece UnitPieces::handOut(ContentPiece piece) {
  position_ += piece.length;
  return piece;
}

}  // namespace bravik::ntfs
