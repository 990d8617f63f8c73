#pragma once
// The binding of the preview plug-in libpeekplug.so: loaded by name once for the whole run, its
// four exports looked up by name, and used only when GetDllVersion answers 0x400. A missing or
// wrong-version plug-in switches previews off.
#include <cstdint>
#include <mutex>
#include <string>

#include "peekplug/PeekPlug.h"
#include "platform/DynamicLibrary.h"

namespace bravik::preview {

class PeekplugLibrary {
 public:
  struct Exports {
    peekplug::GetDllVersionFunction getDllVersion = nullptr;
    peekplug::IsSupportedForFunction isSupportedFor = nullptr;
    peekplug::PreviewFunction preview = nullptr;
    peekplug::SetViewFlagsFunction setViewFlags = nullptr;
  };

  // The program's binding of "libpeekplug.so", made at first use and kept until exit.
  static PeekplugLibrary& instance();

  // Loads the library `fileName` (beside the program first) and binds it.
  explicit PeekplugLibrary(const std::string& fileName);
  // Binds functions the caller supplies (a plug-in linked into a test).
  explicit PeekplugLibrary(const Exports& exports);
  PeekplugLibrary(const PeekplugLibrary&) = delete;
  PeekplugLibrary& operator=(const PeekplugLibrary&) = delete;

  bool bound() const { return version_ == peekplug::kInterfaceVersion; }
  // The version the plug-in answered; 0 until answered or without GetDllVersion.
  std::int32_t version() const { return version_; }

  // The wrappers answer kNoViewer, null or nothing when the plug-in is not bound.
  std::int32_t isSupportedFor(const std::string& extension, std::uint32_t& kind);
  // Null also when `source` is null; on success the viewer owns `source`.
  peekplug::Viewer* preview(std::int32_t viewerId, void* engine, QWidget* host, const peekplug::Rect& rect,
                            peekplug::Source* source, std::uint32_t& error);
  void setViewFlags(std::uint32_t flags);

 private:
  void bind();

  platform::DynamicLibrary library_;
  std::mutex lock_;
  Exports exports_;
  std::int32_t version_ = 0;
};

}  // namespace bravik::preview
