#pragma once
// Creating the folders that recovered files go into.
#include <string>

namespace bravik {

class OperationReport;
class RecoveryJob;

// Creates `path` and any missing parents. `firstCreated` receives the top-most folder this call
// created (unless one was named before) and `created` is set when any was. A failure adds line
// TextId::FolderNotCreated and the system's error text to `report`, or, without a report, shows the error text in
// a message box. Paths longer than the output's longest path fail without a message.
bool createFolderChain(const std::string& path, std::string& firstCreated, bool& created,
                       OperationReport* report, RecoveryJob* job);

// Repairs every component of the folder `path` that cannot be written (see NameRules.h), writes
// the result back, and creates it. `skipped` is set when the user skipped a repair, `stop` when
// the user stopped the job; both return true. On a failure the folders this call created are
// removed again. Paths outside the job's output folder, and paths longer than its file system's
// longest path (line TextId::PathTooLong), are refused. Errors go to `report` when given, else to message
// boxes.
bool prepareFolder(RecoveryJob& job, std::string& path, bool& skipped, bool& stop,
                   OperationReport* report);

}  // namespace bravik
