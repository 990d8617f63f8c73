#include "cli/Commands.h"

#include <algorithm>
#include <utility>

namespace bravik::cli {

namespace {

// Made on first use, so registrations from any file's static initialisation find it.
std::vector<std::pair<int, CommandDefiner>>& registry() {
  static std::vector<std::pair<int, CommandDefiner>> commands;
  return commands;
}

}  // namespace

CommandRegistration::CommandRegistration(int order, CommandDefiner definer) {
  registry().emplace_back(order, definer);
}

std::vector<CommandDefiner> registeredCommands() {
  auto commands = registry();
  std::stable_sort(commands.begin(), commands.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<CommandDefiner> definers;
  for (const auto& [order, definer] : commands) definers.push_back(definer);
  return definers;
}

}  // namespace bravik::cli
