// Feeds arbitrary bytes to the HFS analyser as a volume image: the header open (HFS+, HFSX,
// classic HFS, a wrapper), the extents-overflow index, the volume check, the catalog walk, the
// estimates and reads of the first files listed, and the free-block test.
#include "fs/hfs/HfsAnalyzer.h"
#include "tests/fuzz/VolumeAnalyserRun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bravik::HfsAnalyzer analyser;
  bravik::test::runVolumeAnalyser(analyser, "fuzz-hfs.img", data, size, bravik::test::StreamNames::Left, [&analyser] {
    for (std::uint32_t block = 0; block < 64; ++block) analyser.blockFree(block);
  });
  return 0;
}
