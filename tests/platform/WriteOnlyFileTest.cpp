// Skipped ranges and set sizes of written files: zeros on reading, holes where the file system
// keeps them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/WriteOnlyFile.h"
#include "tests/support/Fixtures.h"

namespace bravik {
namespace {

std::string contentOf(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = test::readFile(path);
  return std::string(bytes.begin(), bytes.end());
}

TEST(WriteOnlyFile, SkippedBytesReadAsZerosAndSetSizeEndsTheFile) {
  test::TempDir dir;
  platform::WriteOnlyFile file;
  EXPECT_EQ(file.skip(1), 6u) << "no file open";
  EXPECT_EQ(file.setSize(1), 6u);
  const std::string path = (dir / "f").string();
  ASSERT_EQ(file.create(path), 0u);
  ASSERT_EQ(file.write("ab"), 0u);
  ASSERT_EQ(file.skip(3), 0u);
  ASSERT_EQ(file.write("c"), 0u);
  ASSERT_EQ(file.skip(4), 0u);
  EXPECT_EQ(contentOf(path), std::string("ab\0\0\0c", 6)) << "a skip at the end adds nothing yet";
  ASSERT_EQ(file.setSize(10), 0u);
  file.close();
  EXPECT_EQ(contentOf(path), std::string("ab\0\0\0c\0\0\0\0", 10));

  // A skip over whole blocks leaves a hole: the file takes less space than its size.
  constexpr std::uint64_t kHole = 8 << 20;
  ASSERT_EQ(file.create(path), 0u);
  ASSERT_EQ(file.write("x"), 0u);
  ASSERT_EQ(file.skip(kHole), 0u);
  ASSERT_EQ(file.write("y"), 0u);
  file.close();
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(static_cast<std::uint64_t>(info.st_size), kHole + 2);
  EXPECT_LT(static_cast<std::uint64_t>(info.st_blocks) * 512, kHole) << "the skipped range takes no disk space";
}

}  // namespace
}  // namespace bravik
