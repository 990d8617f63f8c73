// The signal-safe pieces of the crash reporter: reading memory that may not be mapped, the walk
// of a frame chain built by hand, the file and offset of a code address, the system's
// description.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <fstream>
#include <vector>

#include "base/SignalSafeText.h"
#include "platform/FrameWalk.h"
#include "platform/ModuleOffsets.h"
#include "platform/OsDescription.h"
#include "platform/SafeMemory.h"
#include "tests/support/Fixtures.h"

namespace bravik::platform {
namespace {

std::uint64_t addressOf(const void* p) { return reinterpret_cast<std::uint64_t>(p); }

TEST(SafeMemory, ReadsMappedMemoryAndRefusesUnmappedMemory) {
  prepareSafeMemoryReads();
  const std::uint32_t value = 0xA1B2C3D4;
  std::uint32_t copy = 0;
  EXPECT_TRUE(readMemorySafely(addressOf(&value), &copy, sizeof copy));
  EXPECT_EQ(copy, value);
  EXPECT_FALSE(readMemorySafely(0, &copy, sizeof copy));
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(page, MAP_FAILED);
  EXPECT_FALSE(readMemorySafely(addressOf(page), &copy, sizeof copy));
  munmap(page, 4096);
}

TEST(FrameWalk, FollowsTheChainUntilAnUnreadableOrMisalignedFramePointer) {
  prepareSafeMemoryReads();
  // Three records: each holds the next one's address and a return address.
  alignas(16) std::uint64_t records[3][2];
  records[0][0] = addressOf(records[1]);
  records[0][1] = 0x2000;
  records[1][0] = addressOf(records[2]);
  records[1][1] = 0x3000;
  records[2][0] = 0;  // the chain's end: the null frame pointer is not readable
  records[2][1] = 0x4000;
  CrashFrame frames[kMaxCrashFrames];
  ASSERT_EQ(walkFrames(0x1000, addressOf(records[0]), frames, kMaxCrashFrames), 3u);
  EXPECT_EQ(frames[0].codeAddress, 0x1000u);
  EXPECT_EQ(frames[1].codeAddress, 0x2000u);
  EXPECT_EQ(frames[2].codeAddress, 0x3000u);
  EXPECT_EQ(frames[2].framePointer, addressOf(records[2]));

  records[1][0] = addressOf(records[2]) + 4;  // misaligned: the second frame is the last
  EXPECT_EQ(walkFrames(0x1000, addressOf(records[0]), frames, kMaxCrashFrames), 2u);
  EXPECT_EQ(walkFrames(0x1000, 0, frames, kMaxCrashFrames), 0u);

  // A record that names itself: a loop, not a caller's frame.
  records[0][0] = addressOf(records[0]);
  EXPECT_EQ(walkFrames(0x1000, addressOf(records[0]), frames, kMaxCrashFrames), 1u);

  // A chain longer than the table keeps the table's size.
  std::vector<std::uint64_t> chain(2 * 300);
  for (std::size_t i = 0; i + 1 < 300; ++i) {
    chain[2 * i] = addressOf(&chain[2 * (i + 1)]);
    chain[2 * i + 1] = 0x5000 + i;
  }
  EXPECT_EQ(walkFrames(0x1000, addressOf(chain.data()), frames, kMaxCrashFrames), kMaxCrashFrames);
  EXPECT_EQ(frames[199].codeAddress, 0x5000u + 198);
}

TEST(ModuleOffsets, NamesTheFileAndTheOffsetFromItsLoadAddress) {
  test::TempDir dir;
  const std::string maps = (dir.path() / "maps").string();
  std::ofstream(maps) << "55d000000000-55d000001000 r--p 00000000 08:01 42   /usr/bin/bravik\n"
                         "55d000001000-55d000005000 r-xp 00001000 08:01 42   /usr/bin/bravik\n"
                         "7f0000000000-7f0000002000 rw-p 00000000 00:00 0 \n"
                         "7f1000000000-7f1000010000 r-xp 00020000 08:01 77   /lib/libc.so.6\n";
  const std::uint64_t addresses[] = {0x55d000001234, 0x7f0000000100, 0x7f1000000010, 0x10};
  ModuleOffset found[4];
  findModuleOffsets(addresses, 4, found, maps.c_str());
  EXPECT_TRUE(found[0].found);
  EXPECT_STREQ(found[0].path, "/usr/bin/bravik");
  EXPECT_EQ(found[0].offset, 0x1234u);
  EXPECT_FALSE(found[1].found);  // anonymous memory
  EXPECT_STREQ(found[2].path, "/lib/libc.so.6");
  EXPECT_EQ(found[2].offset, 0x20010u);
  EXPECT_FALSE(found[3].found);
}

TEST(OsDescription, NamesTheDistributionAndTheKernel) {
  test::TempDir dir;
  const std::string release = (dir.path() / "os-release").string();
  std::ofstream(release) << "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n";
  const std::string text = describeOperatingSystem(release);
  EXPECT_EQ(text.rfind("Debian GNU/Linux 12 (bookworm) (Linux ", 0), 0u) << text;
  EXPECT_EQ(describeOperatingSystem((dir.path() / "none").string()).rfind("Linux (Linux ", 0), 0u);
}

TEST(SignalSafeText, FormatsHexAndDecimalAndCutsAtTheCapacity) {
  char buffer[24];
  SignalSafeText text(buffer, sizeof buffer);
  text.hex(0xBEEF, 8).add(' ').decimal(0).add(' ').decimal(1234567);
  EXPECT_STREQ(text.text(), "0000BEEF 0 1234567");
  text.add("0123456789");
  EXPECT_EQ(text.size(), sizeof buffer - 1);
  EXPECT_STREQ(text.text(), "0000BEEF 0 123456701234");
}

}  // namespace
}  // namespace bravik::platform
