/*
 * Checks that percent-encoding leaves only unreserved ASCII characters as they are, and that the
 * support link puts a resource string in the subject and the build date and system, each ended by
 * CR LF, in the body.
 */
#include "app/SupportMailUrl.h"

#include <gtest/gtest.h>

#include "services/ResourceLibrary.h"

namespace bravik {
namespace {

TEST(SupportMailUrl, EncodesEverythingButUnreservedCharacters) {
  EXPECT_EQ(percentEncoded("aZ09-._~"), "aZ09-._~");
  EXPECT_EQ(percentEncoded("a b&c=d?\r\n%"), "a%20b%26c%3Dd%3F%0D%0A%25");
  EXPECT_EQ(percentEncoded("\xC3\xA9"), "%C3%A9");
}

TEST(SupportMailUrl, NamesTheBuildAndTheSystem) {
  ASSERT_TRUE(resources().load());
  // Resources must load first, because the expected subject is read from them.
  const std::string url = supportMailUrl("Dec 13 2026", "Debian 12 & co");
  EXPECT_EQ(url,
            "mailto:support@bravik.example?subject=" + percentEncoded(resourceText(61320)) +
                "&body=Build%20Date%20Dec%2013%202026%0D%0AOS%3A%20Debian%2012%20%26%20co%0D%0A");
}

}  // namespace
}  // namespace bravik
