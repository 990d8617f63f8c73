#pragma once
// Creating the folders that recovered files go into.
#include <cstddef>
#include <string>

namespace bravik {

class OperationReport;
class RecoveryJob;

// Creates `path` and any missing parents. `firstCreated` receives the top-most folder this call
// created (unless one was named before) and `created` is set when any was. A failure adds line
// 61268 and the system's error text to `report`, or, without a report, shows the error text in
// a message box. Paths of 260 characters or more fail without a message.
bool createFolderChain(const std::string& path, std::string& firstCreated, bool& created,
                       OperationReport* report, RecoveryJob* job);

// Repairs every component of the folder `path` that cannot be written (see NameRules.h), keeps
// at most `bufferLength` - 1 bytes of the result, writes it back, and creates it. `skipped` is
// set when the user skipped a repair, `stop` when the user stopped the job; both return true.
// On a failure the folders this call created are removed again. Paths outside the job's output
// folder are refused. Errors go to `report` when given, else to message boxes.
bool prepareFolder(RecoveryJob& job, std::string& path, std::size_t bufferLength, bool& skipped,
                   bool& stop, OperationReport* report);

}  // namespace bravik
