#include "platform/SafeMemory.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace bravik::platform {

namespace {

constexpr std::size_t kMaxRead = 4096;
// The pipe's two ends, or -1; opened once, never closed (the handler may need it at any time).
std::atomic<int> pipeRead{-1};
std::atomic<int> pipeWrite{-1};

bool readThroughPipe(std::uint64_t address, void* out, std::size_t length) {
  const int writer = pipeWrite.load(), reader = pipeRead.load();
  if (writer < 0 || reader < 0) return false;
  // Leftovers of an earlier, interrupted use would be taken for this read's bytes.
  char drain[256];
  while (read(reader, drain, sizeof drain) > 0) {
  }
  const ssize_t written = write(writer, reinterpret_cast<const void*>(address), length);
  if (written != static_cast<ssize_t>(length)) return false;
  return read(reader, out, length) == static_cast<ssize_t>(length);
}

}  // namespace

void prepareSafeMemoryReads() {
  if (pipeWrite.load() >= 0) return;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  pipeRead.store(ends[0]);
  pipeWrite.store(ends[1]);
}

bool readMemorySafely(std::uint64_t address, void* out, std::size_t length) {
  if (length == 0) return true;
  if (length > kMaxRead || address == 0 || address + length < address) return false;
  iovec local{out, length};
  iovec remote{reinterpret_cast<void*>(address), length};
  const int saved = errno;
  const ssize_t copied = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
  const bool refused = copied < 0 && (errno == ENOSYS || errno == EPERM);
  errno = saved;
  if (copied == static_cast<ssize_t>(length)) return true;
  return refused && readThroughPipe(address, out, length);
}

}  // namespace bravik::platform
