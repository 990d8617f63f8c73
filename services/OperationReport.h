#pragma once
// The warnings and errors of one long operation (an analysis, a recovery...), collected while it
// runs and shown to the user when it ends. Lines are plain, warnings or errors; warning and error
// lines get the prefixes TextId::WarningPrefix and TextId::ErrorPrefix. At most 512 lines are kept: the
// 512th becomes "..." and later lines are dropped, though every line is still counted.
//
// Thread-safe: workers add lines while the user-interface thread may show the report.
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/ResultCode.h"
#include "base/TextFormat.h"

namespace bravik {

enum class ReportLineKind { Plain = 0, Warning = 1, Error = 2 };

class OperationReport {
 public:
  static constexpr int kMaxLines = 512;
  // show stops after the line at which the summed length of the lines shown exceeds this.
  static constexpr std::size_t kMaxShownLength = 16384;

  // Reads both prefixes from the resource library.
  OperationReport();

  void add(ReportLineKind kind, std::string_view text);
  // The line is `format` formatted with `args` (see TextFormat.h); the *Line forms end it with a
  // line end ("\n").
  void addFormat(ReportLineKind kind, std::string_view format,
                 std::initializer_list<FormatArg> args = {});
  void addFormatLine(ReportLineKind kind, std::string_view format,
                     std::initializer_list<FormatArg> args = {});
  // As addFormat and addFormatLine with the resource string `textId` as the format.
  void addResource(ReportLineKind kind, std::uint32_t textId,
                   std::initializer_list<FormatArg> args = {});
  void addResourceLine(ReportLineKind kind, std::uint32_t textId,
                       std::initializer_list<FormatArg> args = {});
  // An error line for `code`: nothing for 0; "code=0x<hex>" and a line end for the program's own
  // codes and anything else from 65000 up; otherwise the system's text for that error number.
  void addSystemError(ResultCode code);

  // When the report holds warnings or errors, shows shownText() through the Prompter (caption
  // TextId::ProgramName). Empties the report in any case.
  void show();
  void clear();

  // Lines added, kept or not.
  int count() const;
  // Warning and error lines added, kept or not.
  int problemCount() const;
  // The kept lines, prefixes included.
  std::vector<std::string> lines() const;
  // The kept lines joined by "\n".
  std::string text() const;
  // What show shows: the kept lines each followed by "\n", up to and including the line at which
  // their summed length (line ends not counted) first exceeds kMaxShownLength.
  std::string shownText() const;

 private:
  // Both expect mutex_ held.
  std::string shownTextLocked() const;
  void clearLocked();

  mutable std::mutex mutex_;
  int count_ = 0;
  int problemCount_ = 0;
  std::vector<std::string> lines_;
  const std::string errorPrefix_;
  const std::string warningPrefix_;
};

}  // namespace bravik
