// Access and Money databases: the same paged file with two header texts. The file runs to the
// last typed page before a long run of pages that are not; the program's name in the pages'
// text keeps one program's files out of the other's type.
#include <algorithm>
#include <cstring>

#include "sigprobe/FileWalk.h"
#include "sigprobe/Formats.h"

namespace sigprobe {

namespace {

constexpr std::uint32_t kHeaderSize = 21;
constexpr std::uint32_t kMagic = 0x100;
constexpr char kJetText[16] = "Standard Jet DB";
constexpr char kIsamText[16] = "MSISAM Database";
constexpr std::uint32_t kSmallPage = 2048;
constexpr std::uint32_t kLargePage = 4096;
// The first words of data, table, index and usage-map pages.
constexpr std::uint16_t kFirstPageKind = 0x101;
constexpr std::uint16_t kLastPageKind = 0x105;
constexpr std::uint32_t kMaxInvalidRun = 100;
constexpr std::uint32_t kMinValidPages = 9;

// Which program's name the pages' text holds.
struct NamesFound {
  bool access = false;
  bool money = false;
};

bool isDatabaseHeader(const std::uint8_t* bytes) {
  return le32(bytes) == kMagic && (std::memcmp(bytes + 4, kJetText, sizeof kJetText) == 0 ||
                                   std::memcmp(bytes + 4, kIsamText, sizeof kIsamText) == 0);
}

// `text` in `page`, as 8-bit or 16-bit characters.
template <std::size_t N>
bool pageHasText(const std::uint8_t* page, std::uint32_t size, const char (&text)[N]) {
  constexpr std::size_t length = N - 1;
  std::uint8_t wide[2 * length];
  for (std::size_t i = 0; i < length; ++i) {
    wide[2 * i] = static_cast<std::uint8_t>(text[i]);
    wide[2 * i + 1] = 0;
  }
  const std::uint8_t* end = page + size;
  return std::search(page, end, text, text + length) != end ||
         std::search(page, end, wide, wide + sizeof wide) != end;
}

// Walks the pages after the header: the size of the database (0 when it has too few typed
// pages), and in `names` the names its pages hold, searched until the wanted one (Access's when
// `wantAccess`, else Money's) turns up.
std::uint64_t walkPages(FileWalk& walk, std::uint32_t pageSize, bool wantAccess,
                        NamesFound& names) {
  std::uint8_t page[kLargePage];
  std::uint64_t end = 0;
  std::uint32_t validPages = 0;
  std::uint32_t invalidRun = 0;
  for (std::uint64_t k = 1; invalidRun <= kMaxInvalidRun; ++k) {
    // A page cut by the end of the searched area cannot be read whole: the walk ends there.
    const std::uint64_t offset = k * pageSize;
    if (offset > walk.available() || walk.available() - offset < pageSize) break;
    if (!walk.seek(offset) || !walk.read(page, 2)) break;
    const std::uint16_t kind = le16(page);
    if (kind < kFirstPageKind || kind > kLastPageKind) {
      ++invalidRun;
      continue;
    }
    invalidRun = 0;
    ++validPages;
    end = (k + 1) * pageSize;
    if (wantAccess ? names.access : names.money) continue;
    if (!walk.read(page + 2, pageSize - 2)) break;
    names.access = names.access || pageHasText(page, pageSize, "Access");
    names.money = names.money || pageHasText(page, pageSize, "Money");
  }
  return validPages >= kMinValidPages ? end : 0;
}

bool processDatabase(ScanReader* reader, ScanResult* result, bool access) {
  FileWalk walk(reader);
  std::uint8_t header[kHeaderSize];
  if (!walk.read(header, kHeaderSize) || !isDatabaseHeader(header)) return false;
  const std::uint32_t pageSize = header[20] == 0 ? kSmallPage : kLargePage;
  NamesFound names;
  const std::uint64_t size = walkPages(walk, pageSize, access, names);
  // A file that names only the other program is that program's.
  if (access ? names.money && !names.access : names.access && !names.money) return false;
  return walk.finish(result, size);
}

}  // namespace

SIGPROBE_CHECK(checkJetDatabase) {
  *startOffset = 0;
  return length >= kHeaderSize && isDatabaseHeader(bytes);
}

SIGPROBE_PROCESSOR(processAccess) { return processDatabase(reader, result, true); }
SIGPROBE_PROCESSOR(processMoney) { return processDatabase(reader, result, false); }

}  // namespace sigprobe
