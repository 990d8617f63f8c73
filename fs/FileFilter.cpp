/*
 * Builds and applies the result filter: fromDialog turns the dialog's fields into criteria,
 * setCriteria normalises them and works out the simple mode, and acceptsFile and acceptsFolder
 * test entries against the stored criteria while the filter is active. The day-range helpers round
 * FILETIME values to whole UTC days.
 */
#include "fs/FileFilter.h"

#include <algorithm>

#include "fs/NameMatch.h"

namespace bravik {

namespace {

constexpr std::uint32_t kSizeKbMask = 0x00FFFFFFu;

bool countsAsNoMask(std::string_view mask) { return mask.empty() || mask == "*" || mask == "*.*"; }

// Rounds down to midnight UTC; a time 3.5 days into the epoch gives exactly 3 days.
std::uint64_t startOfDay(std::uint64_t time) { return time - time % kFileTimeDay; }

}  // namespace

FilterTimeRange lastDaysRange(std::uint64_t now, std::uint32_t days) {
  const std::uint64_t today = startOfDay(now);
  const std::uint64_t back = static_cast<std::uint64_t>(days) * kFileTimeDay;
  // With now at 3.5 days and days 1, the range runs from the start of day 2 to 4 days minus one
  // tick; a span reaching before the epoch starts at 0.
  return {true, today > back ? today - back : 0, today + kFileTimeDay - 1};
}

FilterTimeRange betweenDaysRange(std::uint64_t first, std::uint64_t second) {
  return {true, startOfDay(std::min(first, second)),
          startOfDay(std::max(first, second)) + kFileTimeDay - 1};
}

FilterCriteria FilterCriteria::fromDialog(bool deletedOnly, bool existingOnly,
                                          std::string_view mask, bool useDate, int dateKind,
                                          std::uint64_t dateFrom, std::uint64_t dateTo,
                                          bool useSize, bool sizeAtLeast, std::uint32_t sizeKb,
                                          bool hideEmptyFolders) {
  FilterCriteria criteria;
  criteria.deletedOnly = deletedOnly;
  criteria.existingOnly = existingOnly;
  // Splits on ";" and keeps empty pieces: "" gives one empty mask and "a;;b" gives "a", "" and
  // "b"; setCriteria later drops the empty ones.
  for (std::size_t start = 0; start <= mask.size();) {
    std::size_t end = mask.find(';', start);
    if (end == std::string_view::npos) end = mask.size();
    criteria.masks.emplace_back(mask.substr(start, end - start));
    start = end + 1;
  }
  // Only one of the two time ranges is set; dates in either order become from ≤ to, with no
  // rounding to days here.
  FilterTimeRange& range = dateKind == 0 ? criteria.created : criteria.modified;
  range = {useDate, std::min(dateFrom, dateTo), std::max(dateFrom, dateTo)};
  // Only the low 24 bits count, so sizeKb 10 gives 10240 bytes and the product cannot overflow.
  const std::uint64_t limit = static_cast<std::uint64_t>(sizeKb & kSizeKbMask) * 1024;
  if (useSize) {
    (sizeAtLeast ? criteria.useMinSize : criteria.useMaxSize) = true;
    (sizeAtLeast ? criteria.minSize : criteria.maxSize) = limit;
  }
  criteria.hideEmptyFolders = hideEmptyFolders;
  return criteria;
}

void FileFilter::setCriteria(FilterCriteria criteria) {
  // Deleted-only wins, so setting both flags does not make every entry fail.
  if (criteria.deletedOnly) criteria.existingOnly = false;
  std::erase_if(criteria.masks, [](const std::string& mask) { return countsAsNoMask(mask); });
  criteria_ = std::move(criteria);
  // Simple mode means nothing beyond deletedOnly is set; hideEmptyFolders counts here although
  // neither accept method reads it.
  simpleMode_ = !(criteria_.existingOnly || !criteria_.masks.empty() || criteria_.created.use ||
                  criteria_.modified.use || criteria_.useMinSize || criteria_.useMaxSize ||
                  criteria_.hideEmptyFolders);
}

bool FileFilter::passesMasks(std::string_view name) const {
  if (criteria_.masks.empty()) return true;
  return std::any_of(criteria_.masks.begin(), criteria_.masks.end(),
                     [name](const std::string& mask) { return matchName(name, mask, false, false); });
}

bool FileFilter::acceptsFile(bool deleted, const FileItem& file) const {
  if (!active_) return true;
  if (criteria_.deletedOnly && !deleted) return false;
  if (criteria_.existingOnly && deleted) return false;
  if (!passesMasks(file.name)) return false;
  if (!criteria_.created.contains(file.creation)) return false;
  if (!criteria_.modified.contains(file.modification)) return false;
  if (criteria_.useMinSize && file.size < criteria_.minSize) return false;
  if (criteria_.useMaxSize && file.size > criteria_.maxSize) return false;
  return true;
}

bool FileFilter::acceptsFolder(bool deleted, std::string_view name) const {
  if (!active_) return true;
  if (criteria_.deletedOnly && !deleted) return false;
  if (criteria_.existingOnly && deleted) return false;
  // Without a mask a folder stays only for what it holds, unless deleted folders are asked for.
  if (!criteria_.deletedOnly && criteria_.masks.empty()) return false;
  if (name.empty()) return true;
  return passesMasks(name);
}

}  // namespace bravik
