/*
 * Runs the create-image command. It opens the input and checks free space for uncompressed
 * targets, then lets the scan controller's worker write the image while the caller waits.
 * Afterwards it copies the job's outcome into an ImageResult and deals with an image shorter than
 * its source. Questions go through the shared prompter, so a headless front end answers them too.
 */
#include "app/ImageCreation.h"

#include <filesystem>
#include <thread>

#include "app/ImageInputOpening.h"
#include "app/ImageJob.h"
#include "base/Prompter.h"
#include "base/SizeText.h"
#include "base/TextFormat.h"
#include "platform/FreeSpace.h"
#include "services/OperationReport.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"

namespace bravik {

namespace {

// False when the target folder lacks the space for `bytes` and the user would not go on.
bool spaceAccepted(const std::string& path, std::uint64_t bytes) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  // A bare file name has no parent folder, so the current folder is checked instead.
  if (folder.empty()) folder = ".";
  std::uint64_t free = 0;
  // When the free space cannot be found out, the check passes and writing goes ahead.
  if (!platform::freeSpaceOf(folder, free) || free >= bytes) return true;
  const std::string text = formatText(resourceText(TextId::ImageSpaceShort),
                                      {sizeText2(static_cast<double>(bytes)), sizeText2(static_cast<double>(free))});
  return prompter().messageBox(text, resourceText(TextId::DiskImageCaption), MessageIcon::Warning,
                               MessageButtons::YesNo) == PromptAnswer::Yes;
}

}  // namespace

ImageResult createImage(ScanController& controller, const ImageRequest& request) {
  ImageResult result;
  const SourceKind kind = request.source->Kind();
  // A whole disk is imaged only sector by sector, so without anySource the result stays Refused.
  if (kind == SourceKind::Disk && !request.anySource) return result;

  OperationReport report;
  std::unique_ptr<ImageInput> input = openImageInput(*request.source, request.anySource, &report, result.error);
  report.show();
  if (!input) {
    result.status = ImageResult::Status::Unreadable;
    return result;
  }
  result.sizeBytes = input->totalSectors() * input->bytesPerSector();
  // A compressed image may need less than sizeBytes, so only plain and split targets get the space
  // check.
  const bool compressed = imageFormatOf(request.path) == ImageFormat::Compressed;
  if (!compressed && !spaceAccepted(request.path, result.sizeBytes)) {
    result.status = ImageResult::Status::Declined;
    return result;
  }

  // Zero threads means one per processor; hardware_concurrency may report 0, hence the floor of 1.
  const unsigned threads = request.threads != 0 ? request.threads : std::max(1u, std::thread::hardware_concurrency());
  ImageJob job(std::move(input), request.path, threads);
  if (!controller.startImageWriting(job, request.progress)) {
    prompter().messageBox(resourceText(TextId::ImageWriteNotStarted), resourceText(TextId::ProgramName),
                          MessageIcon::Error, MessageButtons::Ok);
    result.status = ImageResult::Status::NotStarted;
    return result;
  }
  if (request.writing) request.writing(true);
  controller.waitForWorker();
  if (request.writing) request.writing(false);

  result.error = job.outcome().error;
  result.stopped = controller.stopWasRequested();
  result.imagedBytes = job.imagedBytes();
  result.badSectors = job.outcome().badSectors;
  if (result.badSectors != 0) result.badSectorListPath = job.badSectorListPath();
  // Complete is the default once the job has run; a file that was never created turns it into
  // Failed, and a short image below turns it into Partial or Removed.
  result.status = ImageResult::Status::Complete;
  if (!job.outcome().created) {
    result.status = ImageResult::Status::Failed;
    return result;
  }
  // For example, 3 GiB written of a 4 GiB source goes on to the question. With nothing written the
  // image is removed without asking, and keepPartial keeps it without asking.
  if (result.imagedBytes >= result.sizeBytes) return result;
  const bool remove = result.imagedBytes == 0 ||
                      (!request.keepPartial &&
                       prompter().messageBox(resourceText(TextId::DeletePartialImage), resourceText(TextId::DiskImageCaption),
                                             MessageIcon::Question, MessageButtons::YesNo) == PromptAnswer::Yes);
  if (remove) job.removeImage();
  result.status = remove ? ImageResult::Status::Removed : ImageResult::Status::Partial;
  return result;
}

}  // namespace bravik
