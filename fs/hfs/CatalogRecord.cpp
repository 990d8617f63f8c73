/*
 * Decodes HFS+ and classic HFS catalog leaf records into CatalogRecord, and checks that each key
 * and body fits inside the record's length before reading it. parseCatalogRecord clears the
 * output, picks the HFS+ or the classic parser, and repairs the name only when parsing succeeds.
 * Records that are neither folders nor files come back with only their key and type filled.
 * indirectNodeNumber is a separate helper that the catalog walk uses to recognise indirect node
 * files by name.
 */
#include "fs/hfs/CatalogRecord.h"

#include <string_view>

#include "base/Endian.h"
#include "base/Utf16Text.h"
#include "fs/hfs/MacRoman.h"

namespace bravik::hfs {

namespace {

// The HFS+ limit counts UTF-16 units and the classic limit counts bytes.
constexpr std::size_t kPlusMaxName = 255;
constexpr std::size_t kClassicMaxName = 31;
// Bytes of a record body the listing reads.
constexpr std::size_t kPlusFolderBytes = 20;
constexpr std::size_t kPlusFileBytes = 168;
constexpr std::size_t kClassicFolderBytes = 18;
constexpr std::size_t kClassicFileBytes = 86;
constexpr std::uint32_t kHardLinkType = 0x686C6E6B;     // "hlnk"
constexpr std::uint32_t kHardLinkCreator = 0x6866732B;  // "hfs+"

// Only bytes below 0x20 and '/' change, so this is safe on UTF-8: every byte of a multibyte
// sequence is 0x80 or above and is never touched.
void repairName(std::string& name) {
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20)
      c = '?';
    else if (c == '/')
      c = ':';
  }
}

// HFS+ key layout: a 16-bit key length that does not count itself, the parent id at 2, the unit
// count at 6, and the units from 8. For a two-unit name the key needs 8 + 4 = 12 bytes, so the key
// length must be at least 10.
bool parsePlus(const std::uint8_t* p, std::size_t length, CatalogRecord& out) {
  if (length < 8) return false;
  const std::size_t keyLength = be16(p);
  if (keyLength < 6 || keyLength + 2 > length) return false;
  const std::size_t units = be16(p + 6);
  if (units > kPlusMaxName || 8 + 2 * units > keyLength + 2) return false;
  out.parentId = be32(p + 2);
  std::u16string name(units, u' ');
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t unit = be16(p + 8 + 2 * i);
    name[i] = unit == 0 ? u' ' : unit;
  }
  out.name = utf16ToUtf8(name);
  const std::uint8_t* body = p + keyLength + 2;
  const std::size_t bodyLength = length - keyLength - 2;
  // The body needs at least its 16-bit type before anything else is read.
  if (bodyLength < 2) return false;
  out.type = be16(body);
  if (out.type == FolderRecord) {
    if (bodyLength < kPlusFolderBytes) return false;
    out.id = be32(body + 8);
  } else if (out.type == FileRecord) {
    if (bodyLength < kPlusFileBytes) return false;
    out.id = be32(body + 8);
    // The 64-bit logical size is built from two big-endian halves, at 88 and 92.
    out.dataSize = (static_cast<std::uint64_t>(be32(body + 88)) << 32) | be32(body + 92);
    out.dataExtents = readExtentRecord(body + 104, true);
    // Finder info at 64: file type and creator; the BSD info's special word at 44.
    if (be32(body + 64) == kHardLinkType && be32(body + 68) == kHardLinkCreator)
      out.linkNode = be32(body + 44);
  } else {
    // Thread and unknown records succeed here with no id, times or extents.
    return true;
  }
  out.creation = hfsDateToFileTime(be32(body + 12));
  out.modification = hfsDateToFileTime(be32(body + 16));
  return true;
}

// Classic key layout: an 8-bit key length, the parent id at 2, the name length at 6, and the name
// bytes from 7. The body starts at the next even offset: a key length byte of 9 gives (9 + 2) & ~1
// = 10.
bool parseClassic(const std::uint8_t* p, std::size_t length, CatalogRecord& out) {
  if (length < 7) return false;
  const std::size_t keyLength = p[0];
  if (keyLength < 6 || keyLength > 38 || keyLength + 1 > length) return false;
  const std::size_t nameLength = p[6];
  if (nameLength > kClassicMaxName || 7 + nameLength > keyLength + 1) return false;
  out.parentId = be32(p + 2);
  out.name = macRomanToUtf8(p + 7, nameLength);
  const std::size_t bodyOffset = (keyLength + 2) & ~std::size_t{1};
  if (bodyOffset + 2 > length) return false;
  const std::uint8_t* body = p + bodyOffset;
  const std::size_t bodyLength = length - bodyOffset;
  // The classic record type is one byte, while HFS+ uses 16 bits.
  out.type = body[0];
  if (out.type == FolderRecord) {
    if (bodyLength < kClassicFolderBytes) return false;
    out.id = be32(body + 6);
    out.creation = hfsDateToFileTime(be32(body + 10));
    out.modification = hfsDateToFileTime(be32(body + 14));
  } else if (out.type == FileRecord) {
    if (bodyLength < kClassicFileBytes) return false;
    out.id = be32(body + 20);
    out.dataSize = be32(body + 26);
    out.creation = hfsDateToFileTime(be32(body + 44));
    out.modification = hfsDateToFileTime(be32(body + 48));
    out.dataExtents = readExtentRecord(body + 74, false);
  }
  return true;
}

}  // namespace

// The name must be "iNode" followed by 1 to 10 digits. Accumulating in 64 bits means ten digits
// cannot wrap before the range check, so "iNode4294967296" gives 0. Any non-digit also gives 0,
// and so does "iNode0", which cannot be told apart from "not an indirect node".
std::uint32_t indirectNodeNumber(const std::string& name) {
  constexpr std::string_view kPrefix = "iNode";
  if (name.size() <= kPrefix.size() || name.size() > kPrefix.size() + 10 ||
      name.compare(0, kPrefix.size(), kPrefix) != 0)
    return 0;
  std::uint64_t number = 0;
  for (std::size_t i = kPrefix.size(); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    number = number * 10 + static_cast<std::uint64_t>(name[i] - '0');
  }
  return number <= UINT32_MAX ? static_cast<std::uint32_t>(number) : 0;
}

bool parseCatalogRecord(const std::uint8_t* bytes, std::size_t length, bool plus,
                        CatalogRecord& out) {
  // Reset first, because callers reuse one CatalogRecord across records; this stops a short or
  // failed record from keeping fields of the one before it.
  out = CatalogRecord{};
  if (!bytes) return false;
  if (!(plus ? parsePlus(bytes, length, out) : parseClassic(bytes, length, out))) return false;
  repairName(out.name);
  return true;
}

}  // namespace bravik::hfs
