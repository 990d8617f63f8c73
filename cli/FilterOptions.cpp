/*
 * Turns the shared filter options into a FileFilter. addFilterOptions binds each option to a
 * FilterArgs field. filterFromArgs, run after parsing, reads dates and sizes into one
 * FilterCriteria and stops at the first text it cannot read. Dates become FILETIME counts of
 * 100-nanosecond ticks since 1601, through a day count on a calendar whose years start in March.
 */
#include "cli/FilterOptions.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cstdio>

namespace bravik::cli {

namespace {

// Days from 1601-01-01 to the given civil date (proleptic Gregorian).
std::int64_t daysSince1601(std::int64_t year, unsigned month, unsigned day) {
  // Counting from March puts the leap day at the end of a year, so January and February are
  // counted in the previous year.
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // Checked for 1601-01-01: year 1600, era 4, yearOfEra 0, dayOfYear 306, dayOfEra 306. So
  // sinceUnixEpoch is 584388 + 306 - 719468 = -134774, and the result is 0.
  const std::int64_t sinceUnixEpoch = era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
  constexpr std::int64_t kUnixEpochSince1601 = 134774;
  return sinceUnixEpoch + kUnixEpochSince1601;
}

// Applies the Gregorian leap rule: 1900-02-29 fails, 2000-02-29 passes. month must be 1 to 12 for
// the table index, which parseFilterTime checks before calling.
bool daysInMonthHold(int year, int month, int day) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  return day >= 1 && day <= last;
}

bool readTime(const std::string& text, const char* option, bool endOfDay, FilterTimeRange& range,
              bool lower, std::string& error) {
  // An empty text means the option was not given, so nothing is set; readSize treats it the same
  // way.
  if (text.empty()) return true;
  std::uint64_t time = 0;
  if (!parseFilterTime(text, endOfDay, time)) {
    error = std::string(option) + ": " + text + " is no date (YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS)";
    return false;
  }
  // The first bound set for a range opens it from 0 to UINT64_MAX, so giving only --modified-from
  // leaves no upper limit.
  if (!range.use) range = {true, 0, UINT64_MAX};
  (lower ? range.from : range.to) = time;
  return true;
}

bool readSize(const std::string& text, const char* option, bool& use, std::uint64_t& size,
              std::string& error) {
  if (text.empty()) return true;
  if (!parseFilterSize(text, size)) {
    error = std::string(option) + ": " + text + " is no size (bytes, or a number with K, M or G)";
    return false;
  }
  use = true;
  return true;
}

}  // namespace

bool parseFilterTime(const std::string& text, bool endOfDay, std::uint64_t& filetime) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
  // The date-only form is taken only when %n shows the whole text was consumed; a longer text such
  // as "2024-03-05T10:00:00" falls to the date-and-time form. %2d also accepts one digit, so
  // "2024-3-5" passes.
  const bool dateOnly =
      std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &used) == 3 &&
      static_cast<std::size_t>(used) == text.size();
  if (!dateOnly) {
    used = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute,
                    &second, &used) != 6)
      return false;
    const std::string rest = text.substr(static_cast<std::size_t>(used));
    // After the seconds, only nothing or a single "Z" may follow, and both give the same value.
    if (!rest.empty() && rest != "Z") return false;
    if (hour > 23 || minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0) return false;
  }
  if (year < 1601 || month < 1 || month > 12 || !daysInMonthHold(year, month, day)) return false;
  const auto days = static_cast<std::uint64_t>(
      daysSince1601(year, static_cast<unsigned>(month), static_cast<unsigned>(day)));
  constexpr std::uint64_t kSecond = 10000000;
  // With kSecond ticks per second, 10:00:05 adds 36005 * 10000000 ticks to the start of the day.
  filetime = days * kFileTimeDay +
             static_cast<std::uint64_t>(hour * 3600 + minute * 60 + second) * kSecond;
  // A date alone used as an upper bound moves to the day's last tick; a full time is kept exact.
  if (dateOnly && endOfDay) filetime += kFileTimeDay - 1;
  return true;
}

bool parseFilterSize(const std::string& text, std::uint64_t& bytes) {
  std::size_t at = 0;
  std::uint64_t value = 0;
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
    // Stops before value * 10 + 9 could exceed UINT64_MAX, so a digit string too long for 64 bits
    // is refused.
    if (value > (UINT64_MAX - 9) / 10) return false;
    value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
  }
  if (at == 0) return false;
  std::string unit = text.substr(at);
  for (char& c : unit) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int shift = 0;
  if (unit.empty() || unit == "B") {
    shift = 0;
  } else {
    const char prefix = unit[0];
    const std::string tail = unit.substr(1);
    // The upper-cased unit is K, M or G, alone or followed by B or IB. So "10k" gives 10 << 10 =
    // 10240, while "1.5M" or "10T" is refused.
    if (!(tail.empty() || tail == "B" || tail == "IB")) return false;
    if (prefix == 'K') shift = 10;
    else if (prefix == 'M') shift = 20;
    else if (prefix == 'G') shift = 30;
    else return false;
  }
  // Refuses values whose shift would lose set bits, such as anything above 2^34 - 1 with G.
  if (shift > 0 && value > (UINT64_MAX >> shift)) return false;
  bytes = value << shift;
  return true;
}

void addFilterOptions(CLI::App& command, FilterArgs& args) {
  CLI::Option* deleted =
      command.add_flag("--deleted-only", args.deletedOnly, "Deleted files and folders only");
  // excludes makes the parser reject --existing-only together with --deleted-only.
  command.add_flag("--existing-only", args.existingOnly, "Existing files and folders only")
      ->excludes(deleted);
  command
      .add_option("--name", args.names,
                  "Names that match MASK: with * and ? the whole name, else a part of it; case "
                  "is ignored (repeatable: any of them)")
      ->type_name("MASK");
  command.add_option("--modified-from", args.modifiedFrom, "Modified at or after DATE (UTC)")
      ->type_name("DATE");
  command.add_option("--modified-to", args.modifiedTo,
                     "Modified at or before DATE (UTC; a date alone: up to its end)")
      ->type_name("DATE");
  command.add_option("--created-from", args.createdFrom, "Created at or after DATE (UTC)")
      ->type_name("DATE");
  command.add_option("--created-to", args.createdTo,
                     "Created at or before DATE (UTC; a date alone: up to its end)")
      ->type_name("DATE");
  command.add_option("--min-size", args.minSize, "Files of at least SIZE (bytes; K, M, G)")
      ->type_name("SIZE");
  command.add_option("--max-size", args.maxSize, "Files of at most SIZE (bytes; K, M, G)")
      ->type_name("SIZE");
  command.add_flag("--show-empty-folders", args.showEmptyFolders,
                   "With a criterion other than --deleted-only, also list folders that hold no "
                   "file that passes when their own state and name pass");
}

bool filterFromArgs(const FilterArgs& args, FileFilter& filter, std::string& error) {
  FilterCriteria criteria;
  criteria.deletedOnly = args.deletedOnly;
  criteria.existingOnly = args.existingOnly;
  criteria.masks = args.names;
  // The reads run in this order and stop at the first failure, so error names only that option.
  if (!readTime(args.modifiedFrom, "--modified-from", false, criteria.modified, true, error) ||
      !readTime(args.modifiedTo, "--modified-to", true, criteria.modified, false, error) ||
      !readTime(args.createdFrom, "--created-from", false, criteria.created, true, error) ||
      !readTime(args.createdTo, "--created-to", true, criteria.created, false, error) ||
      !readSize(args.minSize, "--min-size", criteria.useMinSize, criteria.minSize, error) ||
      !readSize(args.maxSize, "--max-size", criteria.useMaxSize, criteria.maxSize, error))
    return false;
  filter.setCriteria(criteria);
  // Empty folders are hidden as the filter dialog hides them by default, except with
  // deleted-only alone, which keeps the deleted folders and those that lead to deleted entries.
  if (!filter.simpleMode() && !args.showEmptyFolders) {
    criteria.hideEmptyFolders = true;
    // The criteria are set a second time with hideEmptyFolders on, because simpleMode is asked of
    // the filter holding the first set.
    filter.setCriteria(std::move(criteria));
  }
  filter.setActive(filter.hasCriteria());
  return true;
}

}  // namespace bravik::cli
