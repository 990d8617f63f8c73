/*
 * Helpers for image tests: seeded and repeating byte patterns, a prompter that records questions
 * and replays queued answers, and a reader that opens an image file through the program's own
 * image code and returns its sectors.
 */
#include "tests/app/ImageTestSupport.h"

#include <random>

#include "io/ImageInfo.h"
#include "io/SectorSource.h"

namespace bravik::test {

// The same seed always gives the same bytes, since mt19937 is deterministic; each byte is the low
// eight bits of one draw.
Bytes randomBytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

Bytes textBytes(std::size_t size, const std::string& text) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(text[i % text.size()]);
  return bytes;
}

PromptAnswer RecordingPrompter::messageBox(const std::string& text, const std::string&, MessageIcon,
                                           MessageButtons buttons) {
  texts.push_back(text);
  // Only yes/no questions take an answer from the queue; others get Ok, and an empty queue answers
  // No.
  if (buttons != MessageButtons::YesNo && buttons != MessageButtons::YesNoCancel) return PromptAnswer::Ok;
  if (answers.empty()) return PromptAnswer::No;
  const PromptAnswer answer = answers.front();
  answers.pop_front();
  return answer;
}

Bytes readImage(const std::filesystem::path& path, std::uint64_t sectors, std::uint32_t bytesPerSector) {
  auto image = makeRef<ImageInfo>(path.string(), "image");
  Ref<SectorSource> source = image->CreateSource();
  if (!source->Open(true)) return {};
  std::uint32_t shift = 0;
  while ((1u << shift) < bytesPerSector) ++shift;
  Bytes content(static_cast<std::size_t>(sectors) * bytesPerSector);
  for (std::uint64_t at = 0; at < sectors;) {
    // Reads at most 256 sectors per call; a failed open or any short read returns empty bytes.
    const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(256, sectors - at));
    ResultCode error = 0;
    const std::uint32_t got = source->Read(at, content.data() + at * bytesPerSector,
                                           static_cast<std::size_t>(count) * bytesPerSector, error, count, shift,
                                           false);
    if (got != count) return {};
    at += got;
  }
  return content;
}

}  // namespace bravik::test
