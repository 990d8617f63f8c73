/*
 * Turns a scan controller's analysis into a session file and back. Saving serialises everything
 * into an ArchiveWriter first and writes the bytes in one go. Loading reads the whole file into an
 * OpenedSession, reads the descriptor, matches the volume and rebuilds the analysers
 * (openSession). It then restores the rest from the recorded offset (restoreOpenedSession). The
 * OpenedSession carries the bytes between the two calls, which must come in that order.
 */
#include "app/session/SessionFile.h"

#include <algorithm>
#include <cstdint>
#include <new>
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

// The whole file at `path`, read into memory that is not zeroed first (the read fills it); a
// Windows error number on failure, 8 when there is no memory for it.
ResultCode readWholeFile(const std::string& path, OpenedSession& opened) {
  ResultCode error = 0;
  std::unique_ptr<platform::ReadOnlyDevice> file = platform::openReadOnly(path, error);
  // An open that fails without a code still reports rc::WinInvalidHandle.
  if (!file) return error ? error : rc::WinInvalidHandle;
  const std::uint64_t size = file->sizeBytes();
  // A size beyond the address space cannot be buffered and counts as out of memory.
  if (size > SIZE_MAX) return rc::WinNotEnoughMemory;
  // At least one byte is allocated, so an empty file still gets a non-null buffer.
  opened.bytes.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(std::max<std::uint64_t>(size, 1))]);
  if (!opened.bytes) return rc::WinNotEnoughMemory;
  std::size_t done = 0;
  while (done < size) {
    const std::int64_t got = file->readAt(done, opened.bytes.get() + done, static_cast<std::size_t>(size) - done, error);
    if (got < 0) return error;
    // A zero-length read ends early; size keeps only what arrived, so 100 of 120 bytes gives size
    // 100.
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  opened.size = done;
  return rc::Ok;
}

ResultCode writeWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  platform::WriteOnlyFile file;
  ResultCode code = file.create(path);
  if (succeeded(code))
    code = file.write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  file.close();
  // After any failure, a file left at path is removed.
  if (failed(code) && platform::pathExists(path)) platform::removeTree(path);
  return code;
}

}  // namespace

ResultCode writeSessionFile(ScanController& controller, const std::string& path) {
  const ScanSharedObjects& shared = controller.shared();
  FsAnalyzer* analyser = controller.analyser();
  if (!shared.folders || !shared.tree || !shared.treeLock || !analyser) return rc::NoDescriptorTarget;
  SourceInfo* volume = controller.volume();
  if (!volume || volume->Kind() == SourceKind::Disk) return rc::NoDescriptor;
  OperationReport report;
  AnalysisContext context = controller.analysisContext(report);
  ArchiveWriter out;
  const ResultCode code = writeSession(out, volume, *analyser, context);
  // The file is created only after the whole session has been serialised without error.
  return failed(code) ? code : writeWholeFile(path, out.bytes());
}

ResultCode saveSession(ScanController& controller, const std::string& path) {
  const ResultCode code = writeSessionFile(controller, path);
  if (succeeded(code)) controller.setResultsUnsaved(false);
  return code;
}

ResultCode openSession(ScanController& controller, DeviceList& devices, const std::string& path,
                       OpenedSession& opened) {
  const ScanSharedObjects& shared = controller.shared();
  if (!shared.folders || !shared.tree || !shared.treeLock) return kSessionNoMainWindow;
  // opened is reset first, so a failed call leaves no stale bytes in it.
  opened = OpenedSession();
  ResultCode code = readWholeFile(path, opened);
  if (failed(code)) return code;
  ArchiveReader in(opened.bytes.get(), opened.size);
  Ref<SourceInfo> saved;
  if (code = readSessionVolume(in, saved); failed(code)) return code;
  // Where the folder map starts, for restoreOpenedSession.
  opened.restoreFrom = in.position();
  Ref<SourceInfo> volume;
  if (code = matchSessionVolume(*saved, devices, volume); failed(code)) return code;
  // The views are reset and the analysers made for the found volume, as for a new analysis.
  shared.tree->deleteAll();
  // A failed analyser creation returns kNoAnalyser with the tree already emptied.
  return controller.createAnalysers(*volume) ? rc::Ok : kNoAnalyser;
}

ResultCode restoreOpenedSession(ScanController& controller, const OpenedSession& opened) {
  FsAnalyzer* analyser = controller.analyser();
  // Also rejects an offset past the buffer, which would make the remaining size wrap.
  if (!analyser || !opened.bytes || opened.restoreFrom > opened.size) return kNoAnalyser;
  ArchiveReader in(opened.bytes.get() + opened.restoreFrom, opened.size - opened.restoreFrom);
  OperationReport report;
  AnalysisContext context = controller.analysisContext(report);
  const ResultCode code = restoreSession(in, *analyser, context);
  // The done message is sent whether or not restoring succeeded.
  if (MainWindowSink* window = controller.shared().mainWindow) window->send(MsgAnalysisDone{true});
  return code;
}

ResultCode loadSession(ScanController& controller, DeviceList& devices, const std::string& path) {
  OpenedSession opened;
  ResultCode code = openSession(controller, devices, path, opened);
  if (succeeded(code)) code = restoreOpenedSession(controller, opened);
  // Results are marked saved even after a failed load.
  controller.setResultsUnsaved(false);
  return code;
}

std::string sessionFailureText(ResultCode code, bool loading) {
  // A code that is not one of the program's own gets the system's error text.
  if (!isOwnCode(code)) return platform::systemErrorText(code);
  if (loading && (code == rc::UnsupportedVersion || code == rc::ArchiveFormat))
    return resourceText(TextId::NotASessionFile);
  return formatText(resourceText(loading ? TextId::SessionNotLoaded : TextId::SessionNotSaved), {code});
}

}  // namespace bravik
