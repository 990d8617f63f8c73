// Feeds arbitrary text to the sector viewer's go-to field. The first 16 bytes give the caret and
// the source's size; the answer must lie inside the source whatever the text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "io/GoToOffset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 16) return 0;
  std::uint64_t caret = 0, total = 0;
  std::memcpy(&caret, data, 8);
  std::memcpy(&total, data + 8, 8);
  if (total != 0) caret %= total;
  const std::string_view text(reinterpret_cast<const char*>(data + 16), size - 16);
  const std::optional<std::uint64_t> target = bravik::goToOffset(text, caret, total);
  if (text.empty() != !target) std::abort();
  if (target && total != 0 && *target >= total) std::abort();
  if (target && total == 0 && *target != 0) std::abort();
  return 0;
}
