#pragma once
// The filter cases run against the core filter and through bravik-cli, both on the volume of
// tests/data/filter-fat.gz (made by tools/make-filter-fixture). Each case gives the criteria,
// the same criteria as command-line options, and what stays listed: folders as "PATH/", files
// as "PATH", paths as analyse prints them. Times are UTC (the volume's FAT times are read in
// the UTC zone the tests set).
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fs/FileFilter.h"

namespace bravik::test {

struct FilterCase {
  const char* name;
  FilterCriteria criteria;
  std::vector<std::string> options;
  std::set<std::string> listed;
};

// A UTC time as a FILETIME.
inline std::uint64_t utcFileTime(int year, unsigned month, unsigned day, unsigned hour = 0,
                                 unsigned minute = 0, unsigned second = 0) {
  // Days from 1970-01-01 to the date (proleptic Gregorian), then from 1601-01-01.
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = y / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468 + 134774;
  return static_cast<std::uint64_t>(days) * kFileTimeDay +
         (hour * 3600ull + minute * 60ull + second) * 10000000ull;
}

inline std::vector<FilterCase> filterCases() {
  const std::uint64_t year2024From = utcFileTime(2024, 1, 1);
  const std::uint64_t year2024To = utcFileTime(2025, 1, 1) - 1;
  std::vector<FilterCase> cases;
  {
    FilterCase c{"SeveralMasksAnyCase", {}, {"--name", "*.jpg", "--name", "*.GIF"}, {}};
    c.criteria.masks = {"*.jpg", "*.GIF"};
    c.criteria.hideEmptyFolders = true;
    c.listed = {"./", "./Photo at bound.jpg", "./Photo below.jpg", "./Photo above.JPG",
                "./Album/", "./Album/Beach day.jpg", "./Deep/", "./Deep/Level a/",
                "./Deep/Level a/Level b/", "./Deep/Level a/Level b/Tiny pic.gif"};
    cases.push_back(c);
  }
  {
    FilterCase c{"MaskWithoutWildcardsIsAPart", {}, {"--name", "PHOTO"}, {}};
    c.criteria.masks = {"PHOTO"};
    c.criteria.hideEmptyFolders = true;
    c.listed = {"./", "./Photo at bound.jpg", "./Photo below.jpg", "./Photo above.JPG"};
    cases.push_back(c);
  }
  {
    FilterCase c{"ModifiedWithinAYearFromMidnightToMidnight", {},
                 {"--modified-from", "2024-01-01", "--modified-to", "2024-12-31"}, {}};
    c.criteria.modified = {true, year2024From, year2024To};
    c.criteria.hideEmptyFolders = true;
    c.listed = {"./", "./Photo at bound.jpg", "./Photo below.jpg", "./Live notes.txt",
                "./Album/", "./Album/Beach day.jpg", "./Album/Track list.txt", "./Plain/",
                "./Plain/Keep me.txt", "./Deep/", "./Deep/Level a/", "./Deep/Level a/Level b/",
                "./Deep/Level a/Level b/Tiny pic.gif"};
    cases.push_back(c);
  }
  {
    FilterCase c{"ModifiedUpToAnExactSecond", {}, {"--modified-to", "2023-12-31T23:59:58Z"}, {}};
    c.criteria.modified = {true, 0, utcFileTime(2023, 12, 31, 23, 59, 58)};
    c.criteria.hideEmptyFolders = true;
    c.listed = {"./", "./Photo above.JPG", "./Gone/", "./Gone/Old shot.png"};
    cases.push_back(c);
  }
  {
    FilterCase c{"AtLeastASizeKeepsTheBound", {}, {"--min-size", "100K"}, {}};
    c.criteria.useMinSize = true;
    c.criteria.minSize = 102400;
    c.criteria.hideEmptyFolders = true;
    c.listed = {"./", "./Photo at bound.jpg", "./Photo above.JPG", "./Album/",
                "./Album/Beach day.jpg"};
    cases.push_back(c);
  }
  {
    FilterCase c{"AtMostASizeKeepsTheBound", {}, {"--min-size", "102399", "--max-size", "100KiB"}, {}};
    c.criteria.useMinSize = true;
    c.criteria.minSize = 102399;
    c.criteria.useMaxSize = true;
    c.criteria.maxSize = 102400;
    c.criteria.hideEmptyFolders = true;
    c.listed = {"./", "./Photo at bound.jpg", "./Photo below.jpg"};
    cases.push_back(c);
  }
  {
    // Deleted-only alone keeps deleted folders (the empty recycle-bin folder too) and those that
    // lead to deleted entries.
    FilterCase c{"DeletedOnly", {}, {"--deleted-only"}, {}};
    c.criteria.deletedOnly = true;
    c.listed = {"./", "./Photo at bound.jpg", "./Photo below.jpg", "./Photo above.JPG",
                "./Report draft.doc", "./Album/", "./Album/Beach day.jpg", "./Gone/",
                "./Gone/Old shot.png", "./Deep/", "./Deep/Level a/", "./Deep/Level a/Level b/",
                "./Deep/Level a/Level b/Tiny pic.gif", "Recycle Bin/"};
    cases.push_back(c);
  }
  {
    FilterCase c{"ExistingOnlyHidesEmptyFolders", {}, {"--existing-only"}, {}};
    c.criteria.existingOnly = true;
    c.criteria.hideEmptyFolders = true;
    c.listed = {"./", "./Live notes.txt", "./Album/", "./Album/Track list.txt", "./Plain/",
                "./Plain/Keep me.txt"};
    cases.push_back(c);
  }
  {
    // Folders whose names pass stay when empty folders are shown, with their ancestors.
    FilterCase c{"FolderNamesWithEmptyFoldersShown", {}, {"--name", "level", "--show-empty-folders"}, {}};
    c.criteria.masks = {"level"};
    c.listed = {"./", "./Deep/", "./Deep/Level a/", "./Deep/Level a/Level b/"};
    cases.push_back(c);
  }
  {
    FilterCase c{"DeletedJpgsOver100KbOf2024", {},
                 {"--deleted-only", "--name", "*.jpg", "--min-size", "100K", "--modified-from",
                  "2024-01-01", "--modified-to", "2024-12-31"}, {}};
    c.criteria.deletedOnly = true;
    c.criteria.masks = {"*.jpg"};
    c.criteria.useMinSize = true;
    c.criteria.minSize = 102400;
    c.criteria.modified = {true, year2024From, year2024To};
    c.criteria.hideEmptyFolders = true;
    c.listed = {"./", "./Photo at bound.jpg", "./Album/", "./Album/Beach day.jpg"};
    cases.push_back(c);
  }
  return cases;
}

}  // namespace bravik::test
