#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "base/HeadlessPrompter.h"
#include "base/RefCounted.h"
#include "services/ResourceLibrary.h"
#include "services/ShowResultCode.h"

namespace bravik {
namespace {

TEST(ShowResultCode, OwnCodesShowTheirNumberAndSystemErrorsTheirText) {
  ASSERT_TRUE(resources().load());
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
  EXPECT_EQ(std::string(text, size), "Bravik: Bravik: code=85670d04\n");
  std::free(text);
}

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
