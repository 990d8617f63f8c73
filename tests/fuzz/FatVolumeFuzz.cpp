// Feeds arbitrary bytes to the FAT analyser as a volume image: the boot-sector open, the volume
// check, the analysis with its lost-folder scan, and reads of the first files listed.
#include "fs/fat/FatAnalyzer.h"
#include "tests/fuzz/VolumeAnalyserRun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bravik::FatAnalyzer analyser;
  bravik::test::runVolumeAnalyser(analyser, "fuzz-fat.img", data, size, bravik::test::StreamNames::Passed);
  return 0;
}
