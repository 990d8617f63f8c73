/*
 * Parses a split image's list. readSplitImageList loads the list file whole and hands its text to
 * parseSplitImageList with the base from splitImageBase. The first line gives the sector count,
 * and each later line a suffix appended to that base to form a part's path.
 */
#include "io/SplitImageList.h"

#include <memory>

#include "platform/ReadOnlyDevice.h"

namespace bravik {

namespace {

// The length limit is applied to the raw line, before trailing white space is removed.
constexpr std::size_t kMaxLine = 1023;
constexpr std::uint64_t kMaxListBytes = 1u << 20;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trimmedEnd(std::string_view line) {
  while (!line.empty() && isSpace(line.back())) line.remove_suffix(1);
  return line;
}

// White space may surround the count, but the rest must be decimal digits only, with no sign.
bool parseCount(std::string_view line, std::uint64_t& count) {
  while (!line.empty() && isSpace(line.front())) line.remove_prefix(1);
  line = trimmedEnd(line);
  if (line.empty()) return false;
  count = 0;
  for (char c : line) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // The bound is checked before multiplying, so a count past UINT64_MAX is refused instead of
    // wrapping.
    if (count > (UINT64_MAX - digit) / 10) return false;
    count = count * 10 + digit;
  }
  return true;
}

// A suffix that names a file beside the list: no folder separator, no "..", no control character.
bool staysBeside(std::string_view suffix) {
  if (suffix.find('/') != std::string_view::npos || suffix.find("..") != std::string_view::npos) return false;
  for (char c : suffix)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

std::string splitImageBase(const std::string& listPath) {
  const std::size_t slash = listPath.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = listPath.rfind('.');
  // A name without a dot is returned whole, and so is a path whose only dot is in a folder:
  // "/a.b/disk" stays "/a.b/disk".
  if (dot == std::string::npos || dot < nameStart) return listPath;
  return listPath.substr(0, dot);
}

ResultCode parseSplitImageList(std::string_view text, const std::string& base, SplitImageList& list) {
  list = {};
  bool first = true;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line need not end with a newline.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.size() > kMaxLine) return rc::ImageDamaged;
    // The first line is always the count; an empty first line, as in the text "\n", fails
    // parseCount.
    if (first) {
      if (!parseCount(line, list.totalSectors)) return rc::ImageDamaged;
      first = false;
      continue;
    }
    line = trimmedEnd(line);
    // An empty or blank line ends the list, and anything after it is ignored.
    if (line.empty()) break;
    if (!staysBeside(line)) return rc::ImageDamaged;
    // Paths keep the order of their lines, and that order is the order of the parts.
    list.partPaths.push_back(base + std::string(line));
  }
  // If first is still set, the text had no line at all, so an empty text is refused.
  return first ? rc::ImageDamaged : rc::Ok;
}

ResultCode readSplitImageList(const std::string& listPath, SplitImageList& list) {
  list = {};
  ResultCode error = 0;
  const std::unique_ptr<platform::ReadOnlyDevice> file = platform::openReadOnly(listPath, error);
  if (!file) return error;
  // The size is checked before allocating, so a list of at most 1 MiB is read in one call.
  if (file->sizeBytes() > kMaxListBytes) return rc::ImageDamaged;
  std::string text(static_cast<std::size_t>(file->sizeBytes()), '\0');
  const std::int64_t got = file->readAt(0, text.data(), text.size(), error);
  if (got < 0) return error;
  // Only the bytes actually delivered are kept if the read returned fewer.
  text.resize(static_cast<std::size_t>(got));
  return parseSplitImageList(text, splitImageBase(listPath), list);
}

}  // namespace bravik
