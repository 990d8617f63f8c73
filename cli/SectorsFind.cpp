/*
 * Runs the --find form of sectors. It builds a byte pattern from text or hexadecimal pairs and
 * opens SOURCE through VolumeViewSource. It then prints the byte offset of each match findInSource
 * returns, resuming one byte past the last, until COUNT offsets are printed or no match remains.
 */
#include "cli/SectorsFind.h"

#include <atomic>
#include <cstdio>

#include "app/VolumeViewSource.h"
#include "cli/Commands.h"
#include "cli/SourceArgument.h"
#include "cli/DiskTables.h"
#include "io/SectorFind.h"

namespace bravik::cli {

int runSectorsFind(const std::string& sourceText, std::uint64_t startSector, std::uint64_t maxMatches,
                   const SectorsFindOptions& options, std::uint32_t scanFlags) {
  // The two pattern options exclude each other, so giving both is a usage error.
  if (!options.text.empty() && !options.hex.empty()) {
    std::fprintf(stderr, "bravik-cli: give either --find or --find-hex\n");
    return kExitUsage;
  }
  const SectorPattern pattern = options.hex.empty() ? textPattern(options.text, options.matchCase, options.utf16)
                                                    : hexPattern(hexPairsText(options.hex));
  if (pattern.bytes.empty() || pattern.bytes.size() > SectorPattern::kMaxLength) {
    std::fprintf(stderr, "bravik-cli: the pattern must hold 1 to %zu bytes\n", SectorPattern::kMaxLength);
    return kExitUsage;
  }
  int status = kExitOk;
  Ref<SourceInfo> descriptor = openSource(sourceText, SourceUse::Read, scanFlags, status);
  if (!descriptor) return status;
  ResultCode error = 0;
  Ref<SectorViewSource> source = VolumeViewSource::open(descriptor.get(), true, error);
  if (!source) {
    std::fprintf(stderr, "bravik-cli: %s\n", openFailureMessage(sourceText, error).c_str());
    return kExitFailure;
  }
  const std::uint64_t sectorSize = source->SectorSize();
  // A START past the end of the source prints nothing and still succeeds.
  if (startSector > source->TotalSize() / sectorSize) return kExitOk;
  const std::atomic<bool> running{false};
  // Offsets are bytes from the start of the view, so START is scaled by its sector size. A COUNT
  // of zero prints nothing.
  std::uint64_t from = startSector * sectorSize;
  for (std::uint64_t printed = 0; printed < maxMatches; ++printed) {
    const std::uint64_t found = findInSource(*source, pattern, from, running);
    if (found == kNotFound) break;
    std::printf("%llu\n", static_cast<unsigned long long>(found));
    from = found + 1;
  }
  return kExitOk;
}

}  // namespace bravik::cli
