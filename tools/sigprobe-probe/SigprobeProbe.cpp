// sigprobe-probe: what the signature library makes of a file. Binds libsigprobe.so as the
// programs do (by name, beside this program first), runs every type's quick check on one cluster
// of the file, and for each type that accepts it the type's processor from the file's start,
// printing the size it gives.
//
//   sigprobe-probe [--cluster BYTES] [--at OFFSET] FILE...
//
// --at looks at the cluster at OFFSET instead of the first (a disc image is recognised at its
// volume descriptor, 32 KiB in); the processor then reads from OFFSET less the start offset
// that the check reports.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sigprobe/MemoryScan.h"
#include "sigprobe/SigProbe.h"

namespace {

struct Library {
  sigprobe::GetDllVersionFn version = nullptr;
  sigprobe::GetSupTypesFn supTypes = nullptr;
  sigprobe::SearchFileFn searchFile = nullptr;
};

// Beside this program first, then by name on the normal search path.
void* openLibrary() {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length > 0) {
    std::string beside(self, static_cast<std::size_t>(length));
    beside.replace(beside.rfind('/') + 1, std::string::npos, "libsigprobe.so");
    if (void* handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
  }
  return dlopen("libsigprobe.so", RTLD_NOW | RTLD_LOCAL);
}

bool bind(Library& library) {
  void* handle = openLibrary();
  if (!handle) {
    std::fprintf(stderr, "sigprobe-probe: %s\n", dlerror());
    return false;
  }
  library.version = reinterpret_cast<sigprobe::GetDllVersionFn>(dlsym(handle, "GetDllVersion"));
  library.supTypes = reinterpret_cast<sigprobe::GetSupTypesFn>(dlsym(handle, "GetSupTypes"));
  library.searchFile = reinterpret_cast<sigprobe::SearchFileFn>(dlsym(handle, "SearchFile"));
  if (!library.version || !library.supTypes || !library.searchFile ||
      library.version() != sigprobe::kInterfaceVersion) {
    std::fprintf(stderr, "sigprobe-probe: libsigprobe.so does not speak version 0x%X\n",
                 sigprobe::kInterfaceVersion);
    return false;
  }
  return true;
}

// A read-only view of a whole file.
class MappedFile {
 public:
  explicit MappedFile(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (fstat(fd, &st) == 0 && st.st_size > 0) {
      void* view = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (view != MAP_FAILED) {
        bytes_ = static_cast<const std::uint8_t*>(view);
        length_ = static_cast<std::size_t>(st.st_size);
      }
    } else if (fstat(fd, &st) == 0) {
      empty_ = true;
    }
    close(fd);
  }
  ~MappedFile() {
    if (bytes_) munmap(const_cast<std::uint8_t*>(bytes_), length_);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  bool opened() const { return bytes_ != nullptr || empty_; }
  const std::uint8_t* bytes() const { return bytes_; }
  std::size_t length() const { return length_; }

 private:
  const std::uint8_t* bytes_ = nullptr;
  std::size_t length_ = 0;
  bool empty_ = false;
};

int probe(const Library& library, const char* path, std::uint32_t cluster, std::uint64_t at) {
  MappedFile file(path);
  if (!file.opened()) {
    std::fprintf(stderr, "sigprobe-probe: %s: %s\n", path, std::strerror(errno));
    return 1;
  }
  std::printf("%s: %zu bytes\n", path, file.length());
  if (at >= file.length()) {
    std::printf("  nothing at offset %" PRIu64 "\n", at);
    return 0;
  }
  sigprobe::TypeInfo* types = nullptr;
  const std::int32_t count = library.supTypes(&types);
  const std::uint64_t left = file.length() - at;
  const auto length = static_cast<std::uint32_t>(left < cluster ? left : cluster);
  int accepted = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const sigprobe::TypeInfo& type = types[i];
    std::uint32_t startOffset = 0;
    if (!type.check || !type.check(file.bytes() + at, length, &startOffset)) continue;
    ++accepted;
    const char* name = type.typeName ? type.typeName : "(no name)";
    const std::uint64_t start = startOffset > at ? 0 : at - startOffset;
    std::printf("  type 0x%02X %-18s %-32s", static_cast<unsigned>(type.typeId), name,
                type.displayName.stringId > 0xFFFF ? type.displayName.text : "");
    if (!type.processor) {
      std::printf(" no processor\n");
      continue;
    }
    sigprobe::MemoryScanReader reader(file.bytes() + start, file.length() - start);
    sigprobe::MemoryScanResult result(type.typeId);
    if (library.searchFile(type.typeId, &reader, &result) && result.size() > 0)
      std::printf(" size %" PRIu64 " from offset %" PRIu64 "\n", result.size(), start);
    else
      std::printf(" refused by its processor\n");
  }
  if (accepted == 0) std::printf("  no type recognises it\n");
  return 0;
}

bool number(const char* text, std::uint64_t& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoull(text, &end, 0);
  return errno == 0 && end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t cluster = 4096;
  std::uint64_t at = 0;
  int first = 1;
  for (; first < argc && argv[first][0] == '-' && argv[first][1] == '-'; first += 2) {
    const std::string option = argv[first];
    std::uint64_t value = 0;
    if (first + 1 >= argc || !number(argv[first + 1], value) ||
        (option != "--cluster" && option != "--at") ||
        (option == "--cluster" && (value == 0 || value > (1u << 20)))) {
      std::fprintf(stderr, "usage: sigprobe-probe [--cluster BYTES] [--at OFFSET] FILE...\n");
      return 2;
    }
    (option == "--cluster" ? cluster : at) = value;
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: sigprobe-probe [--cluster BYTES] [--at OFFSET] FILE...\n");
    return 2;
  }
  Library library;
  if (!bind(library)) return 1;
  int status = 0;
  for (int i = first; i < argc; ++i)
    status |= probe(library, argv[i], static_cast<std::uint32_t>(cluster), at);
  return status;
}
