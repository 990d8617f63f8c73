#pragma once
// The recover command's checks of the chosen output folder, made before any job starts: writing
// to the device being recovered from can overwrite the very data still to be recovered, and a
// folder that does not exist is created only when the user agrees.
#include <cstdint>
#include <string>

#include "base/Prompter.h"
#include "io/SourceInfo.h"

namespace bravik {

// The block device `source` reads (st_rdev); 0 for an image file or when it cannot be opened.
std::uint64_t sourceDeviceNumber(SourceInfo& source);

// True when `folder` lies on the device being recovered from.
bool outputOnSourceDevice(const std::string& folder, SourceInfo& source);

// Asks through `prompter`: TextId::OutputOnSourceDevice (Yes/No, warning) when the folder lies on the source's
// device, then TextId::OutputFolderMissing (Yes/No, question) when it does not exist. True when the job may go on;
// the folder itself is created later by the job.
bool confirmOutputFolder(const std::string& folder, SourceInfo& source, Prompter& prompter);

}  // namespace bravik
