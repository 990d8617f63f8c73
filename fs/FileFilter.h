#pragma once
// The filter over the results of an analysis: which files and folders the folder tree and the
// file list show, and which files a recovery of folders writes (the recovery job takes a copy).
//
// Criteria: deletion state (deleted only or existing only), name masks (a name passes when it
// matches any of them: a mask with "*" or "?" must match the whole name, one without must occur
// in it; case is ignored), a creation-time range, a modification-time range (FILETIME, both
// bounds inclusive) and a size range (bytes, both bounds inclusive). An inactive filter accepts
// everything.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fs/FileItem.h"

namespace bravik {

struct FilterTimeRange {
  bool use = false;
  std::uint64_t from = 0;
  std::uint64_t to = 0;
  bool contains(std::uint64_t time) const { return !use || (time >= from && time <= to); }
};

struct FilterCriteria {
  bool deletedOnly = false;
  bool existingOnly = false;  // ignored when deletedOnly is set
  // "*.*", "*" and empty masks count as none.
  std::vector<std::string> masks;
  FilterTimeRange created;
  FilterTimeRange modified;
  bool useMinSize = false;
  std::uint64_t minSize = 0;
  bool useMaxSize = false;
  std::uint64_t maxSize = 0;
  // Folders without a file that passes are hidden even when their own name and state pass.
  bool hideEmptyFolders = false;

  // The filter dialog's form: one mask text (several masks separated by ";"), one date range
  // of the creation (dateKind 0) or the modification time, and a size of at least or at most
  // `sizeKb` KB (its low 24 bits).
  static FilterCriteria fromDialog(bool deletedOnly, bool existingOnly, std::string_view mask,
                                   bool useDate, int dateKind, std::uint64_t dateFrom,
                                   std::uint64_t dateTo, bool useSize, bool sizeAtLeast,
                                   std::uint32_t sizeKb, bool hideEmptyFolders);
};

// One FILETIME day.
inline constexpr std::uint64_t kFileTimeDay = 864000000000ull;

// The days `now` (a FILETIME) lies in and the `days` before it, in UTC: from the start of the
// first of them to the last tick of today.
FilterTimeRange lastDaysRange(std::uint64_t now, std::uint32_t days);
// From the start of the earlier day to the last tick of the later one (UTC).
FilterTimeRange betweenDaysRange(std::uint64_t first, std::uint64_t second);

class FileFilter {
 public:
  void setCriteria(FilterCriteria criteria);
  const FilterCriteria& criteria() const { return criteria_; }
  void setActive(bool active) { active_ = active; }
  bool isActive() const { return active_; }
  // True when deleted-only is the one criterion set.
  bool simpleMode() const { return simpleMode_; }
  // True when any criterion is set (a filter without one is never switched on).
  bool hasCriteria() const { return criteria_.deletedOnly || !simpleMode_; }
  bool showsExistingOnly() const { return active_ && criteria_.existingOnly; }

  bool acceptsFile(bool deleted, const FileItem& file) const;
  // A folder with no file that passes stays for its own state and name: it passes when the
  // deletion state fits and, unless deleted-only is set, a mask is given that its name passes.
  bool acceptsFolder(bool deleted, std::string_view name) const;

 private:
  bool passesMasks(std::string_view name) const;

  bool active_ = false;
  bool simpleMode_ = true;
  FilterCriteria criteria_;
};

}  // namespace bravik
