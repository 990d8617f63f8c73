// Fuzzes the registry's text parser. Besides surviving any input, whatever it reads must come back
// unchanged through the writer: formatting the parsed tree and parsing that again gives the same
// tree, without a skipped line, and the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/RegistryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bravik::platform;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  RegistryNode parsed;
  parseRegistryText(input, parsed);
  const std::string text = formatRegistryText(parsed);
  RegistryNode again;
  if (parseRegistryText(text, again) != 0) std::abort();
  if (!again.sameAs(parsed)) std::abort();
  if (formatRegistryText(again) != text) std::abort();
  return 0;
}
