// The debug log: the byte layout of hex dumps, when the file is created, truncated or left alone,
// the default place of "_log.txt", and the start-up step for the argument "debug".
#include "services/DebugLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "services/ResourceLibrary.h"
#include "app/Startup.h"
#include "platform/WriteOnlyFile.h"
#include "tests/app/settings/RegistrySandbox.h"
#include "tests/support/Fixtures.h"

namespace bravik {
namespace {

namespace fs = std::filesystem;

// Column header of every dump: five spaces over the row offset column, then the sixteen byte
// columns; every line ends in CR LF.
const std::string kHeader = "     00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  \r\n";
const std::string kRule =
    "-----------------------------------------------------------------------\r\n";

std::string spaces(std::size_t n) { return std::string(n, ' '); }

// Reads the whole file as raw bytes, so CR LF pairs and high bytes compare exactly.
std::string fileText(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = test::readFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
 public:
  // The old value is saved before the change so the destructor can restore it, or unset the name
  // if it had none; a null value unsets the variable for the scope.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

struct DumpCase {
  const char* label;
  std::optional<std::string_view> title;
  std::vector<std::uint8_t> bytes;
  std::string expected;
};

TEST(DebugLogHexDump, LayoutsAreByteExact) {
  // Each missing byte of a short row is three spaces, so three bytes leave 13 columns (39 spaces)
  // before the two spaces that lead the character column. Bytes 0x20 to 0x7F print as themselves
  // and the rest as dots. No title gives no title line, while an empty title still gives an empty
  // line.
  const DumpCase cases[] = {
      {"empty with title", "File Record Dump", {},
       "\r\nFile Record Dump\r\n" + kHeader + kRule + "\r\n\r\n"},
      {"three bytes, partial row", std::nullopt, {0x41, 0x0A, 0x42},
       "\r\n" + kHeader + kRule + "0000 41 0A 42 " + spaces(13 * 3) + "  A.B" + "\r\n\r\n"},
      {"one full row", std::nullopt,
       {0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E,
        0x3F},
       "\r\n" + kHeader + kRule +
           "0000 30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F   0123456789:;<=>?\r\n" +
           "\r\n\r\n"},
      {"a full row and one byte", "",
       {0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E,
        0x4F, 0xA5},
       "\r\n\r\n" + kHeader + kRule +
           "0000 40 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F   @ABCDEFGHIJKLMNO\r\n" +
           "0010 A5 " + spaces(15 * 3) + "  ." + "\r\n\r\n"},
      {"character rule", std::nullopt, {0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xFF, 0x00},
       "\r\n" + kHeader + kRule + "0000 1F 20 7E 7F 80 FF 00 " + spaces(9 * 3) + "  . ~\x7F..." +
           "\r\n\r\n"},
  };
  test::TempDir dir;
  for (const DumpCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(hexDumpText(c.title, c.bytes), c.expected);

    const fs::path path = dir / "dump.log";
    {
      // The log lives in its own scope so it is destroyed, closing the file, before the file is
      // read back; the path is reused, so each case also relies on opening truncating the file.
      DebugLog log;
      log.setEnabled(true);
      log.open(true, path.string());
      ASSERT_TRUE(log.isOpen());
      log.hexDump(c.title, c.bytes);
    }
    EXPECT_EQ(fileText(path), c.expected);
  }
}

TEST(DebugLogHexDump, RowIndexesGrowPastFourDigits) {
  // 0x10010 bytes make 4097 rows; the last starts at 0x10000, whose index takes five lowercase hex
  // digits, and no row starts at the end offset.
  const std::vector<std::uint8_t> bytes(0x10010, 0x61);
  const std::string text = hexDumpText(std::nullopt, bytes);
  EXPECT_NE(text.find("\r\nfff0 61 "), std::string::npos);
  EXPECT_NE(text.find("\r\n10000 61 "), std::string::npos);
  EXPECT_EQ(text.find("\r\n10010 "), std::string::npos);
}

TEST(DebugLog, WritesFormattedLinesWithTypedArguments) {
  test::TempDir dir;
  const fs::path path = dir / "log.txt";
  {
    DebugLog log;
    log.setEnabled(true);
    log.open(true, path.string());
    log.write("raw");
    log.newLine();
    // Arguments go in a braced list; printf adds no line end, while printLine appends CR LF.
    log.printf("%s=%u ", {"clusters", 4096u});
    log.printLine("0x%08X", {0xBEEFu});
    // A format that asks for more than it is given prints nothing for the missing arguments.
    log.printLine("%s and %d and %s", {"one"});
  }
  EXPECT_EQ(fileText(path), "raw\r\nclusters=4096 0x0000BEEF\r\none and  and \r\n");
}

TEST(DebugLog, OpeningAnOpenLogNeitherTruncatesNorMovesIt) {
  test::TempDir dir;
  const fs::path path = dir / "log.txt";
  const fs::path other = dir / "other.txt";
  test::writeFile(path, {'o', 'l', 'd'});

  // Opening truncates an existing file, and a second open while the log is open is ignored
  // whatever the path, so other.txt is never created.
  DebugLog log;
  log.setEnabled(true);
  log.open(true, path.string());
  EXPECT_EQ(fileText(path), "") << "an existing file is created anew";
  log.write("first ");
  log.open(true, path.string());
  log.open(true, other.string());
  log.write("second");
  EXPECT_FALSE(fs::exists(other));
  EXPECT_EQ(fileText(path), "first second");

  // Closing drops later writes, and opening again truncates what was written before.
  log.open(false);
  EXPECT_FALSE(log.isOpen());
  log.write("after close");
  log.open(true, path.string());
  log.write("again");
  EXPECT_EQ(fileText(path), "again");
}

TEST(DebugLog, ADisabledLogCreatesNothingAndIgnoresEvenClosing) {
  test::TempDir dir;
  const fs::path path = dir / "log.txt";

  // A log starts disabled; while disabled, open, writes, dumps and even open(false) are ignored,
  // but a file opened earlier stays open and takes writes again once re-enabled.
  DebugLog log;
  EXPECT_FALSE(log.enabled());
  log.open(true, path.string());
  log.printLine("nothing");
  EXPECT_FALSE(log.isOpen());
  EXPECT_FALSE(fs::exists(path));

  log.setEnabled(true);
  log.open(true, path.string());
  log.write("a");
  log.setEnabled(false);
  log.write("b");
  log.hexDump("ignored", std::vector<std::uint8_t>{1, 2});
  log.open(false);
  EXPECT_TRUE(log.isOpen()) << "disabling does not close, and a disabled log ignores closing";
  log.setEnabled(true);
  log.write("c");
  EXPECT_EQ(fileText(path), "ac");
}

TEST(DebugLog, AFileThatCannotBeCreatedLeavesTheLogClosed) {
  test::TempDir dir;
  test::writeFile(dir / "plain-file", {'x'});
  // One path lies under a missing folder and one under a plain file; in both the log stays closed
  // and later writes create nothing.
  for (const fs::path& path : {dir / "missing" / "log.txt", dir / "plain-file" / "log.txt"}) {
    SCOPED_TRACE(path.string());
    DebugLog log;
    log.setEnabled(true);
    log.open(true, path.string());
    EXPECT_FALSE(log.isOpen());
    log.write("text");
    log.printLine("%d", {1});
    log.hexDump(std::nullopt, std::vector<std::uint8_t>{1});
    EXPECT_FALSE(fs::exists(path));
  }
}

TEST(WriteOnlyFile, ReportsWindowsErrorNumbers) {
  test::TempDir dir;
  test::writeFile(dir / "plain-file", {'x'});
  platform::WriteOnlyFile file;
  // The test expects Windows error numbers: 6 for writing with no open file, 2 for a missing
  // folder, 3 when a path part is a plain file, and 0 for success.
  EXPECT_EQ(file.write("x"), 6u);  // invalid handle
  EXPECT_EQ(file.create((dir / "missing" / "f").string()), 2u);
  EXPECT_EQ(file.create((dir / "plain-file" / "f").string()), 3u);
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(file.create((dir / "f").string()), 0u);
  EXPECT_EQ(file.write("bytes"), 0u);
  file.close();
  EXPECT_EQ(fileText(dir / "f"), "bytes");
}

TEST(DebugLogPlace, BesideTheProgramWhenWritableElseInTheStateFolder) {
  test::TempDir home;
  test::TempDir state;
  // HOME points at a temporary folder so any fallback under it is created there; that folder is
  // writable, so it also serves as the program folder.
  const ScopedEnv homeEnv("HOME", home.path().c_str());
  const std::string unwritable = (home / "no-such-folder").string();

  {
    const ScopedEnv xdg("XDG_STATE_HOME", state.path().c_str());
    EXPECT_EQ(defaultDebugLogPath(home.path().string()), home.path().string() + "/_log.txt");
    // A program folder that does not exist moves the log under XDG_STATE_HOME, whose new top
    // folder gets owner-only permissions.
    EXPECT_EQ(defaultDebugLogPath(unwritable),
              state.path().string() + "/Ternwick/Bravik/_log.txt");
    EXPECT_TRUE(fs::is_directory(state / "Ternwick/Bravik"));
    EXPECT_EQ(fs::status(state / "Ternwick").permissions(), fs::perms::owner_all);
  }
  // An unset or relative XDG_STATE_HOME is not used; the log goes under HOME/.local/state instead.
  for (const char* xdg : {static_cast<const char*>(nullptr), "relative/state"}) {
    SCOPED_TRACE(xdg ? xdg : "unset");
    const ScopedEnv env("XDG_STATE_HOME", xdg);
    EXPECT_EQ(defaultDebugLogPath(unwritable),
              home.path().string() + "/.local/state/Ternwick/Bravik/_log.txt");
    EXPECT_TRUE(fs::is_directory(home / ".local/state/Ternwick/Bravik"));
  }
}

TEST(DebugLogStartUp, TheDebugArgumentOpensTheProgramLog) {
  ASSERT_TRUE(resources().load());
  test::RegistrySandbox sandbox;
  test::TempDir home;
  test::TempDir state;
  const ScopedEnv homeEnv("HOME", home.path().c_str());
  const ScopedEnv xdg("XDG_STATE_HOME", state.path().c_str());

  ApplicationContext plain;
  const char* plainArgs[] = {"bravik"};
  ASSERT_TRUE(startUp(plain, 1, plainArgs));
  EXPECT_FALSE(programLog().enabled());
  EXPECT_FALSE(programLog().isOpen());

  ApplicationContext debug;
  // The argument is given in capitals, and start-up still accepts it.
  const char* debugArgs[] = {"bravik", "DEBUG"};
  ASSERT_TRUE(startUp(debug, 2, debugArgs));
  EXPECT_TRUE(programLog().enabled());
  EXPECT_TRUE(programLog().isOpen());
  // defaultDebugLogPath() with no argument gives the path the started log opened, which the
  // written line confirms.
  const fs::path logPath = defaultDebugLogPath();
  programLog().printLine("started");
  EXPECT_EQ(fileText(logPath), "started\r\n");

  // programLog() is shared by both contexts and outlives the test, so it is closed, disabled and
  // its file removed before later tests.
  programLog().open(false);
  programLog().setEnabled(false);
  fs::remove(logPath);
}

}  // namespace
}  // namespace bravik
