#pragma once
// Helpers of the image writer's tests: contents that compress or do not, a prompter that records
// what it is shown and answers from a list, and reading an image back through its reader.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Prompter.h"

namespace bravik::test {

using Bytes = std::vector<std::uint8_t>;

// `size` bytes that do not compress.
Bytes randomBytes(std::size_t size, std::uint32_t seed);
// `size` bytes of repeated text, which compresses well.
Bytes textBytes(std::size_t size, const std::string& text = "sector text ");

// Records each message box and answers Yes/No questions from `answers` (No once they run out).
class RecordingPrompter final : public Prompter {
 public:
  PromptAnswer messageBox(const std::string& text, const std::string& caption, MessageIcon icon,
                          MessageButtons buttons) override;
  std::vector<std::string> texts;
  std::deque<PromptAnswer> answers;
};

// The first `sectors` sectors of `bytesPerSector` bytes of the image at `path`, read through the
// reader its name selects; empty when it cannot be opened or read.
Bytes readImage(const std::filesystem::path& path, std::uint64_t sectors, std::uint32_t bytesPerSector = 512);

}  // namespace bravik::test
