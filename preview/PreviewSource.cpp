/*
 * Adapts one recovered file to the plug-in's Source interface. open builds a fresh analyser over
 * the volume and asks it for a stream reader of the file's data. The resulting object answers
 * size, read and geometry queries by forwarding to those two. Both are owned here, so the viewer
 * holding the source keeps them alive.
 */
#include "preview/PreviewSource.h"

#include "fs/AnalyzerFactory.h"

namespace bravik::preview {

ResultCode PreviewSource::open(SourceInfo* volume, const DataLocation& location, std::int64_t size,
                               std::unique_ptr<PreviewSource>& out) {
  // Cleared first, so every failure return leaves `out` empty.
  out.reset();
  if (!volume) return kPreviewNoVolume;
  if (size < 0) return kPreviewBadSize;
  std::unique_ptr<FsAnalyzer> analyser = createAnalyser(*volume, true, nullptr);
  if (!analyser) return kPreviewNoAnalyser;
  const auto bytes = static_cast<std::uint64_t>(size);
  std::unique_ptr<FileReader> reader = analyser->openStream(location, bytes, std::string(), nullptr);
  if (!reader) return kPreviewNoReader;
  out = std::make_unique<PreviewSource>(std::move(analyser), bytes, std::move(reader));
  return rc::Ok;
}

PreviewSource::PreviewSource(std::unique_ptr<FsAnalyzer> analyser, std::uint64_t size,
                             std::unique_ptr<FileReader> reader)
    : analyser_(std::move(analyser)), size_(size), reader_(std::move(reader)) {}

PreviewSource::~PreviewSource() {
  reader_.reset();
  analyser_.reset();
}

std::uint32_t PreviewSource::read(std::uint32_t offsetLow, std::uint32_t offsetHigh, std::uint32_t length,
                                  void* buffer) {
  if (!reader_ || !buffer) return 0;
  // Joins the two 32-bit halves: high 1 and low 0 give offset 4294967296, which is 4 GiB.
  const std::uint64_t offset = (static_cast<std::uint64_t>(offsetHigh) << 32) | offsetLow;
  return reader_->read(offset, length, buffer);
}

std::uint32_t PreviewSource::bytesPerSector() const { return analyser_ ? analyser_->bytesPerSector() : 0; }

std::uint32_t PreviewSource::bytesPerCluster() const { return analyser_ ? analyser_->bytesPerCluster() : 0; }

}  // namespace bravik::preview
