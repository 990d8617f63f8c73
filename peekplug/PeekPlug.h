#pragma once
// The interface of libpeekplug.so, the preview plug-in: the source and viewer objects that cross
// between the program and the plug-in, and the four exports. This header is all that a host
// includes; the library is bound by name (dlopen) and its exports looked up by their plain names.
//
// Both sides are built with the same compiler and the same Qt: a viewer's window is a QWidget
// that the plug-in creates as a child of the host's widget.
#include <cstdint>

class QWidget;

namespace peekplug {

// The interface version that GetDllVersion answers; a host refuses any other.
inline constexpr std::int32_t kInterfaceVersion = 0x400;
// IsSupportedFor's answer for a type the plug-in has no viewer for.
inline constexpr std::int32_t kNoViewer = -1;
// The kind IsSupportedFor gives for office documents: the host looks at the content and may
// show the file with its own office viewer.
inline constexpr std::uint32_t kOfficeKind = 0xF0000000u;
// The control id that a viewer's window carries inside the host.
inline constexpr int kViewerControlId = 5928;

// Errors a viewer reports through Preview's error argument.
inline constexpr std::uint32_t kErrorUnknownViewer = 1;  // a viewer id IsSupportedFor never gave
inline constexpr std::uint32_t kErrorNoSource = 2;
inline constexpr std::uint32_t kErrorNoHost = 3;

// A rectangle in the host's client coordinates.
struct Rect {
  std::int32_t left;
  std::int32_t top;
  std::int32_t right;
  std::int32_t bottom;
};

// The content of the file to show, handed to a viewer by the host. read() may be called from any
// one thread at a time; the viewer that receives a source owns it and deletes it.
class Source {
 public:
  virtual ~Source() = default;
  virtual std::uint64_t size() const = 0;
  // Copies up to `length` bytes from `offset` (given as two halves) into `buffer`; returns the
  // bytes delivered, 0 at or past the end or on an error.
  virtual std::uint32_t read(std::uint32_t offsetLow, std::uint32_t offsetHigh, std::uint32_t length,
                             void* buffer) = 0;
  virtual std::uint32_t bytesPerSector() const = 0;
  virtual std::uint32_t bytesPerCluster() const = 0;
};

// A viewer: its window inside the host, and what it says about the file.
class Viewer {
 public:
  virtual ~Viewer() = default;
  // Only viewers that the host makes itself (office documents) are created through this; the
  // plug-in's viewers are created by Preview and answer false.
  virtual bool create(void* engine, QWidget* host, const Rect& rect, Source* source, std::uint32_t kind,
                      std::uint32_t* error) = 0;
  virtual QWidget* window() = 0;
  virtual void hide() = 0;
  // A one-line text about the file ("JPEG image, 640 x 480"), cut to `size` - 1 bytes and
  // terminated.
  virtual void description(char* buffer, std::uint32_t size) = 0;
};

// The exports.
using GetDllVersionFunction = std::int32_t (*)();
// The viewer id for files of the extension (lower or upper case, without the dot; "unkwn" for a
// file of unknown type shown as text), or kNoViewer; `*kind` is set to the type's kind.
using IsSupportedForFunction = std::int32_t (*)(const char* extension, std::uint32_t* kind);
// Creates viewer `viewerId` for `source` as a child of `host` in `rect`. On success the viewer
// owns the source; on failure (null, `*error` set) the caller keeps it.
using PreviewFunction = Viewer* (*)(std::int32_t viewerId, void* engine, QWidget* host, const Rect* rect,
                                    Source* source, std::uint32_t* error);
// Bit 0: images are scaled down to fit the window; bit 1: text wraps at the window's edge.
using SetViewFlagsFunction = void (*)(std::uint32_t flags);

}  // namespace peekplug
