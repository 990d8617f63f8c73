#pragma once
// The main window as the workers reach it: numbered messages, either sent (the caller waits
// until the window has handled the message) or posted (queued). Messages keep their order.
// Each message is a struct of its own that carries its parameters with their types; its number
// is the struct's kNumber.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "base/TreeWindow.h"

namespace bravik {

// The file list shows `folder`.
struct MsgFolderSelected {
  static constexpr std::uint32_t kNumber = 2034;
  TreeItem folder = 0;
  bool operator==(const MsgFolderSelected&) const = default;
};
// Entries of `folder` changed; `added` is the item of a folder added under it, or 0.
struct MsgFolderChanged {
  static constexpr std::uint32_t kNumber = 2035;
  TreeItem folder = 0;
  TreeItem added = 0;
  bool operator==(const MsgFolderChanged&) const = default;
};
// `child`, a child folder of the shown folder, got the mark for folders leading to deleted items.
struct MsgSubfolderMarked {
  static constexpr std::uint32_t kNumber = 2036;
  TreeItem shown = 0;
  TreeItem child = 0;
  bool operator==(const MsgSubfolderMarked&) const = default;
};
// The file being recovered; none once the recovery has ended, which then says whether the
// output folder could be made ready and how many files failed.
struct MsgRecoveryStatus {
  static constexpr std::uint32_t kNumber = 2037;
  std::optional<std::string> fileName;
  bool began = true;
  std::uint32_t failures = 0;
  bool operator==(const MsgRecoveryStatus&) const = default;
};
// To a search wait dialog: the search ended.
struct MsgCloseWait {
  static constexpr std::uint32_t kNumber = 2044;
  bool operator==(const MsgCloseWait&) const = default;
};
// The analysis worker has ended (a deep analysis when `deep`).
struct MsgAnalysisDone {
  static constexpr std::uint32_t kNumber = 2054;
  bool deep = false;
  bool operator==(const MsgAnalysisDone&) const = default;
};
// Posted once after the window is created.
struct MsgStartupActions {
  static constexpr std::uint32_t kNumber = 2055;
  bool operator==(const MsgStartupActions&) const = default;
};
struct MsgPreviewRefresh {
  static constexpr std::uint32_t kNumber = 2056;
  bool operator==(const MsgPreviewRefresh&) const = default;
};
// Preview of the list's current item, or none when `show` is false.
struct MsgPreviewItem {
  static constexpr std::uint32_t kNumber = 2057;
  bool show = false;
  bool operator==(const MsgPreviewItem&) const = default;
};
struct MsgFocusList {
  static constexpr std::uint32_t kNumber = 2058;
  bool operator==(const MsgFocusList&) const = default;
};
// A busy period begins or ends.
struct MsgBusy {
  static constexpr std::uint32_t kNumber = 2059;
  bool begin = false;
  bool operator==(const MsgBusy&) const = default;
};
// Shows balloon `balloonId` at a screen point, or hides it when there is no point (posted).
struct MsgBalloon {
  static constexpr std::uint32_t kNumber = 2060;
  struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
  };
  std::uint32_t balloonId = 0;
  std::optional<Point> at;
  bool operator==(const MsgBalloon&) const = default;
};

using MainWindowMessage =
    std::variant<MsgFolderSelected, MsgFolderChanged, MsgSubfolderMarked, MsgRecoveryStatus,
                 MsgCloseWait, MsgAnalysisDone, MsgStartupActions, MsgPreviewRefresh,
                 MsgPreviewItem, MsgFocusList, MsgBusy, MsgBalloon>;

inline std::uint32_t messageNumber(const MainWindowMessage& message) {
  return std::visit([](const auto& m) { return m.kNumber; }, message);
}

class MainWindowSink {
 public:
  virtual ~MainWindowSink() = default;
  // Delivers the message and returns once the window has handled it.
  virtual void send(const MainWindowMessage& message) = 0;
  // Queues the message.
  virtual void post(const MainWindowMessage& message) = 0;
};

}  // namespace bravik
