/*
 * Checks the record types against hand-built byte strings and checks that the same bytes load
 * back. Bytes assembles the expected encodings in little-endian order, and saved() serialises any
 * record through an ArchiveWriter so the two can be compared. The tests cover how RunList appends
 * or merges ranges, the encoding of each DataLocation kind, and the nesting of files inside
 * folders and folders inside a FolderMap. They also check that truncated or oversized input is
 * refused with codes, and that FolderMap keeps reference counts balanced.
 */
#include <gtest/gtest.h>

#include "fs/DataLocation.h"
#include "fs/FileItem.h"
#include "fs/FolderItem.h"
#include "fs/FolderMap.h"
#include "fs/RunList.h"

namespace bravik {
namespace {

// Bytes of a record, built by hand from the layout tables.
struct Bytes {
  // Each multi-byte value is pushed low byte first, so u32(300) gives 2C 01 00 00; str writes a
  // single length byte and then the characters.
  std::vector<std::uint8_t> v;
  Bytes& u8(std::uint8_t x) { v.push_back(x); return *this; }
  Bytes& u32(std::uint32_t x) { for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i))); return *this; }
  Bytes& u64(std::uint64_t x) { for (int i = 0; i < 8; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i))); return *this; }
  Bytes& str(const std::string& s) { u8(static_cast<std::uint8_t>(s.size())); v.insert(v.end(), s.begin(), s.end()); return *this; }
  Bytes& append(const Bytes& other) { v.insert(v.end(), other.v.begin(), other.v.end()); return *this; }
};

// Works for any type with a const save(ArchiveWriter&), including DataLocation, FolderItem and
// FolderMap.
template <typename T>
std::vector<std::uint8_t> saved(const T& record) {
  ArchiveWriter out;
  record.save(out);
  return out.take();
}

TEST(RunList, AddMergesOnlyWithTheLastRange) {
  using Ranges = std::vector<SectorRange>;
  struct Case {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> adds;
    Ranges expected;
  } cases[] = {
      {{{100, 100}, {101, 101}}, {{100, 101}}},
      {{{100, 100}, {99, 105}}, {{99, 105}}},
      {{{10, 20}, {5, 50}}, {{10, 20}, {5, 50}}},
      {{{20, 10}}, {{10, 20}}},
      {{{10, 20}, {12, 15}}, {{10, 20}}},
      {{{10, 20}, {22, 30}}, {{10, 20}, {22, 30}}},
      {{{10, 20}, {21, 30}}, {{10, 30}}},
      {{{10, 20}, {0, 9}}, {{0, 20}}},
      {{{10, 20}, {0, 11}}, {{0, 20}}},
      // Only the last range merges: adding next to the first one appends.
      {{{10, 20}, {40, 50}, {21, 21}}, {{10, 20}, {40, 50}, {21, 21}}},
      {{{0xFFFFFFFE, 0xFFFFFFFF}, {0, 0}}, {{0xFFFFFFFE, 0xFFFFFFFF}, {0, 0}}},
  };
  // Each case starts from an empty list. For example, {100,100} then {101,101} touch, so they
  // merge into {100,101}, while {0xFFFFFFFE,0xFFFFFFFF} then {0,0} do not wrap around and stay two
  // ranges.
  for (const auto& c : cases) {
    RunList runs;
    for (auto [a, b] : c.adds) runs.add(a, b);
    EXPECT_EQ(runs.ranges(), c.expected);
  }
  RunList runs;
  runs.add(10, 20);
  runs.add(40);
  EXPECT_TRUE(runs.contains(15));
  EXPECT_TRUE(runs.contains(40));
  EXPECT_FALSE(runs.contains(30));
  // The range 10..20 holds 11 sectors and the single sector 40 adds 1, giving 12.
  EXPECT_EQ(runs.sectorCount(), 12u);
}

TEST(Records, LocationsSaveByteExactAndLoadBack) {
  RunList runs;
  runs.add(7, 9);
  runs.add(100);
  // A location is a version word of 300, a kind word and then its value. The empty kind writes -1
  // and all-ones, and the run-list kind writes a presence word followed by a nested list that has
  // its own version word, count and pairs.
  struct Case {
    DataLocation location;
    Bytes expected;
  } cases[] = {
      {DataLocation(), Bytes().u32(300).u32(static_cast<std::uint32_t>(-1)).u64(~0ull)},
      {DataLocation(AnalyserLocation0, 0x123456789All), Bytes().u32(300).u32(0).u64(0x123456789Aull)},
      {DataLocation(SectorRuns, 0), Bytes().u32(300).u32(2).u32(0)},
      {DataLocation(std::make_unique<RunList>(runs)),
       Bytes().u32(300).u32(2).u32(1).u32(300).u32(2).u32(7).u32(9).u32(100).u32(100)},
  };
  for (const auto& c : cases) {
    const auto bytes = saved(c.location);
    EXPECT_EQ(bytes, c.expected.v);
    ArchiveReader in(bytes);
    // The location starts with a different kind and value, so a passing check shows load overwrote
    // both.
    DataLocation loaded(AnalyserLocation1, 5);
    ASSERT_EQ(loaded.load(in), rc::Ok);
    EXPECT_EQ(loaded.kind(), c.location.kind());
    EXPECT_EQ(saved(loaded), bytes);
  }
  // Copies own their run list.
  DataLocation original(std::make_unique<RunList>(runs));
  // The copy must hold its own run list, because resetting the original afterwards would otherwise
  // leave it without one.
  DataLocation copy = original;
  original = DataLocation();
  ASSERT_NE(copy.runs(), nullptr);
  EXPECT_EQ(*copy.runs(), runs);
  EXPECT_EQ(sizeof(DataLocation), 16u);
}

TEST(Records, FilesAndFoldersSaveByteExact) {
  FolderItem folder(42);
  folder.deleted = 1;
  folder.setTimes(11, 22);
  folder.location = DataLocation(AnalyserLocation0, 4096);
  folder.addFile(0x10000000, DataLocation(AnalyserLocation1, 1024), "a.txt", 300, 33, 44, true);
  folder.setChance(0x10000000, ChancePoor);

  const Bytes location = Bytes().u32(300).u32(1).u64(1024);
  // The file's id, deleted flag, both times and location come first, then its length-prefixed
  // name, the byte after it and finally the size 300 as a 64-bit word.
  const Bytes file = Bytes().u8(1).u8(1).u32(0x10000000).u8(1).u64(33).u64(44).append(location)
                         .str("a.txt").u8(2).u64(300);
  const Bytes expected = Bytes().u8(1).u8(1).u32(42).u8(1).u64(11).u64(22)
                             .append(Bytes().u32(300).u32(0).u64(4096)).u32(1).append(file);
  EXPECT_EQ(saved(folder), expected.v);

  FolderMap map;
  // share wraps an object on the stack, so clearing the map must bring its count back to 1 rather
  // than free it.
  map.insert(42, Ref<FolderItem>::share(&folder));
  auto pseudo = makeRef<FolderItem>(kFoundByTypeFolderId);
  map.insert(kFoundByTypeFolderId, pseudo);
  const auto mapBytes = saved(map);
  // Ascending unsigned ids: 42 before 0xFFFFFFF0.
  const Bytes pseudoRecord = Bytes().u8(1).u8(1).u32(kFoundByTypeFolderId).u8(0).u64(0).u64(0)
                                 .append(Bytes().u32(300).u32(static_cast<std::uint32_t>(-1)).u64(~0ull)).u32(0);
  // Each entry is a 1 byte, the id and the folder record, and a 0 byte ends the map.
  const Bytes mapExpected = Bytes().u32(300).u8(1).u32(42).append(expected).u8(1)
                                .u32(kFoundByTypeFolderId).append(pseudoRecord).u8(0);
  EXPECT_EQ(mapBytes, mapExpected.v);

  FolderMap loaded;
  ArchiveReader in(mapBytes);
  ASSERT_EQ(loaded.load(in), rc::Ok);
  EXPECT_EQ(loaded.count(), 2u);
  Ref<FolderItem> back = loaded.find(42);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->files().size(), 1u);
  EXPECT_EQ(back->files()[0].name, "a.txt");
  EXPECT_EQ(back->files()[0].chance, ChancePoor);
  EXPECT_TRUE(back->boundItems().empty());
  map.clear();
  EXPECT_EQ(folder.RefCount(), 1u);
}

TEST(Records, DamagedRecordsGiveCodesAndKeepWhatLoaded) {
  FolderMap map;
  auto folder = makeRef<FolderItem>(5);
  folder->addFile(1, DataLocation(), "x", 1, 0, 0, false);
  map.insert(5, folder);
  map.insert(6, makeRef<FolderItem>(6));
  auto bytes = saved(map);
  // Every strict prefix of a valid map must fail, from the empty input up to one byte short.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    FolderMap loaded;
    ArchiveReader in(bytes.data(), cut);
    EXPECT_TRUE(failed(loaded.load(in))) << cut;
  }
  // A version word of another value stops the load with 0x85670D04.
  std::vector<std::uint8_t> other = bytes;
  other[0] = 0x2D;  // 301
  FolderMap loaded;
  ArchiveReader in(other);
  EXPECT_EQ(loaded.load(in), rc::UnsupportedVersion);
  // A file count far beyond the bytes left is refused before anything is allocated.
  Bytes hostile = Bytes().u32(300).u8(1).u32(7).u8(1).u8(1).u32(7).u8(0).u64(0).u64(0)
                      .append(Bytes().u32(300).u32(0).u64(0)).u32(0x7FFFFFFF);
  // The count claims 0x7FFFFFFF files with no bytes behind it, so it is rejected as a format
  // error.
  ArchiveReader hostileIn(hostile.v);
  EXPECT_EQ(loaded.load(hostileIn), rc::ArchiveFormat);
  // A nested run list that declares 0x10000000 pairs with none present must also be refused.
  Bytes ranges = Bytes().u32(300).u32(2).u32(1).u32(300).u32(0x10000000);
  DataLocation location;
  ArchiveReader rangesIn(ranges.v);
  EXPECT_EQ(location.load(rangesIn), rc::ArchiveFormat);
}

TEST(FolderMap, InsertReplacesAndReleasesAndFindAddsAReference) {
  FolderMap map;
  auto first = makeRef<FolderItem>(9);
  auto second = makeRef<FolderItem>(9);
  map.insert(9, first);
  // The count of 2 is the local handle plus the map's reference.
  EXPECT_EQ(first->RefCount(), 2u);
  map.insert(9, second);
  EXPECT_EQ(first->RefCount(), 1u);
  {
    Ref<FolderItem> found = map.find(9);
    EXPECT_EQ(found.get(), second.get());
    // The count of 3 is the local handle, the map's reference and the one find returned.
    EXPECT_EQ(second->RefCount(), 3u);
  }
  // remove takes both an id and a pointer, and the stored item is second, so this call leaves the
  // entry in place.
  map.remove(9, first.get());
  EXPECT_EQ(map.count(), 1u);
  map.remove(9, second.get());
  EXPECT_EQ(map.count(), 0u);
  EXPECT_FALSE(map.find(9));
  EXPECT_EQ(second->RefCount(), 1u);
}

}  // namespace
}  // namespace bravik
