#include "fs/NameMatch.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace bravik {
namespace {

struct MatchCase {
  const char* name;
  const char* pattern;
  bool wholeWord;
  bool matchCase;
  bool matches;
};

TEST(NameMatch, Rules) {
  const MatchCase cases[] = {
      // Wildcards match the whole name, in upper case unless the case must match.
      {"ABC", "a?c", false, false, true},
      {"abcd", "a?c", false, false, false},
      {"ABC", "a?c", false, true, false},
      {"", "*", false, false, true},
      {"anything.txt", "*", false, false, true},
      {"Report.DOC", "*.doc", false, false, true},
      {"report.docx", "*.doc", false, false, false},
      {"report.doc", "*.doc*", false, false, true},
      {"ab", "a??", false, false, false},
      // Bracket and backslash stand for themselves.
      {"file[1].txt", "file[1]*", false, false, true},
      {"file1.txt", "file[1]*", false, false, false},
      {"a\\b.txt", "a\\b*", false, false, true},
      // Without wildcards the pattern occurs anywhere; an empty pattern matches nothing.
      {"MyDocument.txt", "doc", false, false, true},
      {"MyDocument.txt", "doc", false, true, false},
      {"MyDocument.txt", "Doc", false, true, true},
      {"anything", "", false, false, false},
      {"", "", false, false, false},
      // Whole words: the characters around the occurrence are no letters or digits.
      {"my cat.txt", "cat", true, false, true},
      {"concatenate", "cat", true, false, false},
      {"cat", "cat", true, false, true},
      {"cat2 cat", "cat", true, false, true},  // the second occurrence counts
      {"cat2", "cat", true, false, false},
      {"Cat-file", "cat", true, false, true},
      {"Cat-file", "cat", true, true, false},
      {"aaa", "aa", true, false, false},
  };
  for (const MatchCase& c : cases)
    EXPECT_EQ(matchName(c.name, c.pattern, c.wholeWord, c.matchCase), c.matches)
        << "name \"" << c.name << "\" pattern \"" << c.pattern << "\" whole word " << c.wholeWord
        << " match case " << c.matchCase;
}

TEST(NameMatch, CharactersFollowTheUtf8Locale) {
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  // "?" stands for one character of two bytes; case is folded beyond ASCII.
  EXPECT_TRUE(matchName("\xC3\x84rger.txt", "?rger.txt", false, false));
  EXPECT_TRUE(matchName("\xC3\x84RGER.txt", "\xC3\xA4rger", false, false));
  EXPECT_FALSE(matchName("\xC3\x84RGER.txt", "\xC3\xA4rger", false, true));
  // A letter beyond ASCII is part of a word; a byte that is no UTF-8 is neither lost nor a match.
  EXPECT_FALSE(matchName("\xC3\xA9t\xC3\xA9", "t", true, false));
  EXPECT_TRUE(matchName("a\xFF" "b", "\xFF", false, false));
  EXPECT_FALSE(matchName("a\xFF" "b", "ab", false, false));
  std::setlocale(LC_ALL, previous.c_str());
}

}  // namespace
}  // namespace bravik
