// RegistryKey: the three levels of open key, the typed reads and their type checks.
#include <gtest/gtest.h>

#include <functional>

#include "app/settings/RegistryKey.h"
#include "platform/RegistryStore.h"
#include "tests/app/settings/RegistrySandbox.h"

namespace bravik {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Fixture that gives each test a sandboxed registry and a key opened through all three levels down
// to the Options section. The sandbox is declared before the key, so it is built first and
// destroyed last, and the key never sees the user's real configuration.
class RegistryKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The three opens must run in this order. Root, then "\\Settings", then "Options" together
    // reach the path spelled out in kOptions.
    ASSERT_EQ(key.openRoot("HKEY_CURRENT_USER\\Software\\Ternwick\\Bravik"), rc::Ok);
    ASSERT_EQ(key.openLevelOne("\\Settings"), rc::Ok);
    ASSERT_EQ(key.openSection("Options"), rc::Ok);
  }
  // Full path of the section that SetUp opens. It lets a test write through the platform store
  // directly, bypassing the typed writers of RegistryKey.
  static constexpr const char* kOptions =
      "HKEY_CURRENT_USER\\Software\\Ternwick\\Bravik\\Settings\\Options";

  test::RegistrySandbox sandbox;
  RegistryKey key;
};

// Five typed readers meet four stored types. Each reader accepts exactly one type, so the loop
// makes 5 × 3 = 15 rejected reads, and each must return WinInvalidDataType with its target
// untouched.
TEST_F(RegistryKeyTest, ReadsOfTheWrongTypeFailWith1804AndLeaveTheTargetUnchanged) {
  ASSERT_EQ(key.writeString("sz", "text"), rc::Ok);
  ASSERT_EQ(key.writeDword("dword", 7), rc::Ok);
  // Every byte of this value differs, so the round trip checked later would expose a wrong byte
  // order.
  ASSERT_EQ(key.writeQword("qword", 0x1122334455667788ull), rc::Ok);
  ASSERT_EQ(key.writeBinary("binary", Bytes{1, 2, 3, 4}), rc::Ok);

  // Each reader against each stored type; only its own type is accepted.
  struct Reader {
    const char* label;
    const char* accepts;
    // The closures capture the targets by reference, so targetUnchanged inspects the same variable
    // the read would have written.
    std::function<ResultCode(const char*)> read;  // reads into a target that starts at a marker
    std::function<bool()> targetUnchanged;
  };
  // Marker starting values. A rejected read must leave each one as it is; the accepted reads after
  // the loop then show a visible change.
  std::string s = "marker";
  std::uint32_t d = 99;
  std::uint64_t q = 99;
  bool b = false;
  std::int32_t i = -5;
  // bool and int both accept only the "dword" value, so neither reads the qword.
  const std::vector<Reader> readers = {
      {"string", "sz", [&](const char* n) { return key.readString(n, s); },
       [&] { return s == "marker"; }},
      {"dword", "dword", [&](const char* n) { return key.readDword(n, d); },
       [&] { return d == 99; }},
      {"qword", "qword", [&](const char* n) { return key.readQword(n, q); },
       [&] { return q == 99; }},
      {"bool", "dword", [&](const char* n) { return key.readBool(n, b); }, [&] { return !b; }},
      {"int", "dword", [&](const char* n) { return key.readInt(n, i); }, [&] { return i == -5; }},
  };
  for (const Reader& r : readers)
    for (const char* stored : {"sz", "dword", "qword", "binary"}) {
      // The accepted pairing is skipped here and checked with real data after the loop.
      if (std::string_view(stored) == r.accepts) continue;
      // The label and stored type are streamed in so a failure names the exact combination.
      EXPECT_EQ(r.read(stored), rc::WinInvalidDataType) << r.label << " of " << stored;
      EXPECT_TRUE(r.targetUnchanged()) << r.label << " of " << stored;
    }

  EXPECT_EQ(key.readString("sz", s), rc::Ok);
  EXPECT_EQ(s, "text");
  EXPECT_EQ(key.readQword("qword", q), rc::Ok);
  EXPECT_EQ(q, 0x1122334455667788ull);
  // The stored dword 7 reads back as true, turning b from false.
  EXPECT_EQ(key.readBool("dword", b), rc::Ok);
  EXPECT_TRUE(b);
  // A negative int goes through a dword and comes back with its sign: -2 stays -2.
  ASSERT_EQ(key.writeInt("negative", -2), rc::Ok);
  EXPECT_EQ(key.readInt("negative", i), rc::Ok);
  EXPECT_EQ(i, -2);
  // Binary reads take any type.
  Bytes bytes;
  // A binary read returns the raw stored bytes whatever the type. The string "text" comes back as
  // five bytes, including a trailing zero.
  EXPECT_EQ(key.readBinary("sz", bytes), rc::Ok);
  EXPECT_EQ(bytes, (Bytes{'t', 'e', 'x', 't', 0}));
}

TEST_F(RegistryKeyTest, ValuesOfAnImpossibleSizeAndMissingValuesLeaveTheTargetUnchanged) {
  // The store's setValue takes raw bytes under any type tag. That is how a 2-byte dword and a
  // 9-byte qword end up stored at all.
  ASSERT_EQ(platform::registryStore().setValue(kOptions, "short", platform::kRegDword, Bytes{1, 2}),
            rc::Ok);
  ASSERT_EQ(platform::registryStore().setValue(kOptions, "long", platform::kRegQword, Bytes(9)),
            rc::Ok);
  std::uint32_t d = 99;
  std::uint64_t q = 99;
  // A size that cannot match the type gives kRegInvalidData rather than a partial value.
  EXPECT_EQ(key.readDword("short", d), kRegInvalidData);
  EXPECT_EQ(key.readQword("long", q), kRegInvalidData);
  EXPECT_EQ(key.readDword("missing", d), kRegFileNotFound);
  // d has now survived both the short read and the missing read unchanged.
  EXPECT_EQ(d, 99u);
  EXPECT_EQ(q, 99u);
  // Deleting an absent value reports the same not-found code as reading it.
  EXPECT_EQ(key.deleteValue("missing"), kRegFileNotFound);
}

TEST_F(RegistryKeyTest, FixedBufferReadCopiesWhatFitsAndReportsTheStoredSize) {
  ASSERT_EQ(key.writeBinary("b", Bytes{1, 2, 3, 4, 5, 6}), rc::Ok);
  std::uint8_t buffer[4] = {};
  std::uint32_t size = 0;
  // Of the 6 stored bytes only the 4 that fit are copied, while size reports the full stored
  // length. Starting size at 0 shows it is set by the read.
  ASSERT_EQ(key.readBinary("b", buffer, size), rc::Ok);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{1, 2, 3, 4}));
}

// A fresh key refuses every level below one that is not open, and refuses writes until a section
// is open. An empty section name puts values in the level-one key itself.
TEST_F(RegistryKeyTest, LevelsOpenInOrderAndEmptyNamesMeanTheLevelAbove) {
  RegistryKey fresh;
  EXPECT_EQ(fresh.openLevelOne("\\GUI"), rc::KeyNotOpen);
  EXPECT_EQ(fresh.openSection("FLC"), rc::KeyNotOpen);
  EXPECT_EQ(fresh.writeDword("x", 1), rc::KeyNotOpen);
  // An unknown hive name fails and leaves the key unopened.
  EXPECT_EQ(fresh.openRoot("HKEY_NOWHERE\\Software"), rc::KeyNotOpen);
  // The hive name is matched without regard to case.
  ASSERT_EQ(fresh.openRoot("hkey_current_user\\Software\\Ternwick\\Bravik"), rc::Ok);
  // An open root alone is not enough to write a value.
  EXPECT_EQ(fresh.writeDword("x", 1), rc::KeyNotOpen);
  ASSERT_EQ(fresh.openLevelOne("\\GUI"), rc::Ok);
  ASSERT_EQ(fresh.openSection(""), rc::Ok);
  ASSERT_EQ(fresh.writeBool("bPreviewVisible", true), rc::Ok);
  platform::RegistryValue value;
  // The value is looked up under ...\\Bravik\\GUI, proving the empty section name targeted the
  // level-one key.
  EXPECT_EQ(platform::registryStore().queryValue(
                "HKEY_CURRENT_USER\\Software\\Ternwick\\Bravik\\GUI", "bPreviewVisible", value),
            rc::Ok);
  // true is stored as the dword 1, little-endian over four bytes.
  EXPECT_EQ(value.data, (Bytes{1, 0, 0, 0}));

  // Closing a level closes the levels below it.
  fresh.closeLevelOne();
  // Once level one is closed, the section can't reopen and writes fail, even though the section
  // had been open.
  EXPECT_EQ(fresh.openSection("FLC"), rc::KeyNotOpen);
  EXPECT_EQ(fresh.writeBool("bPreviewVisible", false), rc::KeyNotOpen);
}

TEST_F(RegistryKeyTest, OpeningCreatesKeysAndDeleteSubkeyTreeRemovesThem) {
  // One open creates every missing key along a nested path.
  ASSERT_EQ(key.openSection("Options\\Nested\\Deeper"), rc::Ok);
  ASSERT_EQ(key.writeDword("v", 1), rc::Ok);
  // Stepping back to Options makes the following deleteSubkeyTree("Nested") relative to Options
  // rather than to Deeper.
  ASSERT_EQ(key.openSection("Options"), rc::Ok);
  sandbox.reload();
  // fileText reads the file on disk, so finding this header there shows the nested key reached the
  // file.
  EXPECT_NE(
      sandbox.fileText().find("[HKEY_CURRENT_USER\\Software\\Ternwick\\Bravik\\Settings\\Options\\"
                              "Nested\\Deeper]"),
      std::string::npos);
  EXPECT_EQ(key.deleteSubkeyTree("Nested"), rc::Ok);
  // No "Nested" remains anywhere in the file, so Deeper went with its parent.
  EXPECT_EQ(sandbox.fileText().find("Nested"), std::string::npos);
  // A second delete of the same tree reports not found.
  EXPECT_EQ(key.deleteSubkeyTree("Nested"), kRegFileNotFound);
}

}  // namespace
}  // namespace bravik
