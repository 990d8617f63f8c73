#pragma once
// Message boxes and small modal prompts. The core asks through this seam; the windowed program
// shows real dialogs, the command-line front end answers from its options (HeadlessPrompter).
#include <string>

namespace bravik {

enum class MessageIcon { None, Information, Warning, Error, Question };

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };

enum class PromptAnswer { Ok, Cancel, Yes, No, Retry };

// The file-exists prompt of a recovery: overwrite or skip this file, or do so for every later
// clash of the job, or give every later clash a free copy name. There is no renaming of one file.
enum class FileExistsAnswer { Overwrite, Skip, OverwriteAll, SkipAll, RenameAll };

// The name-repair prompt of a recovery, for a name with characters that cannot be written.
enum class NameRepairAnswer { Use, Skip, Stop };
struct NameRepair {
  std::string newName;     // valid when the answer is Use
  bool replaceAll = false;  // use `replacement` without asking for the rest of the job
  char replacement = '_';
};

class Prompter {
 public:
  virtual ~Prompter() = default;
  // Shows `text` with `caption`; returns the button the user chose.
  virtual PromptAnswer messageBox(const std::string& text, const std::string& caption,
                                  MessageIcon icon, MessageButtons buttons) = 0;
  // Shows the lines of an operation report (warnings and errors of one piece of work). Without
  // a dialog of its own the report is a warning message box.
  virtual void showReport(const std::string& text, const std::string& caption);
  // Shows `text` (the path that exists, in its message) and returns the choice. Without a
  // user to ask the file is skipped.
  virtual FileExistsAnswer fileExists(const std::string& text);
  // Asks for a writable name in place of `foundName`. On Use, `result.newName` holds a name
  // without invalid characters. Whatever the answer, `result.replaceAll` and
  // `result.replacement` tell whether the job replaces from now on without asking. Without a
  // user to ask the file is skipped.
  virtual NameRepairAnswer repairName(const std::string& foundName, NameRepair& result);
};

// The process-wide prompter. Never null: until one is installed, a HeadlessPrompter writing to
// standard error answers.
Prompter& prompter();
// Installs `p` (not owned; must outlive its use) or, with nullptr, restores the default.
void setPrompter(Prompter* p);

}  // namespace bravik
