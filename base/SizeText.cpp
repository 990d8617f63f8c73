/*
 * Chooses a unit by fixed thresholds and formats with snprintf into a stack buffer.
 */
#include "base/SizeText.h"

#include <cstdio>

namespace bravik {

std::string sizeText(double bytes, int decimals) {
  if (bytes < 0) return "?";
  char text[64];
  if (bytes < 100) {
    // The fraction is truncated: 99.9 shows as "99 Bytes".
    std::snprintf(text, sizeof text, "%d Bytes", static_cast<int>(bytes));
    return text;
  }
  // Any value other than 1 means two places: 1536 bytes with 2 gives "1.50KB".
  const int places = decimals == 1 ? 1 : 2;
  if (bytes < 102400.0)
    std::snprintf(text, sizeof text, "%.*fKB", places, bytes / 1024.0);
  else if (bytes < 104857600.0)
    std::snprintf(text, sizeof text, "%.*fMB", places, bytes / 1048576.0);
  else
    std::snprintf(text, sizeof text, "%.*fGB", places, bytes / 1073741824.0);
  return text;
}

}  // namespace bravik
