// The analyser on volumes Windows wrote: each sample is a whole-disk image with its NTFS
// partition at sector 128, read through a partition of the image attached as a disk. The
// listing must match what The Sleuth Kit's fls lists, and recovered files what its icat reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

#include "base/HeadlessTreeWindow.h"
#include "services/OperationReport.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "fs/TreeLock.h"
#include "fs/ntfs/NtfsAnalyzer.h"
#include "partitions/PartitionInfo.h"
#include "platform/DiskNamespace.h"
#include "tests/support/Fixtures.h"

namespace bravik {
namespace {

// The NTFS partition starts at this sector in every sample; the boot read and the fls and icat -o
// offsets all use it.
constexpr std::uint64_t kPartitionSector = 128;

// Owns the analyser and every object the analysis context refers to, so they outlive analyse() and
// the analyser can still recover files afterwards.
struct Analysed {
  std::unique_ptr<NtfsAnalyzer> analyser;
  HeadlessTreeWindow tree;
  FolderMap folders;
  TreeLock lock{false};
  OperationReport report;
  ResultCode result = 0;
  // Path from the top-level item ("/" after folders) -> deleted.
  std::map<std::string, bool> entries;
  // Files under the root folder: path -> (location, size).
  std::map<std::string, std::pair<DataLocation, std::uint64_t>> rootFiles;
};

// Walks siblings and then their children depth-first. Each tree item's parameter is its folder map
// id, and an item with no folder is skipped along with its subtree. Any path starting with "."
// counts as a root file, so files in subfolders of the root are included too.
void collect(Analysed& a, TreeItem first, const std::string& prefix) {
  for (TreeItem c = first; c != 0; c = a.tree.nextSibling(c)) {
    const std::string path = prefix + a.tree.itemText(c);
    Ref<FolderItem> folder = a.folders.find(static_cast<std::uint32_t>(a.tree.itemParam(c)));
    if (!folder) continue;
    a.entries[path + "/"] = folder->deleted != 0;
    for (const FileItem& f : folder->files()) {
      a.entries[path + "/" + f.name] = f.deleted != 0;
      if (path.rfind(".", 0) == 0) a.rootFiles[path + "/" + f.name] = {f.location, f.size};
    }
    collect(a, a.tree.firstChild(c), path + "/");
  }
}

// The partition of the attached disk `disk`.
Ref<PartitionInfo> partitionOf(const std::filesystem::path& disk) {
  std::ifstream in(disk, std::ios::binary);
  BootSector boot{};
  // Reads the partition's boot sector: bytes 40-47 hold the total sector count and byte 13 holds
  // sectors per cluster.
  in.seekg(static_cast<std::streamoff>(kPartitionSector * 512));
  in.read(reinterpret_cast<char*>(boot.data()), boot.size());
  std::uint64_t total = 0;
  std::memcpy(&total, boot.data() + 40, 8);
  // The attached image is taken to be the last physical disk, so its number is the disk count
  // minus one.
  platform::attachDiskImage(disk.string());
  auto partition = makeRef<PartitionInfo>();
  partition->setDiskNumber(static_cast<std::uint32_t>(platform::physicalDisks().size() - 1));
  // The length passed is one sector more than the boot sector's count; if Set refuses, the test
  // gets null.
  if (!partition->Set(512, FsNtfs, kPartitionSector, total + 1, boot[13], boot.data(), 0, 0)) return nullptr;
  return partition;
}

// Returns null if the source or the analyser will not open; a failing analysis still returns its
// result so the test can check it.
std::unique_ptr<Analysed> analyse(SourceInfo& volume) {
  auto a = std::make_unique<Analysed>();
  Ref<SectorSource> source = volume.CreateSource();
  if (!source->Open(true)) return nullptr;
  a->analyser = std::make_unique<NtfsAnalyzer>();
  if (!a->analyser->open(source, true, &a->report)) return nullptr;
  AnalysisContext context(a->folders, a->tree, a->lock);
  context.report = &a->report;
  a->result = a->analyser->analyse(context);
  collect(*a, a->tree.firstChild(kTreeRoot), "");
  return a;
}

// fls -r -p as paths in the analysis' form: metafiles of the root under the metafiles folder,
// the rest under the root folder "."; a file whose data fls shows only as named streams counts
// as the file. Path -> deleted.
std::map<std::string, bool> flsListing(const std::filesystem::path& disk, const std::string& metafiles) {
  // Top-level names fls lists that the analysis places under the metafiles folder rather than
  // under ".".
  static const std::set<std::string> kMetafiles = {"$MFT", "$MFTMirr", "$LogFile", "$Volume", "$AttrDef", "$Bitmap",
                                                   "$Boot", "$BadClus", "$Secure", "$UpCase", "$Extend"};
  std::map<std::string, bool> out;
  // Asks fls for a recursive listing with full paths, with -o giving the partition offset in
  // sectors; errors are discarded, so an unreadable volume yields an empty map.
  const std::string command = "fls -r -p -o " + std::to_string(kPartitionSector) + " '" + disk.string() + "' 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    const auto tab = text.find('\t');
    // Skips lines without a tab and fls's virtual entries, which start with "V/V".
    if (tab == std::string::npos || text.rfind("V/V", 0) == 0) continue;
    // The character after the slash is the entry's own type, as in "d/d 64:", where 'd' marks a
    // folder.
    const bool folder = text[2] == 'd';
    const bool deleted = text.find(" * ") != std::string::npos;
    std::string path = text.substr(tab + 1);
    // Cuts a stream suffix from the last path component only, so "dir/a.txt:s" becomes "dir/a.txt"
    // and a stream's row falls onto its file's key.
    if (const auto colon = path.find(':', path.rfind('/') == std::string::npos ? 0 : path.rfind('/')); colon != std::string::npos)
      path.resize(colon);
    const std::string top = path.substr(0, path.find('/'));
    // The first component decides the prefix: "$MFT" becomes the metafiles folder + "/$MFT", while
    // "docs/x" becomes "./docs/x".
    path = (kMetafiles.count(top) ? metafiles + "/" : std::string("./")) + path + (folder ? "/" : "");
    out[path] = deleted;
  }
  pclose(pipe);
  return out;
}

bool flsPresent() { return std::system("command -v fls > /dev/null 2>&1") == 0; }

class SampleVolumes : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { ASSERT_TRUE(resources().load()); }
  // Detaches the images after each test, since the partition's disk number depends on how many
  // disks are attached.
  void TearDown() override { platform::detachAllDiskImages(); }
  test::TempDir dir_;
};

// icat writes the content of the given $MFT entry to stdout; the output is collected as bytes.
std::vector<std::uint8_t> icat(const std::filesystem::path& disk, std::uint64_t record) {
  const std::string command = "icat -o " + std::to_string(kPartitionSector) + " '" + disk.string() + "' " +
                              std::to_string(record) + " 2>/dev/null";
  return test::commandOutput(command);
}

TEST_P(SampleVolumes, ListAndRecoverWhatTheSleuthKitDoes) {
  const std::string sample = GetParam();
  const auto gz = test::samplesDir() / "windows-ntfs" / (sample + ".raw.gz");
  const auto disk = dir_ / (sample + ".raw");
  if (!std::filesystem::exists(gz)) GTEST_SKIP() << "sample " << sample << " is not present";
  ASSERT_TRUE(test::gunzipTo(gz, disk));
  Ref<PartitionInfo> partition = partitionOf(disk);
  ASSERT_TRUE(partition);
  auto a = analyse(*partition);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->result, rc::Ok);
  const std::string error = resourceText(TextId::ErrorPrefix);
  const std::string warning = resourceText(TextId::WarningPrefix);
  // No line may start with the error prefix, and the only warning allowed is resource 61276.
  for (const std::string& line : a->report.lines()) {
    EXPECT_NE(line.rfind(error, 0), 0u) << line;
    if (line.rfind(warning, 0) == 0) {
      EXPECT_EQ(line, warning + resourceText(61276) + "\n") << "the only warning: no signature library";
    }
  }
  const std::string metafiles = resourceText(61296);
  EXPECT_TRUE(a->entries.count("./")) << "the root folder 5 is listed as \".\"";
  EXPECT_TRUE(a->entries.count(metafiles + "/$MFT"));
  EXPECT_TRUE(a->folders.find(5));
  EXPECT_TRUE(a->folders.find(kMetafilesFolderId));

  if (!flsPresent()) GTEST_SKIP() << "The Sleuth Kit is not installed";
  const auto expected = flsListing(disk, metafiles);
  if (expected.empty()) GTEST_SKIP() << "The Sleuth Kit cannot read this volume";
  std::map<std::string, bool> listed;
  // Keeps only paths under "." and the metafiles folder, without those two folders themselves,
  // since fls lists neither.
  for (const auto& [path, deleted] : a->entries)
    if (path != "./" && path != metafiles + "/" && (path.rfind("./", 0) == 0 || path.rfind(metafiles + "/", 0) == 0))
      listed[path] = deleted;
  EXPECT_EQ(listed, expected);

  // Every file under the root comes back as icat reads its unnamed stream.
  ASSERT_FALSE(a->rootFiles.empty());
  for (const auto& [path, file] : a->rootFiles) {
    const auto& [location, size] = file;
    ASSERT_EQ(location.kind(), AnalyserLocation1) << path;
    const auto out = dir_ / "recovered";
    OperationReport report;
    ASSERT_TRUE(a->analyser->recoverFile(location, size, out.string(), false, nullptr, &report)) << path << report.text();
    // Every recovery writes to the same file, so each comparison reads that file's newest content;
    // the location value divided by 1024 is the entry number given to icat.
    EXPECT_EQ(test::readFile(out), icat(disk, static_cast<std::uint64_t>(location.value()) / 1024)) << path;
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, SampleVolumes,
                         ::testing::Values("ntfs-lastaccess", "ntfs-ptrn", "ntfs-ramslack",
                                           "ntfs-si-vs-fn", "ntfs-2m"),
                         [](const auto& param) {
                           // Test parameter names may hold only letters, digits and underscores,
                           // so dashes become underscores.
                           std::string name = param.param;
                           for (char& c : name) if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace bravik
