#include "cli/PartitionsFileOption.h"

#include <cstdio>

#include "cli/Commands.h"
#include "partitions/KnownPartitions.h"
#include "partitions/PartitionsFile.h"
#include "services/ShowResultCode.h"

namespace bravik::cli {

int loadPartitionsFileOption(const std::string& path) {
  // Disks are kept by number whether or not they are present yet: an image named by its path
  // becomes its disk only when the command opens it.
  std::uint32_t added = 0;
  const ResultCode result = LoadPartitionsFile(
      path, [](std::uint32_t number) { return knownPartitionsOf(number).get(); }, added);
  if (result == kPartitionsFileFormat) {
    std::fprintf(stderr, "bravik-cli: %s is not a partitions file, or one of a version not read\n", path.c_str());
    return kExitFailure;
  }
  if (failed(result)) {
    std::fprintf(stderr, "bravik-cli: cannot read %s: %s\n", path.c_str(), resultCodeText(result).c_str());
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace bravik::cli
