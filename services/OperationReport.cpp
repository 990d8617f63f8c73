/*
 * Collects report lines under one mutex. add picks the prefix for the line's kind, counts the line
 * and keeps it only while the kept list has room; every other add form formats its text first and
 * ends in add. show takes the text to display and empties the report inside the lock, then calls
 * the prompter outside it. Each read goes through the same mutex, and the *Locked helpers serve
 * callers that already hold it.
 */
#include "services/OperationReport.h"

#include <limits>

#include "base/Prompter.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "platform/ErrorMapping.h"

namespace bravik {

namespace {

constexpr std::string_view kLineEnd = "\n";
// Error numbers from here up have no system text and are shown as a number.
constexpr ResultCode kFirstCodeWithoutText = 65000;

}  // namespace

OperationReport::OperationReport()
    : errorPrefix_(resourceText(TextId::ErrorPrefix)),
      warningPrefix_(resourceText(TextId::WarningPrefix)) {}

void OperationReport::add(ReportLineKind kind, std::string_view text) {
  // The prefixes are const members set in the constructor, so they are read before the lock is
  // taken.
  const std::string* prefix = nullptr;
  if (kind == ReportLineKind::Warning) prefix = &warningPrefix_;
  if (kind == ReportLineKind::Error) prefix = &errorPrefix_;

  std::lock_guard lock(mutex_);
  // Both counters stop at the largest int rather than wrap in an endless operation.
  if (kind != ReportLineKind::Plain && problemCount_ < std::numeric_limits<int>::max())
    ++problemCount_;
  if (count_ < std::numeric_limits<int>::max()) ++count_;
  if (count_ > kMaxLines) return;
  if (count_ == kMaxLines) {
    lines_.emplace_back("...");
    return;
  }
  std::string line = prefix ? *prefix : std::string();
  line += text;
  lines_.push_back(std::move(line));
}

void OperationReport::addFormat(ReportLineKind kind, std::string_view format,
                                std::initializer_list<FormatArg> args) {
  add(kind, formatText(format, args));
}

void OperationReport::addFormatLine(ReportLineKind kind, std::string_view format,
                                    std::initializer_list<FormatArg> args) {
  add(kind, formatText(format, args) + std::string(kLineEnd));
}

void OperationReport::addResource(ReportLineKind kind, std::uint32_t textId,
                                  std::initializer_list<FormatArg> args) {
  addFormat(kind, resourceText(textId), args);
}

void OperationReport::addResourceLine(ReportLineKind kind, std::uint32_t textId,
                                      std::initializer_list<FormatArg> args) {
  addFormatLine(kind, resourceText(textId), args);
}

void OperationReport::addSystemError(ResultCode code) {
  // A zero code adds nothing and counts nothing.
  if (code == 0) return;
  if (code >= kFirstCodeWithoutText)
    addFormatLine(ReportLineKind::Error, "code=0x%x", {code});
  else
    add(ReportLineKind::Error, platform::systemErrorText(code));
}

void OperationReport::show() {
  std::string shown;
  {
    std::lock_guard lock(mutex_);
    // A report holding only plain lines is not shown, yet it is still emptied below.
    if (problemCount_ != 0) shown = shownTextLocked();
    clearLocked();
  }
  // Shown outside the lock: workers may go on adding lines while the user reads.
  if (!shown.empty())
    prompter().showReport(shown, resourceText(TextId::ProgramName));
}

void OperationReport::clear() {
  std::lock_guard lock(mutex_);
  clearLocked();
}

void OperationReport::clearLocked() {
  // The counters return to zero along with the lines, so a report used again after show counts
  // afresh and the 512-line limit applies anew.
  count_ = 0;
  problemCount_ = 0;
  lines_.clear();
}

int OperationReport::count() const {
  std::lock_guard lock(mutex_);
  return count_;
}

int OperationReport::problemCount() const {
  std::lock_guard lock(mutex_);
  return problemCount_;
}

std::vector<std::string> OperationReport::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::string OperationReport::text() const {
  std::lock_guard lock(mutex_);
  std::string joined;
  for (const std::string& line : lines_) {
    // Comparing addresses finds the first element, so "\n" goes only between lines and never after
    // the last one.
    if (&line != &lines_.front()) joined += kLineEnd;
    joined += line;
  }
  return joined;
}

std::string OperationReport::shownText() const {
  std::lock_guard lock(mutex_);
  return shownTextLocked();
}

std::string OperationReport::shownTextLocked() const {
  std::string shown;
  std::size_t length = 0;
  for (const std::string& line : lines_) {
    shown += line;
    shown += kLineEnd;
    length += line.size();
    // The check runs after the line is appended. Lines of 10000 and 7000 characters sum to 17000,
    // so both are shown and the loop ends there.
    if (length > kMaxShownLength) break;
  }
  return shown;
}

}  // namespace bravik
