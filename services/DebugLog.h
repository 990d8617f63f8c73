#pragma once
// A text file of diagnostic output: formatted lines and hexadecimal dumps of raw data, lines
// ended by "\r\n". The program-wide instance (programLog) is switched on by the command-line
// argument "debug" and writes "_log.txt"; commands that save a dump open their own instance on a
// file the user chose.
//
// While a log is disabled every operation but setEnabled does nothing, closing included; a log
// whose file cannot be created stays closed and ignores writes. Write errors are ignored.
//
// REQUIRES: external synchronisation. Each instance is used by one thread at a time; whoever
// writes to the program-wide instance from several threads serialises the calls so that lines
// do not interleave.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/TextFormat.h"
#include "platform/WriteOnlyFile.h"

namespace bravik {

inline constexpr const char* kDebugLogFileName = "_log.txt";

class DebugLog {
 public:
  DebugLog() = default;
  DebugLog(const DebugLog&) = delete;
  DebugLog& operator=(const DebugLog&) = delete;
  ~DebugLog() { open(false); }

  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool enabled() const { return enabled_; }
  bool isOpen() const { return file_.isOpen(); }

  // With `flag` false closes the file. With `flag` true, when the log is enabled and not open
  // yet, creates the file anew at `path`, or at defaultDebugLogPath() when `path` is empty.
  void open(bool flag, const std::string& path = {});

  // Writes the bytes of `text` as they are.
  void write(std::string_view text);
  void newLine() { write("\r\n"); }
  // Formats like printf, with typed arguments (see TextFormat.h), and writes the result.
  void printf(std::string_view format, std::initializer_list<FormatArg> args = {});
  // As printf, followed by a line end.
  void printLine(std::string_view format, std::initializer_list<FormatArg> args = {});

  // Writes `data` as rows of 16 bytes: the index, the bytes in hexadecimal and the bytes as
  // characters (0x20 to 0x7F as themselves, others as "."), under the optional `title`, a column
  // header and a line of hyphens; the dump starts on a fresh empty line and ends with an empty
  // line.
  void hexDump(std::optional<std::string_view> title, std::span<const std::uint8_t> data);

 private:
  bool enabled_ = false;
  platform::WriteOnlyFile file_;
};

// The text hexDump writes for `data`.
std::string hexDumpText(std::optional<std::string_view> title, std::span<const std::uint8_t> data);

// Where a log opened without a path goes: "_log.txt" in `programDirectory` when the user may
// create files there, else in the per-user state folder (platform/StateDirectory.h).
std::string defaultDebugLogPath(const std::string& programDirectory);
// The same for the folder of the running program.
std::string defaultDebugLogPath();

// The program-wide log: disabled and closed until start-up enables and opens it, closed when the
// program ends.
DebugLog& programLog();

// The start-up step for the argument "debug": enables the program-wide log and opens it at its
// default place.
void startProgramLog();

}  // namespace bravik
