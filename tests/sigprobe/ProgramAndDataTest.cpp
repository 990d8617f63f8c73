// Windows programs and libraries, mail stores, and Access and Money databases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/sigprobe/Samples.h"

namespace sigprobe::test {
namespace {

// Each test below passes one of these ids to check or process to pick the format.
constexpr std::int32_t kExe = 0x23;
constexpr std::int32_t kDll = 0x24;
constexpr std::int32_t kPst = 0x2C;
constexpr std::int32_t kOst = 0x2D;
constexpr std::int32_t kMdb = 0x38;
constexpr std::int32_t kMny = 0x39;

// Little-endian: folds the bytes from the highest down, so 0x80, 0x00, 0x00, 0x00 gives 0x80.
std::uint32_t get32(const Bytes& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[at + i];
  return value;
}

// Stores the low `width` bytes of value, low byte first; width may be 1, 2, 4 or 8 here.
void put(Bytes& bytes, std::size_t at, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// --- Executables

struct Image {
  const char* sample;
  std::int32_t typeId;
};
constexpr Image kImages[] = {{"program.exe", kExe}, {"library.dll", kDll}};

// The 32-bit field at 60 of the MZ header holds the PE header's offset.
std::size_t peOffset(const Bytes& image) { return get32(image, 60); }

// Each sample is accepted only as its own type.
TEST(ExecutableCheck, DllFlagTellsLibraryFromProgram) {
  for (const Image& image : kImages) {
    SCOPED_TRACE(image.sample);
    const Bytes bytes = sample(image.sample);
    EXPECT_EQ(check(kExe, bytes), image.typeId == kExe);
    EXPECT_EQ(check(kDll, bytes), image.typeId == kDll);
  }
}

TEST(ExecutableCheck, PeHeaderBeyondTheGivenBytesIsTakenByBoth) {
  for (const Image& image : kImages) {
    SCOPED_TRACE(image.sample);
    const Bytes bytes = sample(image.sample);
    const auto pe = static_cast<std::uint32_t>(peOffset(bytes));
    ASSERT_GT(pe + 24, 64u);
    // With 64 bytes or up to pe + 23 the PE header's flags are out of reach, so both types accept;
    // from pe + 24 (the 4-byte signature and 20-byte file header) the check tells them apart.
    for (const std::uint32_t given : {64u, pe + 23}) {
      EXPECT_TRUE(check(kExe, bytes, given)) << given;
      EXPECT_TRUE(check(kDll, bytes, given)) << given;
    }
    EXPECT_EQ(check(kExe, bytes, pe + 24), image.typeId == kExe);
    EXPECT_EQ(check(kDll, bytes, pe + 24), image.typeId == kDll);
    EXPECT_FALSE(check(kExe, bytes, 63));
    EXPECT_FALSE(check(kDll, bytes, 63));
    // Changing the second byte of "MZ" is refused with 64 bytes given.
    Bytes notMz = bytes;
    notMz[1] = 'X';
    EXPECT_FALSE(check(kExe, notMz, 64));
    EXPECT_FALSE(check(kDll, notMz, 64));
  }
}

TEST(ExecutableProcessor, SizeIsTheEndOfTheLastSectionCappedAtTheAvailableBytes) {
  for (const Image& image : kImages) {
    SCOPED_TRACE(image.sample);
    const Bytes bytes = sample(image.sample);
    // Both types share the processor: a program found as a library is sized alike.
    for (const std::int32_t type : {kExe, kDll}) {
      EXPECT_EQ(process(type, bytes).size, bytes.size());
      EXPECT_EQ(process(type, withNoise(bytes, 5000)).size, bytes.size());
      EXPECT_EQ(process(type, truncated(bytes, bytes.size() - 1000)).size, bytes.size() - 1000);
    }
    // Cut at pe + 23 the PE header is incomplete and nothing is found.
    EXPECT_FALSE(process(image.typeId, truncated(bytes, peOffset(bytes) + 23)).found);
  }
}

TEST(ExecutableProcessor, DamagedHeadersAreRefused) {
  const Bytes original = sample("program.exe");
  const std::size_t pe = peOffset(original);
  struct Case {
    const char* what;
    std::size_t offset;
    std::uint64_t value;
    int width;
  };
  // Each case breaks one field: "NZ" for "MZ", a signature byte, a zero section count at pe + 6, a
  // zero optional header size at pe + 20, a PE offset past the data, or an optional header size
  // that puts the section table past the data.
  const Case cases[] = {{"MZ", 0, 'N' | ('Z' << 8), 2},
                        {"PE signature", pe + 2, 1, 1},
                        {"no sections", pe + 6, 0, 2},
                        {"no optional header", pe + 20, 0, 2},
                        {"PE offset past the file", 60, 0x8000, 4},
                        {"optional header past the file", pe + 20, 0xFFFF, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes = withNoise(original, 4096);
    put(bytes, c.offset, c.value, c.width);
    EXPECT_FALSE(process(kExe, bytes).found);
  }
}

// The PE header moved to `offset`, the sections' data left where it was.
Bytes withPeHeaderAt(const Bytes& image, std::size_t offset) {
  const std::size_t pe = peOffset(image);
  // The headers span the 24-byte signature and file header, the optional header whose size is at
  // pe + 20, and 40 bytes for each section counted at pe + 6.
  const std::size_t headers = 24 + (image[pe + 20] | (image[pe + 21] << 8)) +
                              40 * (image[pe + 6] | (image[pe + 7] << 8));
  Bytes bytes = image;
  // The copy at `offset` may lie past the image, so the bytes grow to hold it plus 4096 zeros; the
  // old header at pe stays in place and only the field at 60 is changed.
  bytes.resize(std::max(bytes.size(), offset + headers) + 4096, 0);
  std::copy(image.begin() + static_cast<std::ptrdiff_t>(pe),
            image.begin() + static_cast<std::ptrdiff_t>(pe + headers),
            bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  put(bytes, 60, offset, 4);
  return bytes;
}

TEST(ExecutableProcessor, PeHeaderLiesWithinTheFirst64KiB) {
  const Bytes image = sample("library.dll");
  // An offset of 0x10000 is still taken, 0x10001 is refused.
  EXPECT_EQ(process(kDll, withPeHeaderAt(image, 0x10000)).size, image.size());
  EXPECT_FALSE(process(kDll, withPeHeaderAt(image, 0x10001)).found);
}

TEST(ExecutableProcessor, SectionsEndingPast100MiBAreRefused) {
  const Bytes original = withNoise(sample("program.exe"), 4096);
  const std::size_t pe = peOffset(original);
  // The section table follows the optional header; 16 bytes into an entry is the section's raw
  // size, 20 bytes in its raw data's position.
  const std::size_t firstSection = pe + 24 + (original[pe + 20] | (original[pe + 21] << 8));
  const std::uint32_t rawSize = get32(original, firstSection + 16);
  constexpr std::uint32_t kLimit = 100u << 20;
  Bytes atLimit = original;
  // Pointer plus raw size then ends exactly at 100 MiB, which is accepted and capped at the
  // available bytes; one byte more is refused.
  put(atLimit, firstSection + 20, kLimit - rawSize, 4);
  EXPECT_EQ(process(kExe, atLimit).size, atLimit.size());
  Bytes pastLimit = original;
  put(pastLimit, firstSection + 20, kLimit - rawSize + 1, 4);
  EXPECT_FALSE(process(kExe, pastLimit).found);
}

// --- Mail stores

TEST(MailStoreCheck, ClientByteTellsPersonalFromOffline) {
  struct Case {
    const char* sample;
    std::size_t offset;
    std::uint8_t value;
    bool pst;
    bool ost;
  };
  // Byte 9 alone moves a store between the types: 'O' turns the personal sample offline, 'M' the
  // reverse; 'T' at 8, 'M' at 3 or 'X' at 9 is refused by both.
  const Case cases[] = {{"mail.pst", 0, '!', true, false},   {"offline.ost", 0, '!', false, true},
                        {"mail.pst", 9, 'O', false, true},   {"offline.ost", 9, 'M', true, false},
                        {"mail.pst", 8, 'T', false, false},  {"offline.ost", 3, 'M', false, false},
                        {"mail.pst", 9, 'X', false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sample) + " " + std::to_string(c.offset));
    Bytes bytes = sample(c.sample);
    bytes[c.offset] = c.value;
    EXPECT_EQ(check(kPst, bytes), c.pst);
    EXPECT_EQ(check(kOst, bytes), c.ost);
  }
  // The check needs 10 bytes, so the client byte at 9 is in reach.
  EXPECT_FALSE(check(kPst, sample("mail.pst"), 9));
  EXPECT_TRUE(check(kPst, sample("mail.pst"), 10));
}

TEST(MailStoreProcessor, SizeIsTheHeadersFieldCappedAtTheAvailableBytes) {
  struct Store {
    const char* sample;
    std::int32_t typeId;
  };
  for (const Store& store : {Store{"mail.pst", kPst}, Store{"offline.ost", kOst}}) {
    SCOPED_TRACE(store.sample);
    const Bytes bytes = sample(store.sample);
    EXPECT_EQ(process(store.typeId, bytes).size, bytes.size());
    EXPECT_EQ(process(store.typeId, withNoise(bytes, 10000)).size, bytes.size());
    // A store cut to 1000 bytes is capped there, while 171 bytes are too few to be found.
    EXPECT_EQ(process(store.typeId, truncated(bytes, 1000)).size, 1000u);
    EXPECT_FALSE(process(store.typeId, truncated(bytes, 171)).found);
  }
}

TEST(MailStoreProcessor, VersionSelectsTheSizeField) {
  struct Case {
    const char* what;
    std::uint16_t version;
    std::size_t field;
    int width;
    std::uint64_t value;
    std::uint64_t size;  // 0: refused
  };
  // Versions 14 and 15 read a 32-bit size at 168, versions 16 and 23 a 64-bit size at 184; a
  // 64-bit size past 4 GiB is capped at the 30000 bytes, and sizes below 17408 are refused.
  const Case cases[] = {
      {"older layout", 15, 168, 4, 20000, 20000},
      {"newer layout", 16, 184, 8, 20000, 20000},
      {"newer layout, 64-bit size", 16, 184, 8, 0x100000000ull + 20000, 30000},
      {"older layout, smallest size", 14, 168, 4, 17408, 17408},
      {"older layout, too small", 14, 168, 4, 17407, 0},
      {"newer layout, too small", 23, 184, 8, 17407, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both samples: the version alone selects the field, not the client byte.
    for (const char* name : {"mail.pst", "offline.ost"}) {
      Bytes bytes = withNoise(sample(name), 30000);
      // Noise is added and then cut back so exactly 30000 bytes are available, the cap the 64-bit
      // case expects.
      bytes.resize(30000);
      put(bytes, 10, c.version, 2);
      put(bytes, c.field, c.value, c.width);
      const Outcome outcome = process(kPst, bytes);
      EXPECT_EQ(outcome.found, c.size != 0) << name;
      EXPECT_EQ(outcome.size, c.size) << name;
    }
  }
}

// --- Access and Money databases

constexpr std::size_t kSmallPage = 2048;
constexpr std::size_t kLargePage = 4096;

// Every 8-bit and 16-bit occurrence of `from` replaced by `to` (of the same length).
Bytes replaced(Bytes bytes, const std::string& from, const std::string& to) {
  // Step 1 matches 8-bit text; step 2 puts a zero after each character to match 16-bit
  // little-endian text. `to` must be at least as long as `from`.
  for (const int step : {1, 2}) {
    Bytes pattern, replacement;
    for (std::size_t i = 0; i < from.size(); ++i) {
      pattern.push_back(static_cast<std::uint8_t>(from[i]));
      replacement.push_back(static_cast<std::uint8_t>(to[i]));
      if (step == 2) {
        pattern.push_back(0);
        replacement.push_back(0);
      }
    }
    auto at = bytes.begin();
    while ((at = std::search(at, bytes.end(), pattern.begin(), pattern.end())) != bytes.end())
      at = std::copy(replacement.begin(), replacement.end(), at);
  }
  return bytes;
}

// A page whose first word is `kind`, the rest zero.
Bytes page(std::size_t size, std::uint16_t kind) {
  Bytes bytes(size, 0);
  bytes[0] = static_cast<std::uint8_t>(kind);
  bytes[1] = static_cast<std::uint8_t>(kind >> 8);
  return bytes;
}

// Joins two byte strings, used to append zero gaps and typed pages to a sample.
Bytes operator+(Bytes first, const Bytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TEST(JetDatabaseCheck, HeaderTextWithItsZeroAfterTheMagic) {
  for (const char* name : {"access.mdb", "money.mny"}) {
    SCOPED_TRACE(name);
    const Bytes bytes = sample(name);
    for (const std::int32_t type : {kMdb, kMny}) {
      EXPECT_TRUE(check(type, bytes));
      // Twenty-one bytes are enough for the check and twenty are not; flipping bit 0x40 at any of
      // the listed offsets is refused.
      EXPECT_TRUE(check(type, bytes, 21));
      EXPECT_FALSE(check(type, bytes, 20));
    }
    for (const std::size_t at : {0u, 1u, 4u, 18u, 19u}) {
      Bytes damaged = bytes;
      damaged[at] ^= 0x40;
      EXPECT_FALSE(check(kMdb, damaged)) << at;
      EXPECT_FALSE(check(kMny, damaged)) << at;
    }
  }
}

TEST(JetDatabaseProcessor, SizeRunsToTheLastTypedPage) {
  struct Database {
    const char* sample;
    std::int32_t typeId;
    std::size_t pageSize;
  };
  for (const Database& db :
       {Database{"access.mdb", kMdb, kSmallPage}, Database{"money.mny", kMny, kLargePage}}) {
    SCOPED_TRACE(db.sample);
    const Bytes bytes = sample(db.sample);
    // Each sample holds 10 pages of its own size.
    ASSERT_EQ(bytes.size(), 10 * db.pageSize);
    EXPECT_EQ(process(db.typeId, bytes).size, bytes.size());
    // Noise of 20 pages does not extend the database: its pages are not typed.
    EXPECT_EQ(process(db.typeId, withNoise(bytes, 20 * db.pageSize)).size, bytes.size());
    // Untyped pages in between are passed over while no more than 100 of them follow in a row.
    const Bytes gap100 = bytes + Bytes(100 * db.pageSize, 0) + page(db.pageSize, 0x103);
    EXPECT_EQ(process(db.typeId, gap100).size, gap100.size());
    // With 101 zero pages in a row the typed page after them is not reached, so the size stays the
    // sample's own.
    const Bytes gap101 = bytes + Bytes(101 * db.pageSize, 0) + page(db.pageSize, 0x103);
    EXPECT_EQ(process(db.typeId, gap101).size, bytes.size());
  }
}

TEST(JetDatabaseProcessor, NeedsNineTypedPages) {
  // The samples hold the header page and nine typed pages.
  const Bytes bytes = sample("access.mdb");
  EXPECT_TRUE(process(kMdb, truncated(bytes, 10 * kSmallPage)).found);
  EXPECT_FALSE(process(kMdb, truncated(bytes, 9 * kSmallPage)).found);
  // A page cut by the end of the searched area is not counted.
  EXPECT_FALSE(process(kMdb, truncated(bytes, 10 * kSmallPage - 1)).found);
  // Only the first words 0x101 to 0x105 count: one page outside them leaves eight.
  for (const std::uint16_t kind : {0x100, 0x106, 0x0201}) {
    Bytes changed = bytes;
    put(changed, 5 * kSmallPage, kind, 2);
    // Page 5 is one of the nine typed pages; any first word outside 0x101 to 0x105 leaves eight.
    EXPECT_FALSE(process(kMdb, changed).found) << kind;
  }
  Bytes money = sample("money.mny");
  // Zeroing the first word of the last page leaves eight typed pages.
  put(money, 9 * kLargePage, 0, 2);
  EXPECT_FALSE(process(kMny, money).found);
}

TEST(JetDatabaseProcessor, FileNamingOnlyTheOtherProgramIsRefused) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool access;
    bool money;
  };
  const Bytes access = sample("access.mdb");
  const Bytes money = sample("money.mny");
  // "MSysAccessObjects" in 8-bit text; "Money Data Store" in 16-bit text.
  const Case cases[] = {
      {"access.mdb", access, true, false},
      {"money.mny", money, false, true},
      {"access.mdb naming Money", replaced(access, "Access", "Money_"), false, true},
      {"money.mny naming Access", replaced(money, "Money ", "Access"), true, false},
      {"access.mdb naming neither", replaced(access, "Access", "Xccess"), true, true},
      {"money.mny naming both", replaced(money, "Data S", "Access"), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(process(kMdb, c.bytes).found, c.access);
    EXPECT_EQ(process(kMny, c.bytes).found, c.money);
  }
}

}  // namespace
}  // namespace sigprobe::test
