/*
 * Holds one image's input, target and bad-sector list and runs the writer with the cancel flag and
 * progress it is given. target_ is built from format_, path_ and input_, so those members must
 * stay declared before it.
 */
#include "app/ImageJob.h"

#include "platform/PositionedFile.h"

namespace bravik {

ImageJob::ImageJob(std::unique_ptr<ImageInput> input, std::string path, unsigned threads)
    : input_(std::move(input)),
      path_(std::move(path)),
      format_(imageFormatOf(path_)),
      threads_(threads),
      target_(makeImageTarget(format_, path_, input_->totalSectors(), input_->bytesPerSector())),
      badSectors_(bravik::badSectorListPath(path_)) {}

void ImageJob::run(const std::atomic<bool>& cancel, ProgressSink* progress) {
  ImageWriteControl control;
  control.cancel = &cancel;
  control.progress = progress;
  control.compress = format_ == ImageFormat::Compressed;
  control.threads = threads_;
  outcome_ = writeImage(*input_, *target_, badSectors_, control);
}

void ImageJob::removeImage() {
  // Nothing is deleted unless an image file was created, so removal after a failed run touches no
  // file.
  if (!outcome_.created) return;
  target_->remove();
  platform::removeFile(badSectors_.path());
}

}  // namespace bravik
