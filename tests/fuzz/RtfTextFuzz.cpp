// Feeds arbitrary bytes to the preview's RTF reader: whatever the bytes, it ends, and its output
// stays near the limit it was given and is valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "peekplug/RtfText.h"
#include "tests/support/Utf8Check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kLimit = 4096;
  const std::string html = peekplug::rtfToHtml(std::string_view(reinterpret_cast<const char*>(data), size), kLimit);
  // One character with its opening and closing tags may follow the last check of the limit.
  if (html.size() > kLimit + 128) std::abort();
  if (!bravik::test::wellFormedUtf8(html, 3)) std::abort();
  return 0;
}
