/*
 * Implements the sectors command. With --find or --find-hex it hands everything to runSectorsFind;
 * otherwise it opens SOURCE and prints a hex dump of COUNT sectors from START. Sectors are read in
 * chunks of up to 128 into one buffer, sized from the source's own sector size rounded up to a
 * power of two. Each sector that was read is dumped before any read error or early end is
 * reported.
 */
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <vector>

#include "services/ShowResultCode.h"
#include "cli/Commands.h"
#include "cli/DiskTables.h"
#include "cli/HexDump.h"
#include "cli/SectorsFind.h"
#include "cli/SourceArgument.h"
#include "io/DiskSource.h"
#include "io/SectorSource.h"
#include "partitions/PartitionInfo.h"

namespace bravik::cli {

namespace {

// A dump longer than this is a mistake on the command line, not a wish.
constexpr std::uint64_t kMaxDumpSectors = 1 << 16;
constexpr std::uint32_t kSectorsPerRead = 128;

// The sector size the source is read in: a disk's own, a partition's, else 512.
std::uint32_t naturalSectorSize(SectorSource& source) {
  // The downcasts below rest on Kind(); any other kind of source is read in 512-byte sectors.
  SourceInfo* descriptor = source.Descriptor();
  if (descriptor->Kind() == SourceKind::Disk)
    return static_cast<DiskSource&>(source).Device().BytesPerSector();
  if (descriptor->Kind() == SourceKind::Partition)
    return static_cast<PartitionInfo*>(descriptor)->sectorSize();
  return 512;
}

// The smallest shift whose power of two holds size, capped at 16: 512 gives 9, 4096 gives 12, and
// 520 rounds up to 10, so each sector gets a 1024-byte slot.
std::uint32_t shiftOf(std::uint32_t size) {
  std::uint32_t shift = 0;
  while ((1u << shift) < size && shift < 16) ++shift;
  return shift;
}

struct SectorsOptions {
  std::string source;
  std::uint64_t start = 0;
  std::uint64_t count = 1;
  SectorsFindOptions find;
};

int runSectors(const SectorsOptions& options, std::uint32_t scanFlags) {
  // The find path does its own checks and opening, and COUNT becomes the most matches printed.
  if (options.find.wanted()) return runSectorsFind(options.source, options.start, options.count, options.find, scanFlags);
  const std::string& sourceText = options.source;
  const std::uint64_t start = options.start, count = options.count;
  SourceName name;
  // Parsed here, ahead of the count limit, so a malformed SOURCE is reported first as a usage
  // error.
  if (!parseSourceName(sourceText, name)) {
    std::fprintf(stderr, "bravik-cli: %s does not name a source\n", sourceText.c_str());
    return kExitUsage;
  }
  if (count > kMaxDumpSectors) {
    std::fprintf(stderr, "bravik-cli: at most %llu sectors at a time\n",
                 static_cast<unsigned long long>(kMaxDumpSectors));
    return kExitUsage;
  }
  int openStatus = kExitOk;
  Ref<SourceInfo> descriptor = openSource(sourceText, SourceUse::Read, scanFlags, openStatus);
  if (!descriptor) return openStatus;
  Ref<SectorSource> source = descriptor->CreateSource();
  if (!source->Open(true)) {
    std::fprintf(stderr, "bravik-cli: %s\n",
                 openFailureMessage(sourceText, source->LastOpenError()).c_str());
    return kExitFailure;
  }
  const std::uint32_t sectorSize = naturalSectorSize(*source);
  const std::uint32_t shift = shiftOf(sectorSize);
  // Holds one full chunk: 128 sectors of 512 bytes make 64 KiB.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kSectorsPerRead) << shift);
  int status = kExitOk;
  for (std::uint64_t done = 0; done < count;) {
    // The last chunk asks only for what is left: COUNT 300 reads 128, 128, then 44.
    const auto want = static_cast<std::uint32_t>(std::min<std::uint64_t>(kSectorsPerRead, count - done));
    ResultCode readError = 0;
    const std::uint32_t got =
        source->Read(start + done, buffer.data(), buffer.size(), readError, want, shift, true);
    // Sectors that were read are dumped before the error check, so a failing chunk still shows its
    // good part.
    for (std::uint32_t i = 0; i < got; ++i)
      dumpSector(stdout, start + done + i, buffer.data() + (static_cast<std::size_t>(i) << shift),
                 std::size_t{1} << shift);
    // The sector reported is the first one past those read, start + done + got.
    if (readError != 0) {
      std::fprintf(stderr, "bravik-cli: cannot read sector %llu of %s: %s\n",
                   static_cast<unsigned long long>(start + done + got), sourceText.c_str(),
                   resultCodeText(readError).c_str());
      status = kExitFailure;
      break;
    }
    // A short read without an error means the source ended. Breaking here also keeps a zero-sector
    // read from repeating the same request forever.
    if (got < want) {
      std::fprintf(stderr, "bravik-cli: %s ends at sector %llu\n", sourceText.c_str(),
                   static_cast<unsigned long long>(start + done + got));
      status = kExitFailure;
      break;
    }
    done += got;
  }
  source->Close();
  return status;
}

DefinedCommand defineSectorsCommand(CLI::App& program) {
  auto options = std::make_shared<SectorsOptions>();
  CLI::App* sectors = program.add_subcommand("sectors", "Print a hexadecimal dump of sectors");
  sectors->add_option("SOURCE", options->source, "X: (volume), disk:N, disk:N:P or PATH@P (partition), or a path")
      ->required();
  sectors->add_option("START", options->start, "First sector")->required();
  sectors->add_option("COUNT", options->count, "Number of sectors (with --find: the most matches printed)")->required();
  sectors->add_option("--find", options->find.text, "Print the byte offsets where TEXT occurs, from sector START on");
  sectors->add_option("--find-hex", options->find.hex, "The same for bytes given as hexadecimal pairs (\"4d 5a\")");
  sectors->add_flag("--match-case", options->find.matchCase, "--find: letters' case must match");
  sectors->add_flag("--utf16", options->find.utf16, "--find: search TEXT as UTF-16LE");
  return {sectors, [options](const CommonOptions& common) { return runSectors(*options, common.scanFlags); }};
}

const CommandRegistration registration{30, defineSectorsCommand};

}  // namespace

}  // namespace bravik::cli
