#pragma once
// Which viewer shows files of an extension, and the kind the plug-in reports for it.
#include <cstdint>
#include <string>

namespace peekplug {

enum class ViewerId : std::int32_t {
  Text = 0,
  Hex = 1,
  Image = 2,
  Pdf = 3,
  Html = 4,
  Rtf = 5,
};

// The kinds IsSupportedFor reports besides kOfficeKind.
inline constexpr std::uint32_t kKindBinary = 0;
inline constexpr std::uint32_t kKindText = 1;
inline constexpr std::uint32_t kKindImage = 2;
inline constexpr std::uint32_t kKindDocument = 3;

struct ViewerChoice {
  std::int32_t viewer;  // a ViewerId, or kNoViewer
  std::uint32_t kind;
};

// The viewer for `extension` (any case, without the dot): the text viewer for text files and
// for "unkwn", images for every format Qt's image readers know, PDF, HTML, RTF, the hex viewer
// for known binary formats and office documents (which report kOfficeKind). kNoViewer for
// anything else.
ViewerChoice viewerFor(const std::string& extension);

}  // namespace peekplug
