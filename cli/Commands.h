#pragma once
// The commands of bravik-cli. Each command's file defines its subcommand (options and help) and
// the handler that runs it, and registers itself; the program adds every registered command to
// its parser and runs the one chosen. A handler returns the process exit status: 0 success,
// 1 failure (the source cannot be opened or read, nothing found at a path), 2 a usage error,
// 130 interrupted.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace bravik::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 130;

// What follows a plain analysis: the deep analysis when few folders were found (the windowed
// program's rule), always, or never.
enum class DeepMode { Auto, Always, Never };

// The options given before the command, read once the command line is parsed.
struct CommonOptions {
  std::uint32_t scanFlags = 0;  // the file systems a table walk examines (--fs-flags)
  std::string session;          // a session file loaded in place of analysing SOURCE (--session)
};

// A subcommand added to the program's parser, and what runs it once its options are parsed.
struct DefinedCommand {
  CLI::App* subcommand = nullptr;
  std::function<int(const CommonOptions&)> run;
};
using CommandDefiner = DefinedCommand (*)(CLI::App& program);

// Registers a command at static initialisation: a file-scope object of each command's file.
// `order` places the command in the help, lower first.
struct CommandRegistration {
  CommandRegistration(int order, CommandDefiner definer);
};

// The registered commands in help order.
std::vector<CommandDefiner> registeredCommands();

}  // namespace bravik::cli
