// The settings that store themselves: DwordArray, StringMruList, WindowPlacementRecord and
// ListColumnState, read from and written to a section key.
#include <gtest/gtest.h>

#include <functional>

#include "app/settings/DwordArray.h"
#include "app/settings/ListColumnState.h"
#include "app/settings/RegistryKey.h"
#include "app/settings/StringMruList.h"
#include "app/settings/WindowPlacementRecord.h"
#include "tests/app/settings/RegistrySandbox.h"

namespace bravik {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Fixture that opens Settings\\Section in a fresh sandbox before each test. The sandbox is
// declared first so the registry points at the temporary folder before the key opens anything.
class SettingsObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(key.openRoot("HKEY_CURRENT_USER\\Software\\Ternwick\\Bravik"), rc::Ok);
    ASSERT_EQ(key.openLevelOne("\\Settings"), rc::Ok);
    ASSERT_EQ(key.openSection("Section"), rc::Ok);
  }
  // Binary reads accept any stored type, so success here means only that a value of this name
  // exists.
  bool hasValue(const char* name) {
    Bytes ignored;
    return succeeded(key.readBinary(name, ignored));
  }

  test::RegistrySandbox sandbox;
  RegistryKey key;
};

TEST_F(SettingsObjectTest, DwordArrayWritesFourBytesEachAndAnEmptyListDeletesTheValue) {
  DwordArray types("NotSelFileTypes");
  // Each value is saved as four little-endian bytes. 0x0200 becomes 00 02 00 00 and 0xA0B0C0D0
  // becomes D0 C0 B0 A0, giving twelve bytes in all.
  types.setValues({1, 0x0200, 0xA0B0C0D0});
  ASSERT_EQ(types.save(key), rc::Ok);
  Bytes stored;
  ASSERT_EQ(key.readBinary("NotSelFileTypes", stored), rc::Ok);
  EXPECT_EQ(stored, (Bytes{1, 0, 0, 0, 0, 2, 0, 0, 0xD0, 0xC0, 0xB0, 0xA0}));

  DwordArray loaded("NotSelFileTypes");
  // The value 42 seeded beforehand must be replaced by the load, not appended to.
  loaded.setValues({42});
  ASSERT_EQ(loaded.load(key), rc::Ok);
  EXPECT_EQ(loaded.values(), types.values());

  // Saving an empty array deletes the value instead of writing zero bytes. Saving it again while
  // the value is already absent still returns Ok.
  types.setValues({});
  EXPECT_EQ(types.save(key), rc::Ok);
  EXPECT_FALSE(hasValue("NotSelFileTypes"));
  EXPECT_EQ(types.save(key), rc::Ok);  // already absent
  // Loading an absent value fails with not-found and leaves the array empty, discarding what the
  // earlier load had put there.
  EXPECT_EQ(loaded.load(key), kRegFileNotFound);
  EXPECT_TRUE(loaded.values().empty());
}

TEST_F(SettingsObjectTest, DwordArrayReadsOnlyCompleteGroupsOfFourBytes) {
  // Ten bytes hold two complete groups, 7 and 8. The trailing 9, 9 is dropped rather than padded.
  ASSERT_EQ(key.writeBinary("Baloons", Bytes{7, 0, 0, 0, 8, 0, 0, 0, 9, 9}), rc::Ok);
  DwordArray baloons("Baloons");
  ASSERT_EQ(baloons.load(key), rc::Ok);
  EXPECT_EQ(baloons.values(), (std::vector<std::uint32_t>{7, 8}));
}

TEST_F(SettingsObjectTest, ElevenNameMasksKeepTheLatestTenNewestFirst) {
  // The second argument caps the list at 10 entries. Adding eleven pushes out "*.m1", the oldest.
  StringMruList masks("NameMasks", 10);
  for (int i = 1; i <= 11; ++i) masks.add("*.m" + std::to_string(i), true);
  // Entries are saved as NameMasks0 through NameMasks9, with index 0 the newest. No NameMasks10 is
  // written.
  ASSERT_EQ(masks.save(key), rc::Ok);
  std::string text;
  ASSERT_EQ(key.readString("NameMasks0", text), rc::Ok);
  EXPECT_EQ(text, "*.m11");
  ASSERT_EQ(key.readString("NameMasks9", text), rc::Ok);
  EXPECT_EQ(text, "*.m2");
  EXPECT_FALSE(hasValue("NameMasks10"));

  StringMruList loaded("NameMasks", 10);
  ASSERT_EQ(loaded.load(key), rc::Ok);
  EXPECT_EQ(loaded.strings(), masks.strings());
}

TEST_F(SettingsObjectTest, AddingAMaskAgainMovesItToTheFrontIgnoringCase) {
  StringMruList masks("NameMasks", 10);
  for (const char* m : {"*.doc", "*.JPG", "*.txt"}) masks.add(m, true);
  // With true, "*.jpg" matches the older "*.JPG" ignoring case. The old entry is removed and the
  // new spelling goes to the front.
  masks.add("*.jpg", true);
  EXPECT_EQ(masks.strings(), (std::vector<std::string>{"*.jpg", "*.txt", "*.doc"}));
  // With false, no matching entry is removed, so "*.TXT" is added in front and "*.txt" stays,
  // growing the list to four.
  masks.add("*.TXT", false);
  EXPECT_EQ(masks.strings(), (std::vector<std::string>{"*.TXT", "*.jpg", "*.txt", "*.doc"}));
}

TEST_F(SettingsObjectTest, ShorterListOverwritesALongerOneAndReadingStopsAtAGap) {
  StringMruList masks("NameMasks", 10);
  for (const char* m : {"a", "b", "c", "d"}) masks.add(m, true);
  ASSERT_EQ(masks.save(key), rc::Ok);
  StringMruList shorter("NameMasks", 10);
  shorter.add("only", true);
  // Saving one entry over four deletes the leftover higher indexes, so NameMasks1 is gone.
  ASSERT_EQ(shorter.save(key), rc::Ok);
  EXPECT_FALSE(hasValue("NameMasks1"));

  // Loading stops at the first missing index. With NameMasks1 absent, NameMasks2 is never read.
  ASSERT_EQ(key.writeString("NameMasks2", "after a gap"), rc::Ok);
  StringMruList loaded("NameMasks", 10);
  ASSERT_EQ(loaded.load(key), rc::Ok);
  EXPECT_EQ(loaded.strings(), (std::vector<std::string>{"only"}));
}

TEST_F(SettingsObjectTest, WindowPlacementIsFortyFourBytesAndAnyOtherSizeZeroesIt) {
  WindowPlacementRecord placement;
  // kSize is the 44-byte length checked below, stored in the record's first field.
  placement.length = WindowPlacementRecord::kSize;
  placement.showCmd = 3;
  placement.minX = -1;
  placement.left = 10;
  placement.top = 20;
  placement.right = 810;
  placement.bottom = -620;
  ASSERT_EQ(placement.save(key), rc::Ok);
  Bytes stored;
  ASSERT_EQ(key.readBinary("WPData", stored), rc::Ok);
  ASSERT_EQ(stored.size(), 44u);
  // The first 16 bytes are the fields as little-endian 32-bit words: 44, an unset field left at 0,
  // showCmd 3, and minX -1 as ff ff ff ff.
  EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 16),
            (Bytes{44, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}));
  WindowPlacementRecord loaded;
  ASSERT_EQ(loaded.load(key), rc::Ok);
  EXPECT_EQ(loaded, placement);

  for (const std::size_t size : {43u, 45u}) {
    // A size one short or one long of 44 makes load fail. The record is then reset to a
    // default-constructed one rather than left holding the earlier placement.
    ASSERT_EQ(key.writeBinary("WPData", Bytes(size, 0x11)), rc::Ok);
    WindowPlacementRecord damaged = placement;
    EXPECT_NE(damaged.load(key), rc::Ok);
    EXPECT_EQ(damaged, WindowPlacementRecord{}) << size;
  }
}

// A stored column layout: three columns shown in the order 2, 0, 1.
void storeLayout(RegistryKey& key) {
  ListColumnState state;
  state.viewStyle = 3;
  state.columnCount = 3;
  // Each column is saved as widthN, visN and subiN, in that order inside the braces.
  state.columns = {{120, 1, 0}, {80, 0, 1}, {60, 1, 2}};
  state.sortColumn = 2;
  state.sortOrder = 0;
  // The display order is saved in the 256-byte OA value, one 4-byte entry per position, so this
  // order is 2, 0, 1.
  state.columnOrder[0] = 2;
  state.columnOrder[1] = 0;
  state.columnOrder[2] = 1;
  ASSERT_EQ(state.save(key), rc::Ok);
}

TEST_F(SettingsObjectTest, ListColumnStateRoundTripsAndReadsDefaultsForMissingColumnValues) {
  storeLayout(key);
  ListColumnState loaded;
  ASSERT_EQ(loaded.load(key), rc::Ok);
  EXPECT_EQ(loaded.viewStyle, 3);
  EXPECT_EQ(loaded.columnCount, 3);
  EXPECT_EQ(loaded.columns,
            (std::vector<ListColumnState::Column>{{120, 1, 0}, {80, 0, 1}, {60, 1, 2}}));
  EXPECT_EQ(loaded.sortColumn, 2);
  EXPECT_EQ(loaded.sortOrder, 0);
  EXPECT_EQ(loaded.columnOrder[0], 2);

  // Without width1 and vis1, column 1 loads as width 50 and visible 1, while its stored subi1 of 1
  // is kept.
  ASSERT_EQ(key.deleteValue("width1"), rc::Ok);
  ASSERT_EQ(key.deleteValue("vis1"), rc::Ok);
  // A stored view style of 6 loads as 2.
  ASSERT_EQ(key.writeInt("VS", 6), rc::Ok);
  ListColumnState partial;
  ASSERT_EQ(partial.load(key), rc::Ok);
  // The layout as a whole still loads, so a missing per-column value falls back to a default
  // instead of failing.
  EXPECT_EQ(partial.viewStyle, 2);
  EXPECT_EQ(partial.columns[1], (ListColumnState::Column{50, 1, 1}));
}

TEST_F(SettingsObjectTest, ImplausibleLayoutsFallBackToTheBuiltInColumns) {
  // All zero, so the first three entries each name column 0.
  Bytes badOrder(256, 0);  // column 0 three times
  struct Damage {
    const char* label;
    std::function<void(RegistryKey&)> apply;
  };
  // CS of 0, 65 or -1, a missing or string CS, and an OA of the wrong size, missing, repeating a
  // column, or naming an index equal to the count each make the whole layout load empty.
  const std::vector<Damage> cases = {
      {"CS 0", [](RegistryKey& k) { k.writeInt("CS", 0); }},
      {"CS 65", [](RegistryKey& k) { k.writeInt("CS", 65); }},
      {"CS negative", [](RegistryKey& k) { k.writeInt("CS", -1); }},
      {"CS missing", [](RegistryKey& k) { k.deleteValue("CS"); }},
      {"CS a string", [](RegistryKey& k) { k.writeString("CS", "3"); }},
      {"OA 255 bytes", [](RegistryKey& k) { k.writeBinary("OA", Bytes(255, 0)); }},
      {"OA 257 bytes", [](RegistryKey& k) { k.writeBinary("OA", Bytes(257, 0)); }},
      {"OA missing", [](RegistryKey& k) { k.deleteValue("OA"); }},
      {"OA repeats a column", [&](RegistryKey& k) { k.writeBinary("OA", badOrder); }},
      {"OA names column 3 of 3",
       [](RegistryKey& k) {
         // Entries sit at byte offsets 0, 4 and 8. Index 3 is out of range when CS is 3.
         Bytes order(256, 0);
         order[0] = 3;
         order[4] = 1;
         order[8] = 2;
         k.writeBinary("OA", order);
       }},
  };
  for (const Damage& d : cases) {
    // The good layout is stored again before each damage so every case breaks exactly one thing.
    storeLayout(key);
    d.apply(key);
    ListColumnState loaded;
    // The result code is not checked; only the loaded state must be empty, with zero columns.
    loaded.load(key);
    EXPECT_EQ(loaded.columnCount, 0) << d.label;
    EXPECT_TRUE(loaded.columns.empty()) << d.label;
  }
}

}  // namespace
}  // namespace bravik
