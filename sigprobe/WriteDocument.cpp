// Write documents: recognised by their 16-bit magic number and never sized (the type has no
// processor).
#include "sigprobe/FileWalk.h"
#include "sigprobe/Formats.h"

namespace sigprobe {

SIGPROBE_CHECK(checkWriteDocument) {
  *startOffset = 0;
  return length >= 2 && le16(bytes) == 0xBE31;
}

}  // namespace sigprobe
