// The cryptback program on a pseudo-terminal, restoring onto an efs_raw mount that the test
// makes: folder and recursive runs answered key by key at the overwrite questions (which files
// are restored, which kept, the questions and "Skip" lines printed, keys read without echo, the
// exit code), and hostile backups, each of which ends in an error line while the run goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "tests/cryptback/BackupBytes.h"
#include "tests/cryptback/EfsRawMount.h"
#include "tests/cryptback/TerminalRun.h"
#include "tests/support/Fixtures.h"

namespace bravik::test {
namespace {

namespace fs = std::filesystem;

const std::string kQuestion = "Y(es)/N(o)/A(ll)/S(kip all)?\n";
const std::string kPressAnyKey = "Press any key\n";
const std::vector<std::uint8_t> kOldContent{'o', 'l', 'd', '\n'};

std::string cryptback() { return binDir().string() + "/cryptback"; }

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// The output lines that are none of the program's: a typed key echoed by the terminal shows up
// as one of these (or at the start of one).
std::vector<std::string> foreignLines(const std::string& output) {
  const char* known[] = {"cryptback ", "/", "Overwrite /", "Y(es)/N(o)/A(ll)/S(kip all)?", "Skip",
                         "Press any key", "Error: ", "Writing error :"};
  std::vector<std::string> foreign;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);)
    if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return line.rfind(k, 0) == 0; }))
      foreign.push_back(line);
  return foreign;
}

// A backup in the source folder and its restored file in the destination folder.
struct Backup {
  const char* name;  // below both folders, without ".$efs"
  std::uint32_t size;
  bool existsBefore;  // the destination holds an older file of that name before the run
};
constexpr Backup kBackups[] = {
    {"a.txt", 1000, true},
    {"b.bin", 70000, false},
    {"c.txt", 1, true},
    {"sub/d.doc", 3584, true},  // whole 512-byte blocks: no padding
};

struct Script {
  const char* name;
  const char* recursionSwitch;  // "" for a run of the top folder alone
  const char* keys;
  // Per backup, in kBackups order: 'w' restored from its backup, 'k' the older file kept.
  const char* outcome;
  std::size_t questions;  // overwrite questions asked
  std::size_t skips;      // "Skip" lines
};

const Script kScripts[] = {
    {"all at the first question", "-r", "a", "wwww", 1, 0},
    {"skip all at the first question", "/R", "s", "kwkk", 1, 2},
    {"yes, then no; the top folder alone", "", "yn", "wwkk", 2, 0},
    {"no, another key, then a capital yes", "r", "nxY", "kwkw", 3, 0},
    {"yes, then a capital all", "/r", "yA", "wwww", 2, 0},
};

class CryptbackTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    mount_ = std::make_unique<EfsRawMount>(dir_.path());
    if (!mount_->mounted()) GTEST_SKIP() << mount_->whyNot();
    fs::create_directories(dir_ / "bk" / "sub");
  }

  fs::path source(const char* name) const { return dir_ / ("bk/" + std::string(name) + ".$efs"); }
  fs::path destination(const char* name) const { return mount_->path() / "out" / name; }

  TempDir dir_;
  std::unique_ptr<EfsRawMount> mount_;
};

TEST_F(CryptbackTerminal, FolderRunsFollowTheOverwriteAnswers) {
  std::vector<std::vector<std::uint8_t>> stored;
  for (std::size_t i = 0; i < std::size(kBackups); ++i) {
    stored.push_back(storedData(0x20000, static_cast<std::uint8_t>(11 * i + 5)));
    writeFile(source(kBackups[i].name), backupOf(stored[i], kBackups[i].size, metadataOf(120 + 8 * i)));
  }
  for (const Script& script : kScripts) {
    SCOPED_TRACE(script.name);
    fs::remove_all(mount_->path() / "out");
    fs::create_directories(mount_->path() / "out" / "sub");
    for (const Backup& b : kBackups)
      if (b.existsBefore) writeFile(destination(b.name), kOldContent);

    std::vector<std::string> arguments{(dir_ / "bk").string(), (mount_->path() / "out").string()};
    if (*script.recursionSwitch) arguments.insert(arguments.begin(), script.recursionSwitch);
    const TerminalRun run = runOnTerminal(cryptback(), arguments, script.keys, {kQuestion});

    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.keysTyped, std::strlen(script.keys)) << run.output;
    EXPECT_EQ(run.keysWithEcho, 0u) << "keys must be read one at a time without echo";
    EXPECT_EQ(foreignLines(run.output), std::vector<std::string>{}) << run.output;
    EXPECT_EQ(occurrences(run.output, kQuestion), script.questions) << run.output;
    EXPECT_EQ(occurrences(run.output, "\nSkip\n"), script.skips) << run.output;
    const std::string first = destination(kBackups[0].name).string();
    EXPECT_NE(run.output.find(source(kBackups[0].name).string() + " --> " + first + "\nOverwrite " + first + "?\n" +
                              kQuestion),
              std::string::npos)
        << run.output;
    for (std::size_t i = 0; i < std::size(kBackups); ++i) {
      const Backup& b = kBackups[i];
      const bool visited = *script.recursionSwitch || std::strchr(b.name, '/') == nullptr;
      EXPECT_EQ(run.output.find(source(b.name).string() + " --> " + destination(b.name).string() + "\n") !=
                    std::string::npos,
                visited)
          << b.name << "\n" << run.output;
      if (script.outcome[i] == 'k') {
        EXPECT_EQ(readFile(destination(b.name)), kOldContent) << b.name;
        continue;
      }
      EXPECT_EQ(readFile(destination(b.name)), rawReadOf(stored[i], b.size)) << b.name;
      EXPECT_EQ(extendedAttribute(destination(b.name), "user.ntfs.efsinfo"), metadataOf(120 + 8 * i)) << b.name;
    }
  }
}

TEST_F(CryptbackTerminal, HostileBackupsEndInAnErrorLineAndTheRunGoesOn) {
  const auto stored = storedData(0x20000);
  const auto good = backupOf(stored, 70000, metadataOf(96));
  // Offsets in `good`: 50 the key block, 162 the stream header, 204 the first segment (its data
  // sizes at 232 and 236).
  auto with32 = [&](std::initializer_list<std::pair<std::size_t, std::uint32_t>> fields) {
    auto bad = good;
    for (const auto& [at, value] : fields)
      for (int i = 0; i < 4; ++i) bad[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bad;
  };
  auto cut = [&](std::size_t length) { return std::vector<std::uint8_t>(good.begin(), good.begin() + length); };
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* reason;
  } hostile[] = {
      {"empty", {}, "the backup ends inside the header"},
      {"cut-in-header", cut(30), "the backup ends inside the header"},
      {"cut-in-keys", cut(100), "the backup ends inside the key data"},
      {"cut-in-segment", cut(good.size() - 100), "the backup ends inside a segment"},
      {"segment-too-long", with32({{204, 0x7FFFFFF0}}), "a segment's length does not match its parts"},
      {"segment-too-short", with32({{204, 40}}), "a segment's length does not match its parts"},
      {"segment-sizes-differ", with32({{232, 1000}}), "a segment's two sizes differ"},
      {"segment-over-64k", with32({{232, 0x10001}, {236, 0x10001}}), "a segment's sizes are not a segment's"},
      {"key-length-wrong", with32({{50, 0x1000}}), "the key data's length does not match its block"},
      {"key-block-huge", with32({{50, 0xFFFFFFF0}}), "the key data is too long"},
  };
  for (const auto& h : hostile) writeFile(dir_ / ("bk/" + std::string(h.name) + ".$efs"), h.bytes);
  writeFile(source("zz-good"), good);

  const std::string keys(std::size(hostile), ' ');
  const TerminalRun run =
      runOnTerminal(cryptback(), {(dir_ / "bk").string(), (mount_->path() / "out").string()}, keys, {kPressAnyKey});
  EXPECT_EQ(run.signal, 0) << run.output;
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.keysTyped, std::size(hostile)) << run.output;
  for (const auto& h : hostile) {
    const fs::path from = dir_ / ("bk/" + std::string(h.name) + ".$efs");
    EXPECT_NE(run.output.find("Error: " + from.string() + " is not an encrypted-file backup: " + h.reason +
                              "\nWriting error :13\n" + kPressAnyKey),
              std::string::npos)
        << h.name << "\n" << run.output;
    EXPECT_FALSE(fs::exists(destination(h.name))) << h.name;
  }
  EXPECT_EQ(readFile(destination("zz-good")), rawReadOf(stored, 70000)) << run.output;
}

}  // namespace
}  // namespace bravik::test
