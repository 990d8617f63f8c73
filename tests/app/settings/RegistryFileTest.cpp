// The registry's text file: what each value type looks like on disk, round trips through the
// file, names found ignoring case, and files damaged by truncation or stray lines.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/RegistryFile.h"
#include "platform/RegistryStore.h"
#include "tests/app/settings/RegistrySandbox.h"

namespace bravik::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Turns text into value bytes and, unless terminate is false, appends the NUL that string values
// carry.
Bytes text(std::string_view s, bool terminate = true) {
  Bytes b(s.begin(), s.end());
  if (terminate) b.push_back(0);
  return b;
}

constexpr const char* kKey = "HKEY_CURRENT_USER\\Software\\Ternwick\\Bravik\\Settings\\Options";

// One value to store, with its type and bytes, and the whole line it must produce in the file.
struct ValueCase {
  const char* label;
  std::string name;
  RegistryValue value;
  std::string line;  // the line the file must hold; empty when not checked
};

// Each case is written through the store, and its line is checked in the file text. It is then
// read back after a reload, which tests the writer and the parser together.
TEST(RegistryFile, ValuesOfEveryKindSurviveTheFileAsWritten) {
  Bytes longBinary(100);
  for (std::size_t i = 0; i < longBinary.size(); ++i)
    longBinary[i] = static_cast<std::uint8_t>(i * 7);
  // The expected lines show the rules. Plain strings are quoted, with backslash and quote escaped.
  // A string holding a line break or lacking its NUL falls back to hex(1). A four-byte dword is
  // written as one little-endian number, so f7,ff,ff,ff becomes dword:fffffff7, while three bytes
  // become hex(4). Qwords and other types use hex with their type, and the unnamed value is
  // written as @.
  const std::vector<ValueCase> cases = {
      {"string",
       "strRecoverOutputFolder",
       {kRegSz, text("/home/u/Bravik Recovered")},
       "\"strRecoverOutputFolder\"=\"/home/u/Bravik Recovered\""},
      {"escaped string",
       "say \"hi\"",
       {kRegSz, text("C:\\dir \"q\"")},
       "\"say \\\"hi\\\"\"=\"C:\\\\dir \\\"q\\\"\""},
      {"empty string", "strLastStatePath", {kRegSz, text("")}, "\"strLastStatePath\"=\"\""},
      {"string with a line break", "multi", {kRegSz, text("a\nb")}, "\"multi\"=hex(1):61,0a,62,00"},
      {"string without terminator", "raw", {kRegSz, text("ab", false)}, "\"raw\"=hex(1):61,62"},
      {"dword", "dwScanFS", {kRegDword, {0xf7, 0xff, 0xff, 0xff}}, "\"dwScanFS\"=dword:fffffff7"},
      {"short dword", "odd", {kRegDword, {1, 2, 3}}, "\"odd\"=hex(4):01,02,03"},
      {"qword",
       "qwFilterDate1",
       {kRegQword, {1, 2, 3, 4, 5, 6, 7, 0x80}},
       "\"qwFilterDate1\"=hex(b):01,02,03,04,05,06,07,80"},
      {"binary",
       "NotSelFileTypes",
       {kRegBinary, {0x0a, 0, 0, 0}},
       "\"NotSelFileTypes\"=hex:0a,00,00,00"},
      {"empty binary", "empty", {kRegBinary, {}}, "\"empty\"=hex:"},
      {"long binary", "OA", {kRegBinary, longBinary}, ""},
      {"other type", "multi-sz", {7, text("x")}, "\"multi-sz\"=hex(7):78,00"},
      {"unnamed value", "", {kRegSz, text("default")}, "@=\"default\""},
  };
  // The store's file path must be the sandbox's file, as the last test but one checks.
  test::RegistrySandbox sandbox;
  ASSERT_EQ(registryStore().createKey(kKey), rc::Ok);
  for (const ValueCase& c : cases)
    ASSERT_EQ(registryStore().setValue(kKey, c.name, c.value.type, c.value.data), rc::Ok)
        << c.label;

  const std::string file = sandbox.fileText();
  // The text must begin with REGEDIT4 and an empty line, and the key needs its own bracketed
  // header line.
  EXPECT_EQ(file.rfind("REGEDIT4\n\n", 0), 0u);
  EXPECT_NE(file.find(std::string("\n[") + kKey + "]\n"), std::string::npos);
  sandbox.reload();
  for (const ValueCase& c : cases) {
    if (!c.line.empty()) {
      // Line feeds on both sides make the match a whole line rather than part of a longer one.
      EXPECT_NE(file.find("\n" + c.line + "\n"), std::string::npos) << c.label;
    }
    RegistryValue read;
    ASSERT_EQ(registryStore().queryValue(kKey, c.name, read), rc::Ok) << c.label;
    EXPECT_EQ(read, c.value) << c.label;
  }
  // Long byte lists are wrapped with continuation lines.
  for (std::size_t start = 0, end; (end = file.find('\n', start)) != std::string::npos;
       start = end + 1)
    EXPECT_LE(end - start, 80u);
}

// Lookups ignore case but keep the first spelling. The second write, as "VALUENAME", replaces the
// data yet leaves the name written as "ValueName" under "Software\\MixedCase".
TEST(RegistryFile, KeysAndValuesAreFoundIgnoringCaseAndKeepTheirSpelling) {
  test::RegistrySandbox sandbox;
  ASSERT_EQ(registryStore().createKey("HKEY_CURRENT_USER\\Software\\MixedCase"), rc::Ok);
  ASSERT_EQ(registryStore().setValue("hkey_current_user\\SOFTWARE\\mixedcase", "ValueName",
                                     kRegDword, Bytes{1, 0, 0, 0}),
            rc::Ok);
  ASSERT_EQ(registryStore().setValue("HKEY_CURRENT_USER\\Software\\MixedCase", "VALUENAME",
                                     kRegDword, Bytes{2, 0, 0, 0}),
            rc::Ok);
  sandbox.reload();
  RegistryValue read;
  ASSERT_EQ(registryStore().queryValue("HKEY_CURRENT_USER\\software\\MIXEDCASE", "valuename", read),
            rc::Ok);
  EXPECT_EQ(read.data, (Bytes{2, 0, 0, 0}));
  EXPECT_NE(sandbox.fileText().find(
                "[HKEY_CURRENT_USER\\Software\\MixedCase]\n\"ValueName\"=dword:00000002"),
            std::string::npos);
}

// A missing key gives kRegFileNotFound for reads, writes, value deletes and tree deletes alike, so
// setValue does not create the key.
TEST(RegistryFile, MissingKeysAndValuesAndBadNamesGiveWindowsErrors) {
  test::RegistrySandbox sandbox;
  RegistryValue read;
  EXPECT_EQ(registryStore().queryValue("HKEY_CURRENT_USER\\Nowhere", "x", read), kRegFileNotFound);
  EXPECT_EQ(registryStore().setValue("HKEY_CURRENT_USER\\Nowhere", "x", kRegDword, Bytes(4)),
            kRegFileNotFound);
  EXPECT_EQ(registryStore().deleteValue("HKEY_CURRENT_USER\\Nowhere", "x"), kRegFileNotFound);
  EXPECT_EQ(registryStore().deleteKeyTree("HKEY_CURRENT_USER\\Nowhere"), kRegFileNotFound);
  // An empty path, a key part of 256 characters, or a line feed in a key or value name each give
  // kRegInvalidParameter.
  EXPECT_EQ(registryStore().createKey(""), kRegInvalidParameter);
  EXPECT_EQ(registryStore().createKey("HKEY_CURRENT_USER\\" + std::string(256, 'k')),
            kRegInvalidParameter);
  EXPECT_EQ(registryStore().createKey("HKEY_CURRENT_USER\\line\nbreak"), kRegInvalidParameter);
  ASSERT_EQ(registryStore().createKey("HKEY_CURRENT_USER\\Here"), rc::Ok);
  EXPECT_EQ(registryStore().setValue("HKEY_CURRENT_USER\\Here", "a\nb", kRegDword, Bytes(4)),
            kRegInvalidParameter);
  EXPECT_EQ(registryStore().queryValue("HKEY_CURRENT_USER\\Here", "x", read), kRegFileNotFound);
}

// The tree is deleted through a path in lower case. The parent's value survives, and no text
// containing \B is left in the file.
TEST(RegistryFile, DeletingAKeyTreeRemovesEverythingBelowIt) {
  test::RegistrySandbox sandbox;
  ASSERT_EQ(registryStore().createKey("HKEY_CURRENT_USER\\A\\B\\C"), rc::Ok);
  ASSERT_EQ(registryStore().setValue("HKEY_CURRENT_USER\\A\\B\\C", "v", kRegBinary, Bytes{1}),
            rc::Ok);
  ASSERT_EQ(registryStore().setValue("HKEY_CURRENT_USER\\A", "keep", kRegBinary, Bytes{2}), rc::Ok);
  ASSERT_EQ(registryStore().deleteKeyTree("HKEY_CURRENT_USER\\a\\b"), rc::Ok);
  sandbox.reload();
  RegistryValue read;
  EXPECT_EQ(registryStore().queryValue("HKEY_CURRENT_USER\\A\\B\\C", "v", read), kRegFileNotFound);
  EXPECT_EQ(sandbox.fileText().find("\\B"), std::string::npos);
  EXPECT_EQ(registryStore().queryValue("HKEY_CURRENT_USER\\A", "keep", read), rc::Ok);
}

// The file mixes good lines with damaged ones: text that is no value, an unclosed string, a dword
// of nine digits, bad hex, a deletion marker, a continuation cut off by a header, a header without
// its closing bracket, and a string cut by the end of the file.
TEST(RegistryFile, DamagedLinesAreSkippedAndTheRestIsRead) {
  test::RegistrySandbox sandbox;
  // The first line has extra bytes before REGEDIT4 and a CR LF ending, and reading still goes on
  // past it.
  sandbox.writeText(
      "\xEF\xBB\xBFREGEDIT4\r\n"
      "\r\n"
      "; a comment\n"
      "[HKEY_CURRENT_USER\\Software\\Good]\n"
      "\"before\"=dword:00000001\n"
      "garbage that is no value\n"
      "\"unterminated\"=\"abc\n"
      "\"baddword\"=dword:123456789\n"
      "\"badhex\"=hex:01,zz\n"
      "\"deletion\"=-\n"
      "  \"indented\"  =  dword:2\n"
      "\"wrapped\"=hex:01,02,\\\n"
      "  03,04\n"
      "\"cut\"=hex:05,\\\n"
      "[HKEY_CURRENT_USER\\Software\\Next]\n"
      "\"after\"=\"yes\"\n"
      "[HKEY_CURRENT_USER\\Software\\Broken\n"
      "\"lost\"=dword:00000003\n"
      "[HKEY_CURRENT_USER\\Software\\Last]\n"
      "\"truncated\"=\"no end");
  sandbox.reload();

  struct Expect {
    const char* key;
    const char* name;
    RegistryValue value;
  };
  // The survivors show that blanks around the name and equals sign are allowed. A short dword such
  // as dword:2 is padded to four bytes, and a backslash at the end of a line joins the next line's
  // bytes.
  const std::vector<Expect> present = {
      {"HKEY_CURRENT_USER\\Software\\Good", "before", {kRegDword, {1, 0, 0, 0}}},
      {"HKEY_CURRENT_USER\\Software\\Good", "indented", {kRegDword, {2, 0, 0, 0}}},
      {"HKEY_CURRENT_USER\\Software\\Good", "wrapped", {kRegBinary, {1, 2, 3, 4}}},
      {"HKEY_CURRENT_USER\\Software\\Next", "after", {kRegSz, text("yes")}},
  };
  for (const Expect& e : present) {
    RegistryValue read;
    ASSERT_EQ(registryStore().queryValue(e.key, e.name, read), rc::Ok) << e.name;
    EXPECT_EQ(read, e.value) << e.name;
  }
  // A value whose continuation is cut by a header is dropped whole, and so is the string cut by
  // the end of the file.
  const std::vector<std::pair<const char*, const char*>> absent = {
      {"HKEY_CURRENT_USER\\Software\\Good", "unterminated"},
      {"HKEY_CURRENT_USER\\Software\\Good", "baddword"},
      {"HKEY_CURRENT_USER\\Software\\Good", "badhex"},
      {"HKEY_CURRENT_USER\\Software\\Good", "deletion"},
      {"HKEY_CURRENT_USER\\Software\\Good", "cut"},
      {"HKEY_CURRENT_USER\\Software\\Good", "lost"},  // a damaged header must not adopt values
      {"HKEY_CURRENT_USER\\Software\\Next", "lost"},
      {"HKEY_CURRENT_USER\\Software\\Last", "truncated"},
  };
  for (const auto& [key, name] : absent) {
    RegistryValue read;
    EXPECT_EQ(registryStore().queryValue(key, name, read), kRegFileNotFound) << key << " " << name;
  }

  // The next change writes a clean file that reads back without a skipped line.
  ASSERT_EQ(
      registryStore().setValue("HKEY_CURRENT_USER\\Software\\Last", "new", kRegDword, Bytes(4)),
      rc::Ok);
  RegistryNode reread;
  // A count of zero from parseRegistryText means the rewritten file dropped every damaged line and
  // kept the good keys.
  EXPECT_EQ(parseRegistryText(sandbox.fileText(), reread), 0u);
  EXPECT_NE(reread.find({"HKEY_CURRENT_USER", "Software", "Good"}), nullptr);
}

// Builds a tree in memory, formats it, and parses every prefix of the text from empty to whole.
// Each value whose lines all end inside a prefix must come back equal to the original.
TEST(RegistryFile, EveryTruncationKeepsTheValuesItHoldsWhole) {
  RegistryNode original;
  bool created = false;
  RegistryNode& key = original.addChild("HKEY_CURRENT_USER", created).addChild("Bravik", created);
  key.setValue("s", {kRegSz, text("text \"quoted\"")});
  key.setValue("d", {kRegDword, {1, 2, 3, 4}});
  key.setValue("b", {kRegBinary, Bytes(40, 0xab)});
  key.setValue("q", {kRegQword, Bytes(8, 0x11)});
  RegistryNode& sub = key.addChild("Sub", created);
  sub.setValue("", {kRegSz, text("unnamed")});
  const std::string full = formatRegistryText(original);

  for (std::size_t n = 0; n <= full.size(); ++n) {
    const std::string_view prefix(full.data(), n);
    RegistryNode parsed;
    parseRegistryText(prefix, parsed);
    // A value whose whole line (and continuation lines) lies in the prefix must be intact.
    for (const RegistryNode* node : {&key, &sub}) {
      const std::string header =
          "[HKEY_CURRENT_USER\\Bravik" + std::string(node == &sub ? "\\Sub" : "") + "]\n";
      for (const auto& [folded, named] : node->values()) {
        const std::string lead = named.name.empty() ? "@=" : "\"" + named.name + "\"=";
        // The search for the value's line starts at its own key's header, so a name is matched in
        // the right key.
        const std::size_t at = full.find(lead, full.find(header));
        std::size_t end = at;
        while ((end = full.find('\n', end)) != std::string::npos && full[end - 1] == '\\') ++end;
        // When that line feed is at index n or beyond it lies outside the prefix, and the value is
        // not checked.
        if (end == std::string::npos || end >= n) continue;
        std::vector<std::string_view> path = {"HKEY_CURRENT_USER", "Bravik"};
        if (node == &sub) path.push_back("Sub");
        const RegistryNode* found = parsed.find(path);
        ASSERT_NE(found, nullptr) << "prefix " << n;
        const RegistryValue* value = found->value(named.name);
        ASSERT_NE(value, nullptr) << "prefix " << n << " value " << named.name;
        EXPECT_EQ(*value, named.value) << "prefix " << n << " value " << named.name;
      }
    }
  }
}

// With the config folder set below a plain file, every write fails with kRegIoFailed. The value is
// still held in memory and reads back.
TEST(RegistryFile, AFolderThatCannotBeWrittenKeepsChangesInMemoryAndSays1016) {
  test::RegistrySandbox sandbox;
  const std::filesystem::path blocker = sandbox.dir() / "not-a-folder";
  test::writeFile(blocker, {1});
  setenv("BRAVIK_CONFIG_DIR", (blocker / "sub").c_str(), 1);
  registryStore().reload();
  EXPECT_EQ(registryStore().createKey("HKEY_CURRENT_USER\\X"), kRegIoFailed);
  EXPECT_EQ(registryStore().setValue("HKEY_CURRENT_USER\\X", "v", kRegDword, Bytes{9, 0, 0, 0}),
            kRegIoFailed);
  RegistryValue read;
  EXPECT_EQ(registryStore().queryValue("HKEY_CURRENT_USER\\X", "v", read), rc::Ok);
  EXPECT_EQ(read.data, (Bytes{9, 0, 0, 0}));
}

// Five writes must leave only registry.reg in the folder, with mode 0600: read and write for the
// owner alone.
TEST(RegistryFile, WritesLeaveNoTemporaryFilesAndFollowTheEnvironment) {
  test::RegistrySandbox sandbox;
  EXPECT_EQ(registryStore().filePath(), sandbox.file());
  for (std::uint8_t i = 0; i < 5; ++i)
    ASSERT_EQ(registryStore().createKey("HKEY_CURRENT_USER\\K" + std::to_string(i)), rc::Ok);
  std::size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(sandbox.dir().path())) {
    EXPECT_EQ(entry.path().filename(), "registry.reg");
    ++entries;
  }
  EXPECT_EQ(entries, 1u);
  struct stat info {};
  ASSERT_EQ(stat(sandbox.file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // Without BRAVIK_CONFIG_DIR, the file lies under XDG_CONFIG_HOME in Ternwick/Bravik.
  unsetenv("BRAVIK_CONFIG_DIR");
  setenv("XDG_CONFIG_HOME", sandbox.dir().path().c_str(), 1);
  registryStore().reload();
  EXPECT_EQ(registryStore().filePath(), sandbox.dir() / "Ternwick" / "Bravik" / "registry.reg");
  setenv("BRAVIK_CONFIG_DIR", sandbox.dir().path().c_str(), 1);
}

// Four threads each create their own key and write ten dwords at the same time. After a reload all
// forty values must be found, so no thread's change may be lost to another's write.
TEST(RegistryFile, ChangesFromManyThreadsAllReachTheFile) {
  test::RegistrySandbox sandbox;
  constexpr int kThreads = 4, kValues = 10;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      const std::string key = "HKEY_CURRENT_USER\\T" + std::to_string(t);
      // Results are not checked inside the threads, and the reads after the join do the checking.
      registryStore().createKey(key);
      for (int v = 0; v < kValues; ++v)
        registryStore().setValue(
            key, "v" + std::to_string(v), kRegDword,
            Bytes{static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(v), 0, 0});
    });
  for (std::thread& thread : threads) thread.join();
  sandbox.reload();
  for (int t = 0; t < kThreads; ++t)
    for (int v = 0; v < kValues; ++v) {
      RegistryValue read;
      ASSERT_EQ(registryStore().queryValue("HKEY_CURRENT_USER\\T" + std::to_string(t),
                                           "v" + std::to_string(v), read),
                rc::Ok);
      EXPECT_EQ(read.data,
                (Bytes{static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(v), 0, 0}));
    }
}

}  // namespace
}  // namespace bravik::platform
