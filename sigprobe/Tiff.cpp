// TIFF and the camera raws built on it: DNG, NEF, CR2, DCR, PEF, SRF and ORF. One walker follows
// the image file directories (IFDs) of all of them; the subtype, which is the type id, decides
// which header, maker text and tags a file must show. The size is the end of the furthest value
// or image data that a directory points at.
#include <algorithm>

#include "sigprobe/FileWalk.h"
#include "sigprobe/Formats.h"

namespace sigprobe {

namespace {

enum class Subtype { Tiff = 0x04, Dng = 0x07, Nef = 0x08, Cr2 = 0x09, Dcr = 0x0B, Pef = 0x0C,
                     Srf = 0x0D, Orf = 0x0E };

constexpr std::uint32_t kEntrySize = 12;
constexpr int kMaxDepth = 20;
// Directory, array and maker bytes a walk may read: far above any real file, it stops
// directories that point back at each other from multiplying the work.
constexpr std::uint64_t kReadBudget = 16u << 20;
// Array elements read at once.
constexpr std::uint32_t kArrayPiece = 256;
// A directory lies past the 8-byte header: a chain starts at an offset above its last byte.
constexpr std::uint64_t kHeaderLastByte = 7;
// "CR" at offset 8 marks a CR2 when the first directory leaves room for it.
constexpr std::uint64_t kCr2Mark = 8;
constexpr std::uint32_t kCr2MarkRoom = 11;
// A Kodak raw's own directory right after a CR2-sized header, present when the first directory
// lies beyond the space it needs.
constexpr std::uint64_t kKodakDirectory = 12;
constexpr std::uint32_t kKodakDirectoryRoom = 29;
// A file smaller than this holds no image.
constexpr std::uint64_t kMinimumSize = 23;
constexpr std::uint16_t kTypeAscii = 2;
constexpr std::uint16_t kTagMake = 271;
constexpr std::uint16_t kTagSubIfds = 330;
constexpr std::uint16_t kTagExifIfd = 34665;
constexpr std::uint16_t kFirstDngTag = 50706;
constexpr std::uint16_t kLastDngTag = 50724;

// The tags of image data: offsets and the matching byte counts of strips, tiles and a JPEG.
constexpr std::uint16_t kOffsetTags[] = {273, 324, 513};
constexpr std::uint16_t kByteCountTags[] = {279, 325, 514};
constexpr int kDataKinds = 3;

// A camera maker's text at the start of the Make value, and the subtype that owns it.
struct Maker {
  Subtype subtype;
  const char* text;
  std::size_t length;
};
constexpr Maker kMakers[] = {{Subtype::Nef, "NIKON", 5},  {Subtype::Dcr, "KODAK", 5},
                             {Subtype::Pef, "PENTAX", 6}, {Subtype::Srf, "SONY", 4},
                             {Subtype::Orf, "OLYMPUS", 7}};

bool isTiffHeader(const std::uint8_t* p) {
  return (p[0] == 'I' && p[1] == 'I' && p[2] == '*' && p[3] == 0) ||
         (p[0] == 'M' && p[1] == 'M' && p[2] == 0 && p[3] == '*');
}

bool isOrfHeader(const std::uint8_t* p) { return hasText(p, "IIRO") || hasText(p, "MMOR"); }

// Bytes of one element of an entry's type; 0 for a type that is not one.
std::uint32_t elementSize(std::uint16_t type) {
  switch (type) {
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: return 8;
    default: return type >= 1 && type <= 13 ? 1 : 0;
  }
}

// An array of 16- or 32-bit numbers that an entry holds: where it lies in the file (inside the
// entry when it fits in 4 bytes) and how many elements it has.
struct Array {
  bool present = false;
  std::uint64_t at = 0;
  std::uint32_t count = 0;
  std::uint32_t elementSize = 0;
};

class DirectoryWalk {
 public:
  DirectoryWalk(ScanReader* reader, Subtype subtype) : walk_(reader), subtype_(subtype) {}
  bool run(ScanResult* result);

 private:
  bool walkChain(std::uint64_t first, std::uint64_t previous, bool mainChain, int depth);
  bool walkDirectory(std::uint64_t at, bool mainChain, int depth, std::uint64_t* next);
  bool checkMaker(std::uint64_t at);
  bool addImageData(const Array& offsets, const Array& counts, std::uint64_t directory,
                    bool mainChain, bool* image);
  bool readAt(std::uint64_t at, void* buffer, std::uint32_t count);
  bool element(const Array& array, std::uint32_t index, std::uint32_t* value);
  template <typename Visit>
  bool forEachElement(const Array& array, Visit visit);

  FileWalk walk_;
  Subtype subtype_;
  bool bigEndian_ = false;
  std::uint64_t fileEnd_ = 0;
  std::uint32_t imageDirectories_ = 0;
  std::uint64_t budget_ = kReadBudget;
  bool makerMatched_ = false;  // a Make value showed the maker of a maker's subtype
};

bool DirectoryWalk::readAt(std::uint64_t at, void* buffer, std::uint32_t count) {
  if (count > budget_) return false;
  budget_ -= count;
  return walk_.seek(at) && walk_.read(buffer, count);
}

bool DirectoryWalk::element(const Array& array, std::uint32_t index, std::uint32_t* value) {
  std::uint8_t field[4];
  if (!readAt(array.at + std::uint64_t{index} * array.elementSize, field, array.elementSize))
    return false;
  *value = array.elementSize == 2 ? get16(field, bigEndian_) : get32(field, bigEndian_);
  return true;
}

// Calls visit(index, value) for each element in turn, reading the array in pieces; false when
// a piece cannot be read or visit answers false.
template <typename Visit>
bool DirectoryWalk::forEachElement(const Array& array, Visit visit) {
  std::uint8_t piece[kArrayPiece * 4];
  for (std::uint32_t first = 0; first < array.count; first += kArrayPiece) {
    const std::uint32_t n = std::min(kArrayPiece, array.count - first);
    if (!readAt(array.at + std::uint64_t{first} * array.elementSize, piece, n * array.elementSize))
      return false;
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint8_t* p = piece + i * array.elementSize;
      if (!visit(first + i, array.elementSize == 2 ? get16(p, bigEndian_) : get32(p, bigEndian_)))
        return false;
    }
  }
  return true;
}

// The Make value at `at`: a maker's subtype needs its own maker's text; every other subtype is
// refused when the text is one of those makers'.
bool DirectoryWalk::checkMaker(std::uint64_t at) {
  std::uint8_t text[16];
  if (!readAt(at, text, sizeof text)) return false;
  const Maker* writer = nullptr;
  bool makerSubtype = false;
  for (const Maker& maker : kMakers) {
    if (hasTextNoCase(text, maker.text, maker.length)) writer = &maker;
    if (maker.subtype == subtype_) makerSubtype = true;
  }
  if (!makerSubtype) return !writer;
  makerMatched_ = makerMatched_ || (writer && writer->subtype == subtype_);
  return writer && writer->subtype == subtype_;
}

// A camera's own raw format is only what that camera's maker wrote: a file that never names the
// maker is left to the plain TIFF type rather than found once more under every maker's type.
// (An Olympus raw shows its own header instead.)
bool needsMakerText(Subtype subtype) {
  return subtype == Subtype::Nef || subtype == Subtype::Dcr || subtype == Subtype::Pef ||
         subtype == Subtype::Srf;
}

// Raises the file end to the end of the image data that a pair of offsets and byte counts
// describes; `*image` tells whether the directory supplied image data.
bool DirectoryWalk::addImageData(const Array& offsets, const Array& counts,
                                 std::uint64_t directory, bool mainChain, bool* image) {
  if (offsets.present && counts.present) {
    if (offsets.count != counts.count || offsets.at < directory || counts.at < directory)
      return true;
    *image = true;
    if (offsets.count == 0) return true;
    std::uint32_t largest = 0;
    std::uint32_t largestIndex = 0;
    const bool read = forEachElement(offsets, [&](std::uint32_t index, std::uint32_t offset) {
      if (index == 0 || offset > largest) {
        largest = offset;
        largestIndex = index;
      }
      return true;
    });
    std::uint32_t length = 0;
    if (!read || !element(counts, largestIndex, &length)) return false;
    fileEnd_ = std::max<std::uint64_t>(fileEnd_, std::uint64_t{largest} + length);
  } else if (counts.present && mainChain) {
    const bool read = forEachElement(counts, [this](std::uint32_t, std::uint32_t length) {
      fileEnd_ += length;
      return true;
    });
    if (!read) return false;
    *image = true;
  }
  return true;
}

bool DirectoryWalk::walkDirectory(std::uint64_t at, bool mainChain, int depth,
                                  std::uint64_t* next) {
  std::uint8_t field[kEntrySize];
  if (!readAt(at, field, 2)) return false;
  const std::uint16_t entries = get16(field, bigEndian_);
  Array offsets[kDataKinds];
  Array counts[kDataKinds];
  bool dngMark = false;
  bool hasMake = false;
  std::uint16_t previousTag = 0;
  for (std::uint32_t e = 0; e < entries; ++e) {
    const std::uint64_t entryAt = at + 2 + std::uint64_t{e} * kEntrySize;
    if (!readAt(entryAt, field, kEntrySize)) return false;
    const std::uint16_t tag = get16(field, bigEndian_);
    const std::uint16_t type = get16(field + 2, bigEndian_);
    const std::uint32_t count = get32(field + 4, bigEndian_);
    const std::uint32_t valueOffset = get32(field + 8, bigEndian_);
    if (tag < previousTag) continue;
    previousTag = tag;
    const std::uint32_t size = elementSize(type);
    if (size == 0) continue;
    const std::uint64_t elements = type == kTypeAscii ? count + (count & 1u) : count;
    const std::uint64_t bytes = elements * size;
    const bool outOfLine = bytes > 4;
    if (outOfLine) fileEnd_ = std::max(fileEnd_, valueOffset + bytes);
    const Array array{true, outOfLine ? valueOffset : entryAt + 8, count, size};

    if (tag >= kFirstDngTag && tag <= kLastDngTag) {
      if (subtype_ != Subtype::Dng) return false;
      dngMark = true;
    }
    if (tag == kTagMake) {
      hasMake = true;
      if (mainChain && outOfLine && subtype_ != Subtype::Dng && !checkMaker(valueOffset))
        return false;
    }
    // Each element of a SubIFDs or Exif entry starts a chain of directories of its own.
    if ((tag == kTagSubIfds || tag == kTagExifIfd) && size == 4) {
      const bool walked = forEachElement(array, [&](std::uint32_t, std::uint32_t offset) {
        return walkChain(offset, kHeaderLastByte, false, depth + 1);
      });
      if (!walked) return false;
    }
    if (size == 2 || size == 4) {
      for (int k = 0; k < kDataKinds; ++k) {
        if (tag == kOffsetTags[k]) offsets[k] = array;
        if (tag == kByteCountTags[k]) counts[k] = array;
      }
    }
  }
  if (!readAt(at + 2 + std::uint64_t{entries} * kEntrySize, field, 4)) return false;
  *next = get32(field, bigEndian_);

  bool image = false;
  for (int k = 0; k < kDataKinds; ++k)
    if (!addImageData(offsets[k], counts[k], at, mainChain, &image)) return false;
  if (image) ++imageDirectories_;
  if (mainChain) {
    if (subtype_ == Subtype::Dng && !dngMark) return false;
    if (subtype_ == Subtype::Nef && !hasMake) return false;
  }
  return true;
}

// Directories from `first` on, each next one further into the file than the one before; the
// chain ends at the first that is not. Directories nested deeper than kMaxDepth are not walked.
bool DirectoryWalk::walkChain(std::uint64_t first, std::uint64_t previous, bool mainChain,
                              int depth) {
  if (depth > kMaxDepth) return true;
  std::uint64_t at = first;
  while (at > previous) {
    std::uint64_t next = 0;
    if (!walkDirectory(at, mainChain, depth, &next)) return false;
    previous = at;
    at = next;
  }
  return true;
}

bool DirectoryWalk::run(ScanResult* result) {
  std::uint8_t header[8];
  if (!readAt(0, header, sizeof header)) return false;
  if (subtype_ == Subtype::Orf ? !isOrfHeader(header) : !isTiffHeader(header)) return false;
  bigEndian_ = header[0] == 'M';
  const std::uint32_t firstDirectory = get32(header + 4, bigEndian_);

  // A CR2 marks itself after the header; nothing else may.
  if (firstDirectory > kCr2MarkRoom) {
    std::uint8_t mark[4];
    if (!readAt(kCr2Mark, mark, sizeof mark)) return false;
    if (hasText(mark, "CR") != (subtype_ == Subtype::Cr2)) return false;
  }
  std::uint64_t previous = kHeaderLastByte;
  if (subtype_ == Subtype::Dcr && firstDirectory > kKodakDirectoryRoom) {
    if (!walkChain(kKodakDirectory, previous, true, 1)) return false;
    previous = kKodakDirectory;
  }
  if (!walkChain(firstDirectory, previous, true, 1)) return false;
  if (imageDirectories_ == 0 || fileEnd_ < kMinimumSize) return false;
  if (needsMakerText(subtype_) && !makerMatched_) return false;
  return walk_.finish(result, fileEnd_);
}

bool processTiffFamily(ScanReader* reader, ScanResult* result, Subtype subtype) {
  DirectoryWalk walk(reader, subtype);
  return walk.run(result);
}

}  // namespace

SIGPROBE_CHECK(checkTiff) {
  *startOffset = 0;
  return length >= 8 && isTiffHeader(bytes);
}

// An Olympus raw may carry its own header, so only the byte order is asked for.
SIGPROBE_CHECK(checkOrf) {
  *startOffset = 0;
  return length >= 8 && ((bytes[0] == 'I' && bytes[1] == 'I') ||
                         (bytes[0] == 'M' && bytes[1] == 'M'));
}

SIGPROBE_PROCESSOR(processTiff) { return processTiffFamily(reader, result, Subtype::Tiff); }
SIGPROBE_PROCESSOR(processDng) { return processTiffFamily(reader, result, Subtype::Dng); }
SIGPROBE_PROCESSOR(processNef) { return processTiffFamily(reader, result, Subtype::Nef); }
SIGPROBE_PROCESSOR(processCr2) { return processTiffFamily(reader, result, Subtype::Cr2); }
SIGPROBE_PROCESSOR(processDcr) { return processTiffFamily(reader, result, Subtype::Dcr); }
SIGPROBE_PROCESSOR(processPef) { return processTiffFamily(reader, result, Subtype::Pef); }
SIGPROBE_PROCESSOR(processSrf) { return processTiffFamily(reader, result, Subtype::Srf); }
SIGPROBE_PROCESSOR(processOrf) { return processTiffFamily(reader, result, Subtype::Orf); }

}  // namespace sigprobe
