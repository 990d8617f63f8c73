#pragma once
// Restores one encrypted-file backup as the encrypted file: the backup is checked whole first
// (EfsBackup), then its main stream's raw data is written through an ntfs-3g efs_raw mount
// (platform/EfsRawVolume.h) and the key metadata attached. Named streams cannot be restored
// that way (ntfs-3g takes raw data only in a file's main stream); they are left out and told.
#include <string>

#include "base/ResultCode.h"

namespace bravik::cryptback {

struct ImportOutcome {
  enum class Step { Done, SourceUnreadable, BadBackup, DestinationNotCreated, WriteFailed };
  Step step = Step::Done;
  ResultCode code = 0;       // the Windows error number of the failure
  std::string detail;        // why a backup was refused
  unsigned skippedStreams = 0;
};

ImportOutcome importEfsBackup(const std::string& source, const std::string& destination);

}  // namespace bravik::cryptback
