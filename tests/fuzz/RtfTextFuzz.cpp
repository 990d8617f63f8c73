// Feeds arbitrary bytes to the preview's RTF reader: whatever the bytes, it ends, and its output
// stays near the limit it was given and is valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "peekplug/RtfText.h"

namespace {

bool validUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kLimit = 4096;
  const std::string html = peekplug::rtfToHtml(std::string_view(reinterpret_cast<const char*>(data), size), kLimit);
  // One character with its opening and closing tags may follow the last check of the limit.
  if (html.size() > kLimit + 128) std::abort();
  if (!validUtf8(html)) std::abort();
  return 0;
}
