/*
 * Binds the preview plug-in. The exports are read once at construction, and bind decides whether
 * the plug-in counts as bound. Every wrapper checks bound and then calls the plug-in under lock_,
 * so calls from different threads never run inside it at once.
 */
#include "preview/PeekplugLibrary.h"

namespace bravik::preview {

PeekplugLibrary& PeekplugLibrary::instance() {
  // Never unloaded: viewers' code may be in use until the very end of the run.
  static PeekplugLibrary* const library = new PeekplugLibrary(std::string("libpeekplug.so"));
  return *library;
}

PeekplugLibrary::PeekplugLibrary(const std::string& fileName) {
  if (!library_.load(fileName)) return;
  // Any export may come back null; bind and bound keep a null pointer from ever being called.
  exports_.getDllVersion = reinterpret_cast<peekplug::GetDllVersionFunction>(library_.symbol("GetDllVersion"));
  exports_.isSupportedFor = reinterpret_cast<peekplug::IsSupportedForFunction>(library_.symbol("IsSupportedFor"));
  exports_.preview = reinterpret_cast<peekplug::PreviewFunction>(library_.symbol("Preview"));
  exports_.setViewFlags = reinterpret_cast<peekplug::SetViewFlagsFunction>(library_.symbol("SetViewFlags"));
  bind();
}

PeekplugLibrary::PeekplugLibrary(const Exports& exports) : exports_(exports) { bind(); }

void PeekplugLibrary::bind() {
  if (exports_.getDllVersion) version_ = exports_.getDllVersion();
  // A library without all four exports is no plug-in of this version.
  if (!exports_.isSupportedFor || !exports_.preview || !exports_.setViewFlags) version_ = 0;
}

std::int32_t PeekplugLibrary::isSupportedFor(const std::string& extension, std::uint32_t& kind) {
  // kind is reset before the check, so an unbound plug-in leaves it 0.
  kind = 0;
  if (!bound()) return peekplug::kNoViewer;
  std::lock_guard hold(lock_);
  return exports_.isSupportedFor(extension.c_str(), &kind);
}

peekplug::Viewer* PeekplugLibrary::preview(std::int32_t viewerId, void* engine, QWidget* host,
                                           const peekplug::Rect& rect, peekplug::Source* source,
                                           std::uint32_t& error) {
  error = 0;
  // A null source is rejected here and never handed to the plug-in.
  if (!bound() || !source) return nullptr;
  std::lock_guard hold(lock_);
  return exports_.preview(viewerId, engine, host, &rect, source, &error);
}

void PeekplugLibrary::setViewFlags(std::uint32_t flags) {
  if (!bound()) return;
  std::lock_guard hold(lock_);
  exports_.setViewFlags(flags);
}

}  // namespace bravik::preview
