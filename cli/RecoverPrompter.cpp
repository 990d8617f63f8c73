/*
 * Answers the recovery's file-exists and name-repair questions from lines of standard input, with
 * the prompts on standard error. Each question allows a fixed number of unusable answers; end of
 * input, or running out of attempts, skips the file.
 */
#include "cli/RecoverPrompter.h"

#include <iostream>

#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "base/TextFormat.h"
#include "recovery/NameRules.h"

namespace bravik::cli {

namespace {
// Unusable answers asked again at most this often; then the file is skipped.
constexpr int kMaxAttempts = 5;

// One line of standard input; false at its end.
bool readAnswer(const char* question, std::string& answer) {
  std::fputs(question, stderr);
  // Flushed so the prompt appears before getline waits for input.
  std::fflush(stderr);
  return static_cast<bool>(std::getline(std::cin, answer));
}
}  // namespace

FileExistsAnswer RecoverPrompter::fileExists(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::string answer;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    if (!readAnswer("[o]verwrite, [s]kip, overwrite [a]ll, skip a[l]l, [r]ename all? ", answer))
      break;
    // Only these exact one-letter lines count; anything else uses up an attempt.
    if (answer == "o") return FileExistsAnswer::Overwrite;
    if (answer == "s") return FileExistsAnswer::Skip;
    if (answer == "a") return FileExistsAnswer::OverwriteAll;
    if (answer == "l") return FileExistsAnswer::SkipAll;
    if (answer == "r") return FileExistsAnswer::RenameAll;
  }
  return FileExistsAnswer::Skip;
}

NameRepairAnswer RecoverPrompter::repairName(const std::string& foundName, NameRepair& result) {
  // Cleared first so that a Skip or Stop answer never leaves a replacement in force.
  result.replaceAll = false;
  std::fprintf(stderr, "The name \"%s\" cannot be written as found.\n", foundName.c_str());
  std::string answer;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    if (!readAnswer("New name (empty: skip the file, \"!\": stop, \"*C\": replace with C from now "
                    "on): ",
                    answer) ||
        answer.empty()) {
      return NameRepairAnswer::Skip;
    }
    if (answer == "!") return NameRepairAnswer::Stop;
    // For example, "*_" sets replaceAll with '_' and repairs this name with it; a character not
    // allowed in names, or '.', costs an attempt.
    if (answer.size() == 2 && answer[0] == '*') {
      if (isInvalidNameChar(answer[1]) || answer[1] == '.') {
        std::fprintf(stderr, "%s\n", resourceText(TextId::EnterReplacementChar).c_str());
        continue;
      }
      result.replaceAll = true;
      result.replacement = answer[1];
      result.newName = repairedName(foundName, answer[1]);
      return NameRepairAnswer::Use;
    }
    // Any other line is taken as the name itself when valid; otherwise the question is asked
    // again.
    if (isValidNewName(answer)) {
      result.newName = answer;
      return NameRepairAnswer::Use;
    }
    std::fprintf(stderr, "%s\n", resourceText(TextId::NameStillInvalid).c_str());
  }
  return NameRepairAnswer::Skip;
}

}  // namespace bravik::cli
