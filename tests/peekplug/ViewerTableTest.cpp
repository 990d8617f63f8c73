/*
 * Checks viewerFor, which maps a file extension to a viewer id and a kind, ignoring case (LOG,
 * JPEG, XLS). Office extensions go to the hex viewer with kOfficeKind, and executables and
 * archives go to it with kKindBinary. The unlisted "unkwn" still gets the text viewer. "qqq", the
 * empty extension and a very long one get kNoViewer with the binary kind.
 */
#include "peekplug/ViewerTable.h"

#include <gtest/gtest.h>

#include "peekplug/PeekPlug.h"

namespace peekplug {
namespace {

TEST(ViewerTable, ExtensionsChooseTheirViewerAndKind) {
  struct Case {
    const char* extension;
    std::int32_t viewer;
    std::uint32_t kind;
  };
  const auto id = [](ViewerId v) { return static_cast<std::int32_t>(v); };
  const Case cases[] = {
      {"txt", id(ViewerId::Text), kKindText},        {"LOG", id(ViewerId::Text), kKindText},
      {"unkwn", id(ViewerId::Text), kKindText},      {"jpg", id(ViewerId::Image), kKindImage},
      {"JPEG", id(ViewerId::Image), kKindImage},     {"png", id(ViewerId::Image), kKindImage},
      {"gif", id(ViewerId::Image), kKindImage},      {"bmp", id(ViewerId::Image), kKindImage},
      {"pdf", id(ViewerId::Pdf), kKindDocument},     {"html", id(ViewerId::Html), kKindDocument},
      {"htm", id(ViewerId::Html), kKindDocument},    {"rtf", id(ViewerId::Rtf), kKindDocument},
      {"doc", id(ViewerId::Hex), kOfficeKind},       {"XLS", id(ViewerId::Hex), kOfficeKind},
      {"ppt", id(ViewerId::Hex), kOfficeKind},       {"exe", id(ViewerId::Hex), kKindBinary},
      {"zip", id(ViewerId::Hex), kKindBinary},       {"qqq", kNoViewer, kKindBinary},
      {"", kNoViewer, kKindBinary},                  {"averyveryverylongextension", kNoViewer, kKindBinary},
  };
  for (const Case& c : cases) {
    const ViewerChoice choice = viewerFor(c.extension);
    EXPECT_EQ(choice.viewer, c.viewer) << c.extension;
    EXPECT_EQ(choice.kind, c.kind) << c.extension;
  }
}

}  // namespace
}  // namespace peekplug
