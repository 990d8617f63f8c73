/*
 * Creates the output folders for recovered files. prepareFolder passes each path component through
 * the job's name repair, then checks that the rebuilt path stays inside the output folder and
 * within its length limit. It then has createFolderChain create the missing folders from the top
 * down. When that fails, it removes what this call created, using the top-most new folder that
 * createFolderChain recorded.
 */
#include "recovery/FolderPreparation.h"

#include "base/TextFormat.h"
#include "services/OperationReport.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "platform/ErrorMapping.h"
#include "platform/Folders.h"
#include "recovery/RecoveryJob.h"

namespace bravik {

namespace {
}  // namespace

bool createFolderChain(const std::string& path, std::string& firstCreated, bool& created,
                       OperationReport* report, RecoveryJob* job) {
  // An empty or existing path needs nothing; an existing parent also ends the recursion here.
  if (path.empty() || platform::pathExists(path)) return true;
  const std::size_t longest =
      job ? job->outputLimits().longestPath : platform::PathLimits{}.longestPath;
  if (path.size() > longest) return false;
  std::string folder = path;
  // A trailing slash is dropped, except for "/" itself, so rfind finds the parent's separator:
  // "a/b/" becomes "a/b", whose parent is "a/".
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::size_t slash = folder.rfind('/');
  // The recursion shortens the path each time, so it ends within `longest` levels.
  if (slash != std::string::npos && slash > 0 &&
      !createFolderChain(folder.substr(0, slash + 1), firstCreated, created, report, job)) {
    return false;
  }
  const ResultCode error = platform::createFolder(folder);
  if (error == rc::Ok) {
    // Parents are created before their children, so the first name recorded is the top-most new
    // folder, and later creations keep it.
    if (firstCreated.empty()) firstCreated = folder;
    created = true;
    return true;
  }
  if (report) {
    report->addResourceLine(ReportLineKind::Error, TextId::FolderNotCreated, {folder});
    report->addSystemError(error);
  } else {
    Prompter& prompter = job ? job->prompter() : bravik::prompter();
    // The folder is named: a reason alone ("No such file or directory") does not say what failed.
    prompter.messageBox(formatText(resourceText(TextId::FolderNotCreated), {folder}) + "\n" +
                            platform::systemErrorText(error),
                        resourceText(TextId::ProgramName), MessageIcon::Error, MessageButtons::Ok);
  }
  return false;
}

bool prepareFolder(RecoveryJob& job, std::string& path, bool& skipped, bool& stop,
                   OperationReport* report) {
  skipped = false;
  stop = false;
  if (path.empty()) return true;
  std::string rebuilt;
  std::size_t start = 0;
  // Each pass consumes one component and its slash, so the loop ends at the end of the path.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(start, end - start);
    if (!component.empty()) {
      switch (job.repairName(component)) {
        case RecoveryJob::Repair::Skip:
          skipped = true;
          return true;
        case RecoveryJob::Repair::Stop:
          stop = true;
          return true;
        case RecoveryJob::Repair::Use:
          break;
      }
    }
    rebuilt += component;
    if (end < path.size()) rebuilt += '/';
    start = end + 1;
  }
  path = rebuilt;
  if (!job.isInsideOutput(path)) {
    if (report) report->addResourceLine(ReportLineKind::Error, TextId::FolderNotCreated, {path});
    return false;
  }
  if (path.size() > job.outputLimits().longestPath) {
    if (report) report->addResourceLine(ReportLineKind::Error, TextId::PathTooLong, {path});
    return false;
  }
  std::string firstCreated;
  bool created = false;
  if (!createFolderChain(path, firstCreated, created, report, &job)) {
    // Only folders made by this call are removed, because firstCreated starts empty here.
    if (!firstCreated.empty()) platform::removeTree(firstCreated);
    return false;
  }
  return true;
}

}  // namespace bravik
