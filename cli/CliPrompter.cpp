/*
 * Prints reports on standard error line by line, skipping any line already printed in the process.
 * One mutex guards the shared record across prompters.
 */
#include "cli/CliPrompter.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace bravik::cli {

namespace {

std::mutex printedLock;
std::set<std::string>& printedLines() {
  static std::set<std::string> lines;
  return lines;
}

}  // namespace

void CliPrompter::showReport(const std::string& text, const std::string&) {
  std::lock_guard<std::mutex> hold(printedLock);
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    begin = end + 1;
    while (!line.empty() && line.back() == '\r') line.pop_back();
    // Trailing carriage returns are stripped first, so a line ending in CRLF counts as the same
    // line; empty lines are never printed.
    if (line.empty() || !printedLines().insert(line).second) continue;
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  std::fflush(stderr);
}

}  // namespace bravik::cli
