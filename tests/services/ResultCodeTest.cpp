/*
 * Checks result codes: which values count as success, how a code becomes text (the program's own
 * codes as hex after the program name, system errors as their system text), what ShowResultCode
 * prints through the prompter, and that each value in base/ResultCode.h has only one name. It also
 * checks the reference counting of RefCounted.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>

#include "base/HeadlessPrompter.h"
#include "base/RefCounted.h"
#include "services/ResourceLibrary.h"
#include "services/ShowResultCode.h"
#include "tests/support/Fixtures.h"

namespace bravik {
namespace {

TEST(ShowResultCode, OwnCodesShowTheirNumberAndSystemErrorsTheirText) {
  ASSERT_TRUE(resources().load());
  // Both 0 and 0x05670000 count as success, but rc::NotOpen does not.
  EXPECT_TRUE(succeeded(0));
  EXPECT_TRUE(succeeded(0x05670000));
  EXPECT_FALSE(succeeded(rc::NotOpen));
  EXPECT_EQ(resultCodeText(rc::PositionNotReached), "Bravik: code=85670a04");
  EXPECT_EQ(resultCodeText(5), "Permission denied");
  EXPECT_EQ(resultCodeText(23), "Input/output error");

  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  HeadlessPrompter headless(out);
  setPrompter(&headless);
  ShowResultCode(rc::UnsupportedVersion);
  setPrompter(nullptr);
  std::fclose(out);
  // The program name appears twice, because resultCodeText's text already begins with it.
  EXPECT_EQ(std::string(text, size), "Bravik: Bravik: code=85670d04\n");
  std::free(text);
}

// Every result code is declared in base/ResultCode.h, read here from the header itself, and no
// value has two names.
TEST(ResultCode, EveryValueHasOneName) {
  const std::string text = test::sourceText("base/ResultCode.h");
  // Values may be hex or decimal; stoul with base 0 parses both. A failed emplace means the value
  // is already taken, and known points to the first name.
  const std::regex declaration(R"(constexpr ResultCode (\w+) = (0x[0-9A-Fa-f]+|\d+);)");
  std::map<std::uint32_t, std::string> names;
  for (std::sregex_iterator it(text.begin(), text.end(), declaration), end; it != end; ++it) {
    const auto value = static_cast<std::uint32_t>(std::stoul((*it)[2], nullptr, 0));
    const auto [known, added] = names.emplace(value, (*it)[1]);
    EXPECT_TRUE(added) << (*it)[1] << " has the value of " << known->second;
  }
  // names[] inserts an empty name for a missing value, so a header that was not read fails here
  // instead of crashing.
  EXPECT_EQ(names[rc::PositionNotReached], "PositionNotReached") << "the header was not read";
  EXPECT_EQ(names[kWrongStateKind], "kWrongStateKind") << "the header was not read";
}

// makeRef starts the count at 1 and a copy raises it to 2; detach hands out the raw pointer
// without releasing it, so Release leaves 1 and the object stays alive until first goes out of
// scope.
TEST(RefCounted, StartsAtOneAndDestroysItselfOnTheLastRelease) {
  static int alive = 0;
  struct Counted : RefCounted {
    Counted() { ++alive; }
    ~Counted() override { --alive; }
  };
  {
    Ref<Counted> first = makeRef<Counted>();
    EXPECT_EQ(first->RefCount(), 1u);
    Ref<Counted> second = first;
    EXPECT_EQ(first->RefCount(), 2u);
    Counted* raw = second.detach();
    EXPECT_EQ(raw->Release(), 1u);
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);
}

}  // namespace
}  // namespace bravik
