// sectors --find and --find-hex over an image file holding a pattern at chosen offsets: across
// the search's 64 KiB blocks, overlapping, at the very end; answers checked against grep.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "tests/cli/CliProcess.h"
#include "tests/support/Fixtures.h"

namespace bravik::test {
namespace {

// 600 sectors of 512 bytes is 307200 bytes, more than four 64 KiB blocks, so block boundaries are
// crossed several times.
constexpr std::size_t kImageBytes = 600 * 512;

// Reads whitespace-separated integers and stops at the first token that is not a number.
std::vector<std::uint64_t> offsetsIn(const std::string& out) {
  std::vector<std::uint64_t> offsets;
  std::istringstream lines(out);
  for (std::uint64_t value = 0; lines >> value;) offsets.push_back(value);
  return offsets;
}

class SectorsFindCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The space filling holds none of the patterns; the four placements are 1000, 65534 (across
    // the first block boundary), 196606 (across the third) and 307194 (ending at the last byte).
    std::vector<std::uint8_t> bytes(kImageBytes, 0x20);
    for (const std::size_t at : {std::size_t{1000}, std::size_t{65534}, std::size_t{65536 * 3 - 2}, kImageBytes - 6})
      std::memcpy(bytes.data() + at, "Needle", 6);
    // Mixed case here: case-insensitive "needle" matches at 5000, and the repeated tail gives the
    // two hex hits at 5002 and 5006.
    std::memcpy(bytes.data() + 5000, "nEEDLEEDLE", 10);
    image_ = (dir_.path() / "needles.img").string();
    writeFile(image_, bytes);
  }
  TempDir dir_;
  std::string image_;
};

TEST_F(SectorsFindCliTest, PrintsEveryOffsetFromStartUpToTheLimit) {
  const ProcessResult all = runCli({"sectors", image_, "0", "100", "--find", "needle"});
  ASSERT_EQ(all.exitCode, 0) << all.err;
  const std::vector<std::uint64_t> expected = {1000, 5000, 65534, 65536 * 3 - 2, kImageBytes - 6};
  EXPECT_EQ(offsetsIn(all.out), expected);

  // The case-sensitive search agrees with grep's byte offsets.
  const ProcessResult exact = runCli({"sectors", image_, "0", "100", "--find", "Needle", "--match-case"});
  // grep prints "offset:match" per line and cut keeps the offset, so the CLI's output must match
  // it byte for byte.
  const std::vector<std::uint8_t> grep = commandOutput("grep -o -b -a -F Needle '" + image_ + "' | cut -d: -f1");
  EXPECT_EQ(exact.out, std::string(grep.begin(), grep.end()));
  EXPECT_EQ(offsetsIn(exact.out).size(), 4u);

  // From sector 10 on, at most two; overlapping matches of a hexadecimal pattern.
  EXPECT_EQ(offsetsIn(runCli({"sectors", image_, "10", "2", "--find", "NEEDLE"}).out),
            (std::vector<std::uint64_t>{65534, 65536 * 3 - 2}));
  EXPECT_EQ(offsetsIn(runCli({"sectors", image_, "9", "5", "--find-hex", "45444C45"}).out),
            (std::vector<std::uint64_t>{5002, 5006}));
  // Spaced lower-case hex is accepted; hits fall two bytes into each "Needle" after sector 9 and
  // none in the run at 5000, so bytes are compared exactly.
  EXPECT_EQ(offsetsIn(runCli({"sectors", image_, "9", "5", "--find-hex", "65 64 6c 65"}).out),
            (std::vector<std::uint64_t>{65536, 65536 * 3, kImageBytes - 4}));
}

// A non-hex digit, or both search options together, is refused with usage status 2.
TEST_F(SectorsFindCliTest, RefusesMalformedPatterns) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--find-hex", "zz"}, {"--find", "a", "--find-hex", "41"}}) {
    std::vector<std::string> command = {"sectors", image_, "0", "1"};
    command.insert(command.end(), args.begin(), args.end());
    EXPECT_EQ(runCli(command).exitCode, 2);
  }
  // A start sector beyond the 600-sector image prints no offsets.
  EXPECT_EQ(runCli({"sectors", image_, "99999", "1", "--find", "x"}).out, "");
}

}  // namespace
}  // namespace bravik::test
