// The four exports of libpeekplug.so (PeekPlug.h).
#include <string>

#include "peekplug/PeekPlug.h"
#include "peekplug/ViewFlags.h"
#include "peekplug/ViewerTable.h"
#include "peekplug/WidgetViewer.h"

// C linkage gives each export its plain, unmangled name, and default visibility keeps it in the
// dynamic symbol table where dlsym looks it up.
#define PEEKPLUG_EXPORT extern "C" __attribute__((visibility("default")))

PEEKPLUG_EXPORT std::int32_t GetDllVersion() { return peekplug::kInterfaceVersion; }

PEEKPLUG_EXPORT std::int32_t IsSupportedFor(const char* extension, std::uint32_t* kind) {
  // A null extension is looked up as the empty string.
  const peekplug::ViewerChoice choice = peekplug::viewerFor(extension ? std::string(extension) : std::string());
  if (kind) *kind = choice.kind;
  return choice.viewer;
}

PEEKPLUG_EXPORT peekplug::Viewer* Preview(std::int32_t viewerId, void*, QWidget* host, const peekplug::Rect* rect,
                                          peekplug::Source* source, std::uint32_t* error) {
  // With no error argument, failures go to this local and are discarded, so every path below can
  // set `failure` without checking for null.
  std::uint32_t ignored = 0;
  std::uint32_t& failure = error ? *error : ignored;
  failure = 0;
  // Returning null here and in the two checks below leaves the source with the caller.
  if (!source) {
    failure = peekplug::kErrorNoSource;
    return nullptr;
  }
  if (!host) {
    failure = peekplug::kErrorNoHost;
    return nullptr;
  }
  peekplug::ViewerWidget* widget = peekplug::createViewerWidget(viewerId, *source, host);
  if (!widget) {
    failure = peekplug::kErrorUnknownViewer;
    return nullptr;
  }
  // Rect gives right and bottom edges, but Qt wants width and height: left 10 and right 110 make a
  // width of 100.
  if (rect) widget->setGeometry(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
  widget->show();
  return new peekplug::WidgetViewer(source, widget);
}

PEEKPLUG_EXPORT void SetViewFlags(std::uint32_t flags) { peekplug::setViewFlags(flags); }
