/*
 * Turns a directory buffer into FatEntryInfo records. Long-name entries collect in the caller's
 * LongNameState. The next short entry takes the assembled name when the checksums agree, and its
 * name, times, size and first cluster come from its own fields. The state outlives one call, so a
 * long name whose parts end one cluster still joins the short entry at the start of the next.
 */
#include "fs/fat/FatDirectoryParser.h"

#include "fs/fat/DosTime.h"
#include "fs/fat/FatDirEntry.h"
#include "fs/fat/FatNames.h"
#include "base/Endian.h"

namespace bravik {

namespace {

bool hasFFFF(const std::uint8_t* e) {
  // These 13 offsets are the character slots of a long-name entry (1 to 9, 14 to 24, 28 to 30);
  // the test is true when any slot holds 0xFFFF.
  static constexpr int offsets[] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
  for (int at : offsets)
    if (le16(e + at) == 0xFFFF) return true;
  return false;
}

// Length of `bytes` without trailing characters below "!".
std::size_t trimmed(const std::uint8_t* bytes, std::size_t n) {
  while (n > 0 && bytes[n - 1] < '!') --n;
  // For example, "PIC     " gives 3; an all-blank field gives 0.
  return n;
}

// Case flags of byte 12: systems that write short names for lower-case 8.3 names (instead of
// long-name entries) mark the parts to be shown in lower case.
constexpr std::uint8_t kLowerBase = 0x08;
constexpr std::uint8_t kLowerExtension = 0x10;

std::uint8_t lowerIf(std::uint8_t c, bool lower) {
  // Only ASCII A to Z are lowered; OEM bytes above 0x7F pass unchanged.
  return lower && c >= 'A' && c <= 'Z' ? static_cast<std::uint8_t>(c + 32) : c;
}

// Only ASCII letters are raised; this case mapping is used for the character that replaces a
// deleted entry's first byte.
char16_t upper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

// Takes one long-name entry into the state, or passes over it.
void takeLongName(const std::uint8_t* e, LongNameState& names) {
  // A deleted part's first byte is 0xE5, so its 0x40 last-part bit can't be seen. For deleted
  // parts, only a checksum change, or a padded part arriving after others, starts the name over.
  // For live parts, a checksum change or a last part starts it over.
  const bool deleted = fatentry::isDeleted(e);
  const int checksum = e[13];
  const bool lastPart = !deleted && (e[0] & 0x40) != 0;
  if (deleted) {
    if (checksum != names.checksum())
      names.clear();
    else if (!names.empty() && hasFFFF(e))
      names.clear();  // padding: the last part of another name with the same checksum
  } else if (checksum != names.checksum() || lastPart) {
    names.clear();
  }
  // After the resets above, a live part that is not a last part and whose checksum still differs
  // from the state's is dropped.
  if (checksum != names.checksum() && !deleted && !lastPart) return;  // a part without its start
  names.prepend(e);
}

}  // namespace

std::string fatShortName(const std::uint8_t* e, char16_t deletedFirst) {
  std::uint8_t base[8], extension[3];
  for (int i = 0; i < 8; ++i) base[i] = lowerIf(e[i], e[12] & kLowerBase);
  for (int i = 0; i < 3; ++i) extension[i] = lowerIf(e[8 + i], e[12] & kLowerExtension);
  // The 0x05 escape becomes 0xE5 again before the name is converted.
  if (base[0] == 0x05) base[0] = fatentry::kDeleted;
  const std::size_t baseLength = trimmed(base, 8);
  std::string name;
  // A deleted entry's first byte is replaced by deletedFirst, which is the long name's first
  // character in upper case, or '?'.
  if (fatentry::isDeleted(e) && baseLength > 0) {
    appendUtf8(name, deletedFirst);
    name += oemToUtf8(base + 1, baseLength - 1);
  } else {
    name = oemToUtf8(base, baseLength);
  }
  // The dot and extension appear only when the first extension byte is printable, so "README     "
  // gives "README" with no dot.
  if (e[8] >= '!') {
    name += '.';
    name += oemToUtf8(extension, trimmed(extension, 3));
  }
  return name;
}

// Example: long "report.ht" and short "REPORT.HTM". ".ht" has 3 characters, fewer than ".HTM" with
// 4, so the result is "report.HTM". A name lacking a dot on either side comes back unchanged.
std::string repairExtension(const std::string& longName, const std::string& shortName) {
  const std::size_t longDot = longName.rfind('.');
  const std::size_t shortDot = shortName.rfind('.');
  if (longDot == std::string::npos || shortDot == std::string::npos) return longName;
  const std::string shortExtension = shortName.substr(shortDot, 4);
  if (longName.size() - longDot >= shortExtension.size()) return longName;
  return longName.substr(0, longDot) + shortExtension;
}

FatParseEnd parseDirectoryEntries(const std::uint8_t* data, std::size_t size, LongNameState& names,
                                  std::uint32_t highestCluster, std::uint32_t mask,
                                  const std::function<bool(const FatEntryInfo&)>& onEntry) {
  for (std::size_t at = 0; at + fatentry::kSize <= size; at += fatentry::kSize) {
    const std::uint8_t* e = data + at;
    // A zero first byte gives ClusterDone, not DirectoryEnded, so the caller still follows the
    // chain.
    if (e[0] == 0) return FatParseEnd::ClusterDone;
    // An unusable entry ends the directory and drops any half-built long name.
    if (!fatentry::isUsable(e, highestCluster, mask)) {
      names.clear();
      return FatParseEnd::DirectoryEnded;
    }
    if (fatentry::isLongName(e)) {
      takeLongName(e, names);
      continue;
    }
    // A volume label entry discards the long name collected before it.
    if (e[11] & fatentry::kAttrVolumeLabel) {
      names.clear();
      continue;
    }
    FatEntryInfo info;
    info.deleted = fatentry::isDeleted(e);
    // Deletion overwrites the first name byte that the checksum covers, so only live entries
    // reject a long name whose checksum doesn't match.
    if (!names.empty() && !info.deleted && shortNameChecksum(e) != names.checksum()) names.clear();
    const std::string shortName = fatShortName(e, names.empty() ? u'?' : upper(names.first()));
    info.directory = (e[11] & fatentry::kAttrDirectory) != 0;
    info.firstCluster = fatentry::firstCluster(e, mask);
    info.size = le32(e + 28);
    // Creation time includes the hundredths byte at 13; modification time has none.
    info.creation = dosTimeToFileTime(le16(e + 16), le16(e + 14), e[13]);
    info.modification = dosTimeToFileTime(le16(e + 24), le16(e + 22), 0);
    // Directories take the long name as it is; only files get the extension repair against the
    // short name.
    if (names.empty())
      info.name = shortName;
    else if (info.directory)
      info.name = names.toUtf8();
    else
      info.name = repairExtension(names.toUtf8(), shortName);
    names.clear();
    if (!onEntry(info)) return FatParseEnd::DirectoryEnded;
  }
  return FatParseEnd::ClusterDone;
}

}  // namespace bravik
