// FAT recovery that does not complete: a stop request in the middle of a file, or a cluster
// that cannot be read, fails the file and leaves no partial file behind.
#include <gtest/gtest.h>

#include <atomic>

#include "fs/RecoveryControl.h"
#include "tests/fs/fat/FatTestSupport.h"
#include "tests/support/StoppingProgress.h"

namespace bravik::test {
namespace {

TEST(FatRecoveryEnds, AStoppedOrUnreadableFileLeavesNoFile) {
  const struct {
    const char* what;
    bool stop;      // after the first cluster
    bool cutImage;  // the image ends after the file's first cluster
  } cases[] = {
      {"a stop after the first cluster", true, false},
      {"a cluster past the image's end", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::filesystem::path image = unpackFixture("fat16-files", dir);
    AnalysedVolume volume(image);
    ASSERT_NE(volume.analyser(), nullptr);
    ASSERT_EQ(volume.analyse(), rc::Ok);
    const ListedEntry entry = volume.listing().at("many.dat");
    const FatGeometry& geometry = volume.analyser()->geometry();
    ASSERT_GT(entry.size, 2ull * volume.analyser()->bytesPerCluster());
    if (c.cutImage) {
      const auto first = static_cast<std::uint32_t>(entry.location.value());
      std::filesystem::resize_file(image, (geometry.sectorOf(first) + geometry.sectorsPerCluster) * 512);
    }
    std::atomic<bool> stop{false};
    StoppingProgress progress(stop);
    RecoveryControl job{&stop, c.stop ? &progress : nullptr};
    const std::filesystem::path out = dir / "many.dat";
    EXPECT_FALSE(volume.analyser()->recoverFile(entry.location, entry.size, out.string(), false,
                                                &job, &volume.report));
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

}  // namespace
}  // namespace bravik::test
