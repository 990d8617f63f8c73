#include "services/ResourceLibrary.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "base/HeadlessPrompter.h"
#include "tests/support/Fixtures.h"

namespace bravik {
namespace {

TEST(ResourceLibrary, LoadsBesideTheProgramAndAnswersEmptyForUnknownNumbers) {
  ResourceLibrary library;
  ASSERT_TRUE(library.load());
  EXPECT_EQ(library.text(61217), "Bravik");
  EXPECT_EQ(library.text(1), "");
  EXPECT_EQ(library.text(61376), "");
}

TEST(ResourceLibrary, MissingLibraryIsExplainedThroughThePrompter) {
  ResourceLibrary library;
  EXPECT_FALSE(library.load("libno-such-langpack.so"));
  EXPECT_FALSE(library.loaded());
  EXPECT_EQ(library.text(61217), "");

  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  HeadlessPrompter headless(out);
  setPrompter(&headless);
  const bool ok = library.loadOrExplain("libno-such-langpack.so");
  setPrompter(nullptr);
  std::fclose(out);
  EXPECT_FALSE(ok);
  EXPECT_NE(std::string(text, size).find("Error: langpack.dll not found."), std::string::npos);
  std::free(text);
}

}  // namespace
}  // namespace bravik
