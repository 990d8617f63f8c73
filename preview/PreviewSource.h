#pragma once
// The content of one found file as a preview viewer reads it: an analyser of its own over the
// volume and the reader its openStream gives for the file's main data. One per preview; the
// viewer that receives it owns it.
#include <cstdint>
#include <memory>

#include "base/ResultCode.h"
#include "fs/DataLocation.h"
#include "fs/FileReader.h"
#include "fs/FsAnalyzer.h"
#include "io/SourceInfo.h"
#include "peekplug/PeekPlug.h"

namespace bravik::preview {

// Why a source could not be opened.
inline constexpr ResultCode kPreviewNoVolume = 0x85670005;
inline constexpr ResultCode kPreviewBadSize = rc::InvalidHandle;
inline constexpr ResultCode kPreviewNoAnalyser = 0x85670A08;
inline constexpr ResultCode kPreviewNoReader = 0x85670A09;

class PreviewSource : public peekplug::Source {
 public:
  // Opens the file at `location` (`size` bytes) on `volume`: an analyser made quietly without a
  // report, and its reader of the main data. rc::Ok with `out` set, else one of the codes above.
  static ResultCode open(SourceInfo* volume, const DataLocation& location, std::int64_t size,
                         std::unique_ptr<PreviewSource>& out);

  PreviewSource(std::unique_ptr<FsAnalyzer> analyser, std::uint64_t size, std::unique_ptr<FileReader> reader);
  // The reader goes before the analyser it reads through.
  ~PreviewSource() override;

  std::uint64_t size() const override { return size_; }
  std::uint32_t read(std::uint32_t offsetLow, std::uint32_t offsetHigh, std::uint32_t length,
                     void* buffer) override;
  std::uint32_t bytesPerSector() const override;
  std::uint32_t bytesPerCluster() const override;

 private:
  std::unique_ptr<FsAnalyzer> analyser_;
  std::uint64_t size_ = 0;
  std::unique_ptr<FileReader> reader_;
};

}  // namespace bravik::preview
