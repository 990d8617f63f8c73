// The resource library as the program sees it: loaded by name through ResourceLibrary, answering
// every number the program uses, with formats that take exactly the arguments their callers pass.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "services/ResourceLibrary.h"
#include "langpack/StringTable.h"

namespace bravik {
namespace {

// Inclusive ranges of the numbers the program and the signature library look up (61374 and 61375
// are the Linux program's own: the read-write mount warning before an analysis and the offer to
// restart as root). The menu commands' texts sit under the commands' own numbers (32771 to
// 57667); 61700 to 61703 are the menu titles, 61710 to 61751 the windowed program's dialog
// and label texts, 61760 to 61762 the image writer's read and write failures and its refusal
// to write onto the drive it images, 61780 to 61782 the recycle-bin scan's damaged index files,
// 61790 to 61813 the partition-search dialog and the drive dialog's search group, 61880 to
// 61903 the filter, search-by-name and deep-analysis options dialogs.
const std::vector<std::pair<unsigned, unsigned>> kUsedRanges = {
    {32771, 32772}, {32778, 32778}, {32784, 32784}, {32786, 32788}, {32793, 32794},
    {32796, 32796}, {32799, 32799}, {32802, 32802}, {32810, 32810}, {32815, 32815},
    {32817, 32819}, {32821, 32822}, {32824, 32824}, {32827, 32830}, {57664, 57665},
    {57667, 57667}, {61700, 61703}, {61710, 61751}, {61760, 61762}, {61780, 61782}, {61790, 61813}, {61880, 61903},
    {61204, 61210}, {61213, 61229}, {61231, 61254}, {61256, 61271}, {61273, 61274},
    {61276, 61290}, {61292, 61296}, {61298, 61298}, {61300, 61355},
    {61357, 61375}, {61379, 61439}, {61640, 61653},
    {32806, 32806}, {32811, 32814}, {57634, 57634}, {61840, 61847},  // the sector viewer
    {62100, 62114},  // the main window's explanations, progress texts and failures
    {62400, 62402},  // the office preview's LibreOffice messages
};

std::set<unsigned> usedNumbers() {
  std::set<unsigned> ids;
  for (const auto& [first, last] : kUsedRanges)
    for (unsigned id = first; id <= last; ++id) ids.insert(id);
  return ids;
}

// The conversions of a printf-style format, in order, each as its length prefix and conversion
// letter ("s", "llu", "X"); "?" stands for a conversion the program's formatter does not know.
std::string conversions(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    ++i;
    if (i < text.size() && text[i] == '%') continue;
    while (i < text.size() && std::strchr("-+ #0", text[i])) ++i;
    while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'))
      ++i;
    std::string conversion;
    for (const char* prefix : {"I64", "ll", "hh", "l", "h"}) {
      if (text.compare(i, std::strlen(prefix), prefix) == 0) {
        conversion = prefix;
        i += conversion.size();
        break;
      }
    }
    const bool known = i < text.size() && std::strchr("diuxXocsfeg", text[i]);
    conversion += known ? std::string(1, text[i]) : std::string("?");
    out += (out.empty() ? "" : " ") + conversion;
  }
  return out;
}

class Langpack : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(library_.load()); }
  ResourceLibrary library_;
};

TEST(LangpackTable, IsSortedWithoutDuplicatesAndHoldsOnlyUsedNumbers) {
  const std::set<unsigned> used = usedNumbers();
  ASSERT_GT(langpack::kStringCount, 0u);
  for (std::size_t i = 0; i < langpack::kStringCount; ++i) {
    const langpack::StringEntry& entry = langpack::kStrings[i];
    EXPECT_TRUE(used.count(entry.id)) << entry.id << " is not a number the program uses";
    ASSERT_NE(entry.text, nullptr) << entry.id;
    if (i > 0) {
      EXPECT_LT(langpack::kStrings[i - 1].id, entry.id) << "order broken at " << entry.id;
    }
  }
}

TEST_F(Langpack, AnswersEveryUsedNumberWithAText) {
  for (unsigned id : usedNumbers()) EXPECT_FALSE(library_.text(id).empty()) << id;
}

TEST_F(Langpack, AnswersAnEmptyTextForNumbersItDoesNotHold) {
  for (unsigned id : {0u, 61203u, 61211u, 61230u, 61272u, 61356u, 61376u, 61378u, 61440u,
                      61639u, 61654u, 61704u, 0xFFFFFFFFu})
    EXPECT_EQ(library_.text(id), "") << id;
}

TEST_F(Langpack, TextsFixedByTheProgramAreExact) {
  EXPECT_EQ(library_.text(61217), "Bravik");
  EXPECT_EQ(library_.text(61315), "~/Bravik Recovered");
  EXPECT_EQ(library_.text(61314), "%s partition [%s - %s] (%s)");
}

// Every format takes exactly what its caller passes; every other text takes nothing, so a stray
// "%" cannot swallow or print garbage.
TEST_F(Langpack, FormatsTakeExactlyTheirCallersArguments) {
  const std::map<unsigned, std::string> formats = {
      {61204, "s"},       {61213, "s"},       {61216, "s"},     {61219, "s c c"},
      {61221, "s s"},     {61245, "X"},       {61262, "s"},     {61267, "s"},
      {61268, "s"},       {61269, "llu"},     {61278, "X"},     {61281, "d"},
      {61290, "d"},       {61303, "X"},       {61305, "X"},     {61306, "c"},
      {61307, "d"},       {61311, "s"},       {61312, "u"},     {61314, "s s s s"},
      {61323, "s"},       {61325, "s"},       {61326, "s"},     {61327, "d"},
      {61328, "X"},       {61329, "u"},       {61330, "u"},     {61331, "llu"},
      {61332, "X"},       {61333, "X"},       {61334, "s"},     {61335, "s s"},   {61336, "X"},
      {61338, "llu"},     {61339, "u"},       {61340, "llX"},   {61341, "llX llu"},
      {61342, "llu llu"}, {61343, "X"},       {61344, "X llu"}, {61345, "X llu"},
      {61350, "X"},       {61353, "d"},       {61359, "s c s s"}, {61360, "X"},
      {61361, "u"},       {61365, "s"},       {61366, "s"},       {61374, "c s s"},
      {61760, "x d d"},   {61761, "x"},     {61762, "s"},
      {61780, "s u"},     {61781, "s u"},   {61782, "s"},
      {61803, "f"},       {61804, "f"},     {61813, "s"},
      {62101, "s"},       {62102, "d"},     {62103, "s s"},   {62107, "u s"},
      {62110, "s"},       {62111, "s"},     {62113, "s"},
  };
  for (unsigned id : usedNumbers()) {
    const auto hit = formats.find(id);
    EXPECT_EQ(conversions(library_.text(id)), hit == formats.end() ? "" : hit->second) << id;
  }
}

// File-dialog filters are "description|patterns" pairs ended by "||".
TEST_F(Langpack, FileDialogFiltersAreWellFormed) {
  for (unsigned id : {61257u, 61301u, 61321u, 61322u}) {
    const std::string filter = library_.text(id);
    ASSERT_GE(filter.size(), 2u) << id;
    EXPECT_EQ(filter.substr(filter.size() - 2), "||") << id;
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t bar; (bar = filter.find('|', start)) < filter.size() - 2; start = bar + 1)
      fields.push_back(filter.substr(start, bar - start));
    fields.push_back(filter.substr(start, filter.size() - 2 - start));
    ASSERT_EQ(fields.size() % 2, 0u) << id;
    for (std::size_t i = 0; i < fields.size(); ++i) EXPECT_FALSE(fields[i].empty()) << id;
    for (std::size_t i = 1; i < fields.size(); i += 2)
      EXPECT_EQ(fields[i].rfind("*.", 0), 0u) << id << ": " << fields[i];
  }
}

}  // namespace
}  // namespace bravik
