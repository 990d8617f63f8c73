/*
 * Turns type words from the command line into signature-library type ids. splitList cuts a comma
 * list into words, and searchableTypes collects the distinct ids of the library's search checks.
 * resolveTypeName matches a word first against those types' names and, only when none match,
 * against file extensions.
 */
#include "cli/TypeNames.h"

#include <algorithm>
#include <cctype>

#include "fs/SignatureSearch.h"

namespace bravik::cli {

namespace {

bool sameText(const std::string& a, const std::string& b) {
  // Case is folded byte by byte with tolower, so only single-byte letters compare without regard
  // to case.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

void addOnce(std::vector<std::uint32_t>& ids, std::uint32_t id) {
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

// True when `word` is the type's name, with or without the extension that follows its last ".".
bool namesType(const char* typeName, const std::string& word) {
  if (!typeName) return false;
  const std::string name = typeName;
  const auto dot = name.rfind('.');
  // For "ImageJPEG.jpg", both "imagejpeg.jpg" and "ImageJPEG" match; a name without a dot must
  // match whole.
  return sameText(name, word) || (dot != std::string::npos && sameText(name.substr(0, dot), word));
}

}  // namespace

std::vector<std::string> splitList(const std::string& list) {
  std::vector<std::string> words;
  std::size_t begin = 0;
  // The <= runs one last pass after the final comma, so "a, ,b," yields a and b, and an empty list
  // yields nothing.
  while (begin <= list.size()) {
    std::size_t end = list.find(',', begin);
    if (end == std::string::npos) end = list.size();
    std::string word = list.substr(begin, end - begin);
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    word.erase(word.begin(), std::find_if_not(word.begin(), word.end(), blank));
    word.erase(std::find_if_not(word.rbegin(), word.rend(), blank).base(), word.end());
    if (!word.empty()) words.push_back(std::move(word));
    begin = end + 1;
  }
  return words;
}

std::vector<std::uint32_t> searchableTypes(const SignatureSearch& library) {
  CheckList checks;
  std::vector<std::uint32_t> ids;
  // Built with no restriction, so every check counts; a failed build gives an empty list.
  if (!library.buildSearchChecks({}, checks)) return ids;
  for (const QuickCheck& check : checks) addOnce(ids, check.typeId);
  return ids;
}

bool resolveTypeName(const SignatureSearch& library, const std::string& word,
                     std::vector<std::uint32_t>& ids) {
  bool named = false;
  for (std::uint32_t id : searchableTypes(library)) {
    if (!namesType(library.typeName(static_cast<std::int32_t>(id)), word)) continue;
    addOnce(ids, id);
    named = true;
  }
  if (named) return true;
  // word must not be empty, which splitList's words never are; ".PDF" becomes "pdf".
  std::string extension = word.front() == '.' ? word.substr(1) : word;
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  CheckList checks;
  // A lone "." leaves no extension and names nothing.
  if (extension.empty() || !library.buildChecksForExtension(extension, checks) || checks.empty())
    return false;
  for (const QuickCheck& check : checks) addOnce(ids, check.typeId);
  return true;
}

}  // namespace bravik::cli
