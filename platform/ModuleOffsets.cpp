#include "platform/ModuleOffsets.h"

#include <fcntl.h>
#include <unistd.h>

namespace bravik::platform {

namespace {

constexpr std::size_t kLineMax = 512;
// A mapping list is a few hundred lines; this bounds a list that never ends.
constexpr std::size_t kMaxLines = 100000;

// Parses hexadecimal digits at `at`; moves `at` past them.
std::uint64_t parseHex(const char*& at) {
  std::uint64_t value = 0;
  for (int digits = 0; digits < 16; ++digits, ++at) {
    const char c = *at;
    unsigned digit;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    else break;
    value = value << 4 | digit;
  }
  return value;
}

// Moves past the rest of the current field and the blanks after it.
const char* skipField(const char* at) {
  while (*at != '\0' && *at != ' ') ++at;
  while (*at == ' ') ++at;
  return at;
}

// One line: "start-end perms offset dev inode path". The load address of a file is the start of
// its mapping minus that mapping's offset in the file.
void matchLine(const char* line, const std::uint64_t* addresses, std::size_t count, ModuleOffset* out) {
  const char* at = line;
  const std::uint64_t start = parseHex(at);
  if (*at != '-') return;
  ++at;
  const std::uint64_t end = parseHex(at);
  at = skipField(skipField(at));  // to the offset, past the permissions
  const std::uint64_t fileOffset = parseHex(at);
  for (int field = 0; field < 3; ++field) at = skipField(at);  // past the device and the inode
  if (*at != '/') return;  // anonymous memory, the stack, the vdso...
  for (std::size_t i = 0; i < count; ++i) {
    if (out[i].found || addresses[i] < start || addresses[i] >= end) continue;
    out[i].found = true;
    out[i].offset = addresses[i] - (start - fileOffset);
    std::size_t n = 0;
    for (; at[n] != '\0' && n + 1 < sizeof out[i].path; ++n) out[i].path[n] = at[n];
    out[i].path[n] = '\0';
  }
}

}  // namespace

void findModuleOffsets(const std::uint64_t* addresses, std::size_t count, ModuleOffset* out, const char* maps) {
  for (std::size_t i = 0; i < count; ++i) out[i] = ModuleOffset{};
  const int fd = open(maps, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char chunk[1024];
  char line[kLineMax];
  std::size_t used = 0;
  std::size_t lines = 0;
  bool overlong = false;
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      if (chunk[i] != '\n') {
        if (used + 1 < sizeof line) line[used++] = chunk[i];
        else overlong = true;
        continue;
      }
      line[used] = '\0';
      if (!overlong) matchLine(line, addresses, count, out);
      used = 0;
      overlong = false;
      if (++lines >= kMaxLines) {
        close(fd);
        return;
      }
    }
  }
  close(fd);
}

}  // namespace bravik::platform
