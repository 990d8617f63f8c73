/*
 * Checks the output folder before a recovery. The source's block device number is read by opening
 * and closing its sector source, then compared with the folder's device. Each of the two questions
 * can end the check.
 */
#include "recovery/OutputFolderCheck.h"

#include <filesystem>

#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "io/SectorSource.h"
#include "platform/DeviceOfPath.h"

namespace bravik {

namespace {
}  // namespace

std::uint64_t sourceDeviceNumber(SourceInfo& source) {
  Ref<SectorSource> reader = source.CreateSource();
  if (!reader || !reader->Open(true)) return 0;
  const std::uint64_t number = reader->BlockDeviceNumber();
  reader->Close();
  return number;
}

bool outputOnSourceDevice(const std::string& folder, SourceInfo& source) {
  return platform::pathLiesOnDevice(folder, sourceDeviceNumber(source));
}

bool confirmOutputFolder(const std::string& folder, SourceInfo& source, Prompter& prompter) {
  if (outputOnSourceDevice(folder, source) &&
      prompter.messageBox(resourceText(TextId::OutputOnSourceDevice), resourceText(TextId::ProgramName),
                          MessageIcon::Warning, MessageButtons::YesNo) != PromptAnswer::Yes) {
    return false;
  }
  std::error_code error;
  // The error_code overload does not throw; an unreadable path counts as not a folder and leads to
  // the question.
  if (!std::filesystem::is_directory(folder, error) &&
      prompter.messageBox(resourceText(TextId::OutputFolderMissing), resourceText(TextId::ProgramName),
                          MessageIcon::Question, MessageButtons::YesNo) != PromptAnswer::Yes) {
    return false;
  }
  return true;
}

}  // namespace bravik
