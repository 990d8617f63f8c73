// The backup writer of encrypted files: what the producer hands out lands in path + ".$efs", and
// the first error, the producer's or the file's, ends the write.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/EncryptedFileApi.h"
#include "tests/support/Fixtures.h"

namespace bravik::platform {
namespace {

// Hands out `total` bytes (byte i is i mod 253) in pieces of at most `step`, then `last`.
struct CountingProducer {
  // The producer finishes with `end` once every byte is out: rc::Ok makes a clean finish, any
  // other code is the producer's error.
  CountingProducer(std::uint32_t size, std::uint32_t piece, ResultCode end = rc::Ok)
      : total(size), step(piece), last(end) {}
  std::uint32_t total;
  std::uint32_t step;
  ResultCode last;
  // Bytes handed out so far; each piece starts at this index, so the i mod 253 pattern carries on
  // across calls.
  std::uint32_t done = 0;
  // The buffer length offered on each call, recorded before it is cut to what was taken.
  std::vector<std::uint32_t> asked;

  ResultCode operator()(std::uint8_t* buffer, std::uint32_t& length) {
    asked.push_back(length);
    // Example: total 1000 and step 300 with a large buffer give 300, 300, 300 and 100, then a
    // zero-length call that returns `last`.
    const std::uint32_t take = std::min({length, step, total - done});
    for (std::uint32_t i = 0; i < take; ++i) buffer[i] = static_cast<std::uint8_t>((done + i) % 253);
    done += take;
    length = take;
    return take == 0 ? last : rc::Ok;
  }
};

std::vector<std::uint8_t> counted(std::uint32_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i % 253);
  return bytes;
}

TEST(EncryptedFileApi, WritesWhatTheProducerHandsOutIntoTheBackupFile) {
  test::TempDir dir;
  // 40000 bytes take several calls for every step, and 7 takes over five thousand short ones;
  // however little the producer returned, each request is again a full kPieceBytes.
  for (const std::uint32_t step : {0x4000u, 100000u, 7u}) {
    CountingProducer producer{40000, step};
    EncryptedFileApi api;
    ASSERT_EQ(api.openForImport((dir / "f").string()), rc::Ok);
    // std::ref lets the writer call this producer object itself, so `asked` and `done` can be read
    // back after the write.
    ASSERT_EQ(api.writeRaw(std::ref(producer)), rc::Ok);
    api.close();
    EXPECT_FALSE(std::filesystem::exists(dir / "f")) << "the plain file is the caller's";
    EXPECT_EQ(test::readFile(dir / "f.$efs"), counted(40000)) << step;
    for (const std::uint32_t asked : producer.asked) EXPECT_EQ(asked, EncryptedFileApi::kPieceBytes);
  }
}

TEST(EncryptedFileApi, FirstErrorEndsTheWrite) {
  test::TempDir dir;
  EncryptedFileApi api;
  CountingProducer failing{1000, 300, rc::WinDataError};
  ASSERT_EQ(api.openForImport((dir / "f").string()), rc::Ok);
  EXPECT_EQ(api.writeRaw(std::ref(failing)), rc::WinDataError);
  api.close();
  EXPECT_EQ(test::readFile(dir / "f.$efs"), counted(1000)) << "what came before the error stays";

  // Writes through a link to /dev/full fail with ENOSPC on Linux, which the writer reports as
  // rc::WinDiskFull.
  std::filesystem::create_symlink("/dev/full", dir / "full.$efs");
  CountingProducer producer{1000, 1000};
  // The same api object opens again after close.
  ASSERT_EQ(api.openForImport((dir / "full").string()), rc::Ok);
  EXPECT_EQ(api.writeRaw(std::ref(producer)), rc::WinDiskFull);
  api.close();

  EXPECT_EQ(api.openForImport((dir / "missing" / "f").string()), 2u) << "no such folder";
  EXPECT_EQ(api.writeRaw(std::ref(producer)), 6u) << "nothing open";
}

}  // namespace
}  // namespace bravik::platform
