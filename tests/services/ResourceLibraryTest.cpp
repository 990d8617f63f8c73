/*
 * Checks the resource library: loading it beside the program, the empty text it gives for unknown
 * numbers, that every id in services/TextIds.h has one name and a non-empty text, and that a
 * missing library is reported through the prompter. The ids come from a regex over the header, not
 * from a list kept here.
 */
#include "services/ResourceLibrary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>

#include "base/HeadlessPrompter.h"
#include "services/TextIds.h"
#include "tests/support/Fixtures.h"

namespace bravik {
namespace {

// The text ids declared in services/TextIds.h, read from the header itself so that an id added
// there is checked without being listed here: name by number.
std::multimap<std::uint32_t, std::string> declaredTextIds() {
  // Only declarations written exactly as "constexpr std::uint32_t Name = digits;" match; the
  // multimap keeps two names for one number, so the test can report it.
  const std::string text = test::sourceText("services/TextIds.h");
  const std::regex declaration(R"(constexpr std::uint32_t (\w+) = (\d+);)");
  std::multimap<std::uint32_t, std::string> ids;
  for (std::sregex_iterator it(text.begin(), text.end(), declaration), end; it != end; ++it)
    ids.emplace(static_cast<std::uint32_t>(std::stoul((*it)[2])), (*it)[1]);
  return ids;
}

TEST(ResourceLibrary, LoadsBesideTheProgramAndAnswersEmptyForUnknownNumbers) {
  ResourceLibrary library;
  ASSERT_TRUE(library.load());
  EXPECT_EQ(library.text(61217), "Bravik");
  EXPECT_EQ(library.text(1), "");
  EXPECT_EQ(library.text(61376), "");
}

TEST(ResourceLibrary, EveryTextIdHasOneNameAndAnEnglishText) {
  ResourceLibrary library;
  ASSERT_TRUE(library.load());
  const auto ids = declaredTextIds();
  // If the regex matched nothing, the loop would pass without checking anything; finding these two
  // ids proves the header was read.
  ASSERT_EQ(ids.count(TextId::ProgramName), 1u) << "the header was not read";
  ASSERT_EQ(ids.count(TextId::PropertyFileSystem), 1u) << "the header was not read";
  for (const auto& [id, name] : ids) {
    EXPECT_EQ(ids.count(id), 1u) << id << " has a second name besides " << name;
    EXPECT_FALSE(library.text(id).empty()) << "TextId::" << name << " (" << id << ") has no text";
  }
  EXPECT_EQ(library.text(TextId::ProgramName), "Bravik");
  EXPECT_EQ(library.text(TextId::LogFileFilter), "Log file (*.log)");
}

TEST(ResourceLibrary, MissingLibraryIsExplainedThroughThePrompter) {
  ResourceLibrary library;
  // A failed load leaves loaded() false, and every text stays empty.
  EXPECT_FALSE(library.load("libno-such-langpack.so"));
  EXPECT_FALSE(library.loaded());
  EXPECT_EQ(library.text(61217), "");

  char* text = nullptr;
  std::size_t size = 0;
  // open_memstream gathers the headless prompter's output in a malloc'd buffer; text and size are
  // only valid after fclose, and the buffer is freed with free.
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
