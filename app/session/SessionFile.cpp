#include "app/session/SessionFile.h"

#include <string_view>
#include <vector>

#include "app/ScanController.h"
#include "app/session/SessionArchive.h"
#include "app/session/SessionVolume.h"
#include "base/TextFormat.h"
#include "platform/ErrorMapping.h"
#include "platform/Folders.h"
#include "platform/ReadOnlyDevice.h"
#include "platform/WriteOnlyFile.h"
#include "services/OperationReport.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"

namespace bravik {

namespace {

// The whole file at `path`; a Windows error number on failure.
ResultCode readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  ResultCode error = 0;
  std::unique_ptr<platform::ReadOnlyDevice> file = platform::openReadOnly(path, error);
  if (!file) return error ? error : rc::WinInvalidHandle;
  bytes.resize(file->sizeBytes());
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::int64_t got = file->readAt(done, bytes.data() + done, bytes.size() - done, error);
    if (got < 0) return error;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return rc::Ok;
}

ResultCode writeWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  platform::WriteOnlyFile file;
  ResultCode code = file.create(path);
  if (succeeded(code))
    code = file.write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  file.close();
  if (failed(code) && platform::pathExists(path)) platform::removeTree(path);
  return code;
}

}  // namespace

ResultCode saveSession(ScanController& controller, const std::string& path) {
  const ScanSharedObjects& shared = controller.shared();
  FsAnalyzer* analyser = controller.analyser();
  ResultCode code = rc::NoDescriptorTarget;
  if (shared.folders && shared.tree && shared.treeLock && analyser) {
    SourceInfo* volume = controller.volume();
    OperationReport report;
    AnalysisContext context = controller.analysisContext(report);
    ArchiveWriter out;
    code = !volume || volume->Kind() == SourceKind::Disk ? rc::NoDescriptor
                                                         : writeSession(out, volume, *analyser, context);
    if (succeeded(code)) code = writeWholeFile(path, out.bytes());
  }
  if (succeeded(code)) controller.setResultsUnsaved(false);
  return code;
}

ResultCode loadSession(ScanController& controller, DeviceList& devices, const std::string& path) {
  const ScanSharedObjects& shared = controller.shared();
  if (!shared.folders || !shared.tree || !shared.treeLock) return kSessionNoMainWindow;
  std::vector<std::uint8_t> bytes;
  ResultCode code = readWholeFile(path, bytes);
  if (failed(code)) return code;
  ArchiveReader in(bytes);
  Ref<SourceInfo> saved;
  if (code = readSessionVolume(in, saved); failed(code)) return code;
  Ref<SourceInfo> volume;
  if (code = matchSessionVolume(*saved, devices, volume); failed(code)) return code;
  // The views are reset and the analysers made for the found volume, as for a new analysis.
  shared.tree->deleteAll();
  if (!controller.createAnalysers(*volume)) return kNoAnalyser;
  OperationReport report;
  AnalysisContext context = controller.analysisContext(report);
  code = restoreSession(in, *controller.analyser(), context);
  if (shared.mainWindow) shared.mainWindow->send(MsgAnalysisDone{true});
  controller.setResultsUnsaved(false);
  return code;
}

std::string sessionFailureText(ResultCode code, bool loading) {
  if (!isOwnCode(code)) return platform::systemErrorText(code);
  if (loading && (code == rc::UnsupportedVersion || code == rc::ArchiveFormat))
    return resourceText(TextId::NotASessionFile);
  return formatText(resourceText(loading ? TextId::SessionNotLoaded : TextId::SessionNotSaved), {code});
}

}  // namespace bravik
