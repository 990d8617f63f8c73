/*
 * Maps a partition's kind, file system name, sector range, sector size, flags, confidence and
 * display name to a JSON object.
 */
#include "cli/PartitionJson.h"

namespace bravik::cli {

nlohmann::json partitionJson(PartitionInfo& p) {
  return {{"kind", p.fsKind()},
          {"fs", p.FileSystemName()},
          {"start", p.start()},
          {"count", p.count()},
          {"sector_size", p.sectorSize()},
          {"flags", p.flags()},
          {"confidence", p.ConfidenceScore()},
          {"name", p.DisplayName()}};
}

}  // namespace bravik::cli
