/*
 * Implements the diagnostic log. Each write method returns at once unless the log is enabled and
 * its file is open, and each sends its text to the file in a single write. hexDumpText builds a
 * whole dump as one string, which hexDump then writes, so the same text can be made without a log.
 * The program-wide instance is a function-local static, and startProgramLog enables it before
 * opening it.
 */
#include "services/DebugLog.h"

#include "platform/DynamicLibrary.h"
#include "platform/StateDirectory.h"

namespace bravik {

namespace {

constexpr std::size_t kBytesPerRow = 16;
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kHeader = "     00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ";
constexpr std::size_t kSeparatorWidth = 71;
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Bytes from space up to 0x7F stand for themselves in the character column; control bytes and
// bytes from 0x80 up become '.'.
char shownAs(std::uint8_t byte) {
  return byte >= 0x20 && byte <= 0x7F ? static_cast<char>(byte) : '.';
}

void appendCharacters(std::string& out, std::span<const std::uint8_t> row) {
  for (const std::uint8_t byte : row) out.push_back(shownAs(byte));
}

}  // namespace

void DebugLog::open(bool flag, const std::string& path) {
  if (!enabled_) return;
  if (!flag) {
    file_.close();
    return;
  }
  // An open log keeps its current file, and `path` is ignored until the log is closed.
  if (file_.isOpen()) return;
  // A file that cannot be created leaves the log closed; nothing is reported.
  file_.create(path.empty() ? defaultDebugLogPath() : path);
}

void DebugLog::write(std::string_view text) {
  if (!enabled_ || !file_.isOpen()) return;
  file_.write(text);
}

void DebugLog::printf(std::string_view format, std::initializer_list<FormatArg> args) {
  // The check comes before formatting, so a closed or disabled log does no formatting work.
  if (!enabled_ || !file_.isOpen()) return;
  write(formatText(format, args));
}

void DebugLog::printLine(std::string_view format, std::initializer_list<FormatArg> args) {
  if (!enabled_ || !file_.isOpen()) return;
  // The line end is appended before writing, so the whole line goes out in one write.
  std::string line = formatText(format, args);
  line += kLineEnd;
  write(line);
}

void DebugLog::hexDump(std::optional<std::string_view> title, std::span<const std::uint8_t> data) {
  if (!enabled_ || !file_.isOpen()) return;
  write(hexDumpText(title, data));
}

std::string hexDumpText(std::optional<std::string_view> title, std::span<const std::uint8_t> data) {
  std::string out(kLineEnd);
  if (title) {
    out += *title;
    out += kLineEnd;
  }
  out += kHeader;
  out += kLineEnd;
  out.append(kSeparatorWidth, '-');
  out += kLineEnd;
  for (std::size_t index = 0; index < data.size(); ++index) {
    // Each row starts with the index of its first byte as four hex digits and a space: byte 16
    // starts the row "0010 ".
    if (index % kBytesPerRow == 0) out += formatText("%04x ", {index});
    out.push_back(kHexDigits[data[index] >> 4]);
    out.push_back(kHexDigits[data[index] & 0x0F]);
    out.push_back(' ');
    if (index % kBytesPerRow == kBytesPerRow - 1) {
      out += "  ";
      appendCharacters(out, data.subspan(index + 1 - kBytesPerRow, kBytesPerRow));
      out += kLineEnd;
    }
  }
  // A partial last row is padded so that its characters line up with the full rows above.
  if (const std::size_t partial = data.size() % kBytesPerRow; partial != 0) {
    // Each missing byte would have taken three columns. With 20 bytes the last row holds 4, so 3 ×
    // 12 = 36 spaces come before the two-space gap.
    out.append(3 * (kBytesPerRow - partial), ' ');
    out += "  ";
    appendCharacters(out, data.last(partial));
  }
  out += kLineEnd;
  out += kLineEnd;
  return out;
}

std::string defaultDebugLogPath(const std::string& programDirectory) {
  const std::string folder = platform::folderIsWritable(programDirectory)
                                 ? programDirectory
                                 : platform::stateDirectory().string();
  return folder + "/" + kDebugLogFileName;
}

std::string defaultDebugLogPath() { return defaultDebugLogPath(platform::programDirectory()); }

DebugLog& programLog() {
  static DebugLog log;
  return log;
}

void startProgramLog() {
  // Enabling must come first, because open does nothing while the log is disabled.
  programLog().setEnabled(true);
  programLog().open(true);
}

}  // namespace bravik
