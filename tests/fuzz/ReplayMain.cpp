// Runs a fuzz target over files given on the command line (or every file of the folders given),
// so the targets are built and exercised by the ordinary test run without libFuzzer.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void replay(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t count = 0;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(path, ec))
        if (entry.is_regular_file()) {
          replay(entry.path());
          ++count;
        }
    } else {
      replay(path);
      ++count;
    }
  }
  // The empty input and a few short ones always run.
  const std::uint8_t small[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x2F, 0x01, 0, 0};
  for (std::size_t n = 0; n <= sizeof small; ++n) LLVMFuzzerTestOneInput(small, n);
  std::printf("replayed %zu inputs\n", count);
  return 0;
}
