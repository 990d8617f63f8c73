// Feeds arbitrary bytes to the NTFS analyser as a whole volume: the boot-sector open with the
// $MFT's own record, the volume check, the analysis (the $MFT walk, the free-space map of a
// second analyser that estimates chances, the extended search just past the walk), the explicit
// extended search over the whole volume, a saved state loaded back, and for the first files
// listed the recovery estimate and a read of their data. Nothing may crash, hang or read outside
// the input.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "base/Endian.h"
#include "base/HeadlessTreeWindow.h"
#include "fs/FolderMap.h"
#include "fs/TreeLock.h"
#include "fs/ntfs/NtfsAnalyzer.h"
#include "io/Archive.h"
#include "tests/fs/ntfs/MemoryVolume.h"

namespace {

using namespace bravik;

// The volume is taken as at most this many sectors, whatever its boot sector claims: a walk or a
// search over a size far past the input would only find nothing for a long time.
constexpr std::uint64_t kMaxSectors = 32768;
constexpr std::size_t kMaxTreeItems = 512;
constexpr int kMaxFileReads = 16;

void capTotalSectors(std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 48) return;
  if (le64(bytes.data() + 40) <= kMaxSectors) return;
  for (int i = 0; i < 8; ++i) bytes[40 + i] = static_cast<std::uint8_t>(kMaxSectors >> (8 * i));
}

// The estimate and the first bytes of every file under the folders of the tree, breadth first,
// as long as the budgets last.
void readListedFiles(NtfsAnalyzer& analyser, const TreeWindow& tree, const FolderMap& folders) {
  std::deque<TreeItem> items;
  for (TreeItem item = tree.firstChild(kTreeRoot); item != 0; item = tree.nextSibling(item))
    items.push_back(item);
  std::uint8_t buffer[4096];
  int reads = 0;
  for (std::size_t seen = 0; !items.empty() && seen < kMaxTreeItems && reads < kMaxFileReads; ++seen) {
    const TreeItem item = items.front();
    items.pop_front();
    for (TreeItem child = tree.firstChild(item); child != 0; child = tree.nextSibling(child))
      items.push_back(child);
    Ref<FolderItem> folder = folders.find(static_cast<std::uint32_t>(tree.itemParam(item)));
    if (!folder) continue;
    for (const FileItem& file : folder->files()) {
      if (++reads > kMaxFileReads) break;
      analyser.chance(file.location, file.size, nullptr);
      if (auto reader = analyser.openStream(file.location, file.size, "", nullptr)) {
        reader->read(0, sizeof buffer, buffer);
        if (reader->size() > sizeof buffer) reader->read(reader->size() - 100, sizeof buffer, buffer);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 512 || size > (1u << 20)) return 0;
  std::vector<std::uint8_t> bytes(data, data + size);
  capTotalSectors(bytes);
  auto info = makeRef<test::MemoryVolumeInfo>(std::move(bytes));
  NtfsAnalyzer analyser, chanceAnalyser;
  if (!analyser.open(info->CreateSource(), true, nullptr)) return 0;
  chanceAnalyser.open(info->CreateSource(), true, nullptr);
  analyser.checkVolume();

  HeadlessTreeWindow tree;
  FolderMap folders;
  TreeLock lock(false);
  std::mutex chanceLock;
  std::atomic<TreeItem> current{0};
  AnalysisContext context(folders, tree, lock);
  context.currentItem = &current;
  context.chanceAnalyser = &chanceAnalyser;
  context.chanceLock = &chanceLock;
  analyser.analyse(context);
  AnalysisOptions everything;
  everything.searchFileRecords = true;
  everything.fullAnalysing = true;
  analyser.setOptions(everything);
  analyser.deepAnalyse(false, context);

  ArchiveWriter state;
  analyser.saveState(state);
  NtfsAnalyzer restored;
  if (restored.open(info->CreateSource(), true, nullptr)) {
    ArchiveReader in(state.bytes());
    restored.loadState(in, context);
  }
  readListedFiles(analyser, tree, folders);
  return 0;
}
