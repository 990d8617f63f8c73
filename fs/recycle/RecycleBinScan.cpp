#include "fs/recycle/RecycleBinScan.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fs/FolderTree.h"
#include "fs/FsAnalyzer.h"
#include "fs/TreeLock.h"
#include "fs/recycle/Info2Record.h"
#include "fs/recycle/RecycleIndexFile.h"
#include "fs/recycle/RecycleNames.h"
#include "services/OperationReport.h"
#include "services/TextIds.h"

namespace bravik::recycle {

namespace {

// Nesting of per-user sub-folders followed below a bin folder.
constexpr int kMaxDepth = 16;
// Records read from one INFO2 file, and again past its end.
constexpr std::uint64_t kMaxRecords = 65536;
// Reading past the end of an INFO2 file stops after this many records in a row that give nothing.
constexpr int kUselessInARow = 5;
// INFO2 records read from the stream at a time.
constexpr std::uint32_t kBatchRecords = 80;

std::string folded(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// A file of a bin folder, copied out under the shared tree lock.
struct BinFile {
  std::uint32_t id = 0;
  DataLocation location;
  std::string name;
  std::uint64_t size = 0;
  std::uint64_t creation = 0;
  std::uint64_t modification = 0;
  bool deleted = false;
};

// A bin folder as the scan sees it: its item, its files and its child items, both by name.
struct Bin {
  TreeItem item = 0;
  std::vector<BinFile> files;
  std::multimap<std::string, std::size_t> filesByName;  // folded name -> index in files
  std::multimap<std::string, TreeItem> childrenByName;  // folded text -> child item
  std::vector<TreeItem> children;
};

// Consecutive bytes of the volume from a sector and an offset in it, read sector by sector.
class SectorBytes {
 public:
  SectorBytes(FsAnalyzer& analyser, std::uint64_t sector, std::uint32_t offset)
      : analyser_(analyser), next_(sector), sector_(analyser.bytesPerSector()), skip_(offset) {}

  // False on a read error (what was copied before it is lost with the record).
  bool read(std::uint8_t* out, std::size_t count) {
    while (count > 0) {
      if (at_ == sector_.size()) {
        ResultCode error = 0;
        if (analyser_.ReadSectors(next_, sector_.data(), sector_.size(), error, 1, false) != 1) return false;
        last_ = next_++;
        read_ = true;
        at_ = std::min<std::size_t>(skip_, sector_.size());
        skip_ = 0;
        continue;
      }
      const std::size_t take = std::min(count, sector_.size() - at_);
      std::memcpy(out, sector_.data() + at_, take);
      out += take;
      at_ += take;
      count -= take;
    }
    return true;
  }
  // The last sector read (which holds the last byte delivered); false when none was.
  bool lastSector(std::uint64_t& sector) const {
    if (read_) sector = last_;
    return read_;
  }

 private:
  FsAnalyzer& analyser_;
  std::uint64_t next_;
  std::vector<std::uint8_t> sector_;
  std::size_t skip_;
  std::size_t at_ = sector_.size();
  std::uint64_t last_ = 0;
  bool read_ = false;
};

class Scan {
 public:
  Scan(FsAnalyzer& analyser, RecycleRecordSearch& search, AnalysisContext& context, bool extended,
       Ref<FolderItem> pseudo)
      : analyser_(analyser),
        search_(search),
        context_(context),
        tree_(context.treeContext()),
        extended_(extended),
        pseudo_(std::move(pseudo)) {
    const std::vector<TreeItem> items = pseudo_->boundItems();
    pseudoItem_ = items.empty() ? 0 : items.front();
    {
      SharedTreeLock hold(context_.treeLock);
      for (const FileItem& file : pseudo_->files()) listedFiles_.emplace(file.id, file.name);
    }
    if (pseudoItem_ != 0)
      for (TreeItem c = context_.tree.firstChild(pseudoItem_); c != 0; c = context_.tree.nextSibling(c))
        copiedFolders_.emplace(context_.tree.itemParam(c), context_.tree.itemText(c));
  }

  void run(TreeItem rootItem) {
    std::vector<TreeItem> children;
    for (TreeItem c = context_.tree.firstChild(rootItem); c != 0; c = context_.tree.nextSibling(c))
      children.push_back(c);
    for (TreeItem child : children) {
      if (context_.cancelled()) return;
      const std::string text = context_.tree.itemText(child);
      if (sameName(text, "RECYCLED") || sameName(text, "RECYCLER"))
        scanFolder(child, false, 0);
      else if (!extended_ && sameName(text, "$Recycle.Bin"))
        scanFolder(child, true, 0);
    }
  }

 private:
  void scanFolder(TreeItem item, bool vista, int depth) {
    Bin bin = loadBin(item);
    if (vista) {
      handleVista(bin);
    } else if (extended_) {
      if (bin.filesByName.count("info2")) runExtended(bin);
    } else {
      const auto [from, to] = bin.filesByName.equal_range("info2");
      std::vector<std::size_t> indexes;
      for (auto it = from; it != to; ++it) indexes.push_back(it->second);
      for (std::size_t i : indexes) {
        if (context_.cancelled()) return;
        readInfo2(bin, bin.files[i]);
      }
    }
    if (depth >= kMaxDepth) return;
    for (TreeItem child : bin.children) {
      if (context_.cancelled()) return;
      if (startsWithName(context_.tree.itemText(child), "S-")) scanFolder(child, vista, depth + 1);
    }
  }

  Bin loadBin(TreeItem item) {
    Bin bin;
    bin.item = item;
    if (Ref<FolderItem> folder = context_.folders.find(static_cast<std::uint32_t>(context_.tree.itemParam(item)))) {
      SharedTreeLock hold(context_.treeLock);
      for (const FileItem& file : folder->files()) {
        BinFile& copy = bin.files.emplace_back();
        copy.id = file.id;
        copy.location = file.location;
        copy.name = file.name;
        copy.size = file.size;
        copy.creation = file.creation;
        copy.modification = file.modification;
        copy.deleted = file.deleted != 0;
      }
    }
    for (std::size_t i = 0; i < bin.files.size(); ++i) bin.filesByName.emplace(folded(bin.files[i].name), i);
    for (TreeItem c = context_.tree.firstChild(item); c != 0; c = context_.tree.nextSibling(c)) {
      bin.children.push_back(c);
      bin.childrenByName.emplace(folded(context_.tree.itemText(c)), c);
    }
    return bin;
  }

  // The path of a bin file as the tree shows it, for report lines.
  std::string pathOf(const Bin& bin, const std::string& name) const {
    std::string path = name;
    int depth = 0;
    for (TreeItem i = bin.item; i != 0 && depth < 1024; i = context_.tree.parent(i), ++depth)
      path = context_.tree.itemText(i) + "/" + path;
    return path;
  }

  void warn(std::uint32_t textId, std::initializer_list<FormatArg> args) {
    if (context_.report) context_.report->addResourceLine(ReportLineKind::Warning, textId, args);
  }

  // --- INFO2 bins ---

  void readInfo2(const Bin& bin, const BinFile& info2) {
    std::unique_ptr<FileReader> stream = analyser_.openStream(info2.location, info2.size, {}, nullptr);
    if (!stream) return;
    std::vector<std::uint8_t> batch(kBatchRecords * kInfo2RecordBytes);
    const std::uint32_t got = stream->read(0, kInfo2HeaderBytes, batch.data());
    std::uint32_t recordSize = 0;
    const ResultCode header = checkInfo2Header(batch.data(), got, recordSize);
    if (header == kShortRecycleIndex) return warn(TextId::RecycleIndexShort, {pathOf(bin, info2.name), got});
    if (failed(header)) return warn(TextId::Info2RecordSize, {pathOf(bin, info2.name), recordSize});
    const std::uint64_t first = analyser_.lastRequestedSector();
    // The records, read a batch at a time (a FAT stream walks the chain from its start at every
    // read). The bytes read last stay in `batch` for readPastEnd.
    const std::uint64_t records =
        std::min<std::uint64_t>((info2.size - kInfo2HeaderBytes) / kInfo2RecordBytes, kMaxRecords);
    std::size_t lastBytes = kInfo2HeaderBytes;
    std::uint64_t n = 0;
    bool whole = true;
    while (n < records && whole && !context_.cancelled()) {
      const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(kBatchRecords, records - n));
      const std::uint32_t bytes = stream->read(kInfo2HeaderBytes + n * kInfo2RecordBytes,
                                               count * kInfo2RecordBytes, batch.data());
      whole = bytes == count * kInfo2RecordBytes;
      const std::uint32_t arrived = bytes / kInfo2RecordBytes;
      for (std::uint32_t i = 0; i < arrived && !context_.cancelled(); ++i)
        handleRecord(batch.data() + static_cast<std::size_t>(i) * kInfo2RecordBytes, bin);
      n += arrived;
      lastBytes = static_cast<std::size_t>(count) * kInfo2RecordBytes;
    }
    // What lies past the end is read only when the stream gave every record it announced.
    std::uint64_t end = first;
    if (whole && !context_.cancelled())
      readPastEnd(bin, kInfo2HeaderBytes + n * kInfo2RecordBytes, batch.data(), lastBytes, end);
    search_.addRange(first, end);
  }

  // Reads the records that follow the file's last `lastBytes` bytes (which end at file offset
  // `fileEnd`) on the volume, until five in a row give nothing. The streams read whole clusters,
  // so the last sector requested starts the cluster that holds them; the bytes found there are
  // compared with them first, so data the stream did not take from there (resident, compressed)
  // is never read on from. `end` becomes the last sector of the last useful record: the records
  // read on from there gave nothing, and records the search of free clusters finds in those
  // sectors (another index file's, out of step with these) must not be passed over.
  void readPastEnd(const Bin& bin, std::uint64_t fileEnd, const std::uint8_t* last,
                   std::size_t lastBytes, std::uint64_t& end) {
    const std::uint32_t bps = analyser_.bytesPerSector();
    const std::uint32_t clusterBytes = analyser_.bytesPerCluster();
    if (bps == 0 || clusterBytes == 0) return;
    const std::uint64_t lastByte = fileEnd - 1;
    const std::uint64_t sector = analyser_.lastRequestedSector() + (lastByte % clusterBytes) / bps;
    const std::size_t within = static_cast<std::size_t>(lastByte % bps);
    std::vector<std::uint8_t> bytes(bps);
    ResultCode error = 0;
    if (analyser_.ReadSectors(sector, bytes.data(), bytes.size(), error, 1, false) != 1) return;
    const std::size_t overlap = std::min(lastBytes, within + 1);
    if (std::memcmp(bytes.data() + within + 1 - overlap, last + lastBytes - overlap, overlap) != 0) return;
    end = sector;
    const bool sectorEnds = within + 1 == bps;
    SectorBytes past(analyser_, sectorEnds ? sector + 1 : sector,
                     sectorEnds ? 0 : static_cast<std::uint32_t>(within + 1));
    std::uint8_t record[kInfo2RecordBytes];
    int useless = 0;
    for (std::uint64_t n = 0; n < kMaxRecords && useless < kUselessInARow; ++n) {
      if (context_.cancelled() || !past.read(record, sizeof record)) break;
      if (!handleRecord(record, bin)) {
        ++useless;
        continue;
      }
      useless = 0;
      past.lastSector(end);
    }
  }

  // The records the search of free clusters queued, each read from its cluster on to the record
  // that ends beyond it.
  void runExtended(const Bin& bin) {
    const std::uint32_t bps = analyser_.bytesPerSector();
    const std::uint32_t clusterBytes = analyser_.bytesPerCluster();
    if (bps == 0) return;
    std::uint8_t record[kInfo2RecordBytes];
    for (std::size_t phase = 0; phase < RecycleRecordSearch::kPhases; ++phase) {
      const std::int64_t offset = search_.phaseOffset(phase);
      if (offset < 0) continue;
      for (std::uint64_t sector : search_.queued(phase)) {
        if (context_.cancelled()) return;
        // Records of an index file the plain scan read are listed already.
        if (search_.inRanges(sector)) continue;
        const auto at = static_cast<std::uint64_t>(offset);
        SectorBytes bytes(analyser_, sector + at / bps, static_cast<std::uint32_t>(at % bps));
        for (std::uint64_t start = at;; start += kInfo2RecordBytes) {
          if (!bytes.read(record, sizeof record)) break;
          handleRecord(record, bin);
          if (start + kInfo2RecordBytes > clusterBytes) break;
        }
      }
    }
  }

  // Lists what one INFO2 record names in `bin`. True when the record is useful: it names an
  // entry by a drive and a path with a file name, whether or not the entry is found.
  bool handleRecord(const std::uint8_t* bytes, const Bin& bin) {
    Info2Record record;
    if (!readInfo2Record(bytes, record)) return false;
    const std::string name = formerName(record.path);
    if (name.empty()) return false;
    const bool lookForFolder = record.kind == 0 || (record.kind & kInfo2FolderBit) != 0;
    const bool lookForFile = record.kind == 0 || (record.kind & kInfo2FolderBit) == 0;
    if (lookForFolder) copyFolders(bin, binFolderName(record.letter, record.number), name);
    if (lookForFile) addFiles(bin, binFileName(record.letter, record.number, name), name);
    return true;
  }

  // --- $Recycle.Bin ---

  void handleVista(const Bin& bin) {
    for (const BinFile& index : bin.files) {
      if (context_.cancelled()) return;
      if (index.name.size() <= 2 || index.name[0] != '$' || (index.name[1] != 'I' && index.name[1] != 'i'))
        continue;
      std::string data = index.name;
      data[1] = 'R';
      const std::string key = folded(data);
      if (!bin.filesByName.count(key) && !bin.childrenByName.count(key)) continue;
      const std::string name = indexedName(bin, index);
      if (name.empty()) continue;
      addFiles(bin, data, name);
      copyFolders(bin, data, name);
    }
  }

  // The former name an index file gives; empty when it gives none.
  std::string indexedName(const Bin& bin, const BinFile& index) {
    std::unique_ptr<FileReader> stream = analyser_.openStream(index.location, index.size, {}, nullptr);
    if (!stream) return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::uint64_t>(index.size, kRecycleIndexReadBytes)));
    const std::uint32_t got = bytes.empty() ? 0 : stream->read(0, static_cast<std::uint32_t>(bytes.size()), bytes.data());
    RecycleIndex parsed;
    const ResultCode code = readRecycleIndex(bytes.data(), got, parsed);
    if (code == kShortRecycleIndex) warn(TextId::RecycleIndexShort, {pathOf(bin, index.name), got});
    if (code == kRecycleNameBeyondFile) warn(TextId::RecycleNameBeyondFile, {pathOf(bin, index.name)});
    return failed(code) ? std::string() : formerName(parsed.path);
  }

  // --- Listing ---

  void addFiles(const Bin& bin, const std::string& binName, const std::string& name) {
    const auto [from, to] = bin.filesByName.equal_range(folded(binName));
    for (auto it = from; it != to; ++it) {
      const BinFile& file = bin.files[it->second];
      if (!listedFiles_.emplace(file.id, name).second) continue;
      placeFile(tree_, context_.treeLock, *pseudo_, file.id, file.location, name, file.size,
                file.creation, file.modification, file.deleted);
    }
  }

  void copyFolders(const Bin& bin, const std::string& binName, const std::string& name) {
    if (pseudoItem_ == 0) return;
    const auto [from, to] = bin.childrenByName.equal_range(folded(binName));
    for (auto it = from; it != to; ++it) {
      if (!copiedFolders_.emplace(context_.tree.itemParam(it->second), name).second) continue;
      copySubtree(tree_, it->second, name, pseudoItem_);
    }
  }

  FsAnalyzer& analyser_;
  RecycleRecordSearch& search_;
  AnalysisContext& context_;
  TreeContext tree_;
  bool extended_;
  Ref<FolderItem> pseudo_;
  TreeItem pseudoItem_ = 0;
  // What the pseudo-folder lists already: (file id, name), (folder id, name).
  std::set<std::pair<std::uint32_t, std::string>> listedFiles_;
  std::set<std::pair<std::int64_t, std::string>> copiedFolders_;
};

}  // namespace

ResultCode scanRecycleBins(FsAnalyzer& analyser, RecycleRecordSearch& search,
                           AnalysisContext& context, std::uint32_t rootFolderId, bool extended) {
  if (!extended) search.clearRanges();
  Ref<FolderItem> pseudo = context.folders.find(kRecycleFolderId);
  if (!pseudo) return kNoRecycleFolder;
  Ref<FolderItem> root = context.folders.find(rootFolderId);
  if (!root) return rc::Ok;
  const std::vector<TreeItem> items = root->boundItems();
  if (items.empty()) return rc::Ok;
  Scan(analyser, search, context, extended, std::move(pseudo)).run(items.front());
  return rc::Ok;
}

}  // namespace bravik::recycle
