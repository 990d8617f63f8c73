#pragma once
// An NTFS volume mounted by ntfs-3g with the option efs_raw for the length of a test: a fresh
// volume made by mkntfs, or an existing image mounted read-only. Making and mounting need root,
// mkntfs, ntfs-3g and FUSE; when any is missing, `whyNot()` says so and the test skips.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bravik::test {

class EfsRawMount {
 public:
  // A fresh 8 MiB volume, its image and mount point made in `dir`.
  explicit EfsRawMount(const std::filesystem::path& dir);
  // `image` mounted read-only at `dir`/`name`.
  EfsRawMount(const std::filesystem::path& dir, const std::string& name, const std::filesystem::path& image);
  ~EfsRawMount();
  EfsRawMount(const EfsRawMount&) = delete;
  EfsRawMount& operator=(const EfsRawMount&) = delete;

  bool mounted() const { return whyNot_.empty(); }
  const std::string& whyNot() const { return whyNot_; }
  const std::filesystem::path& path() const { return mountPoint_; }

 private:
  void mount(const std::filesystem::path& image, const std::string& options);

  std::filesystem::path mountPoint_;
  std::string whyNot_;
};

// The extended attribute `name` of `path` (empty when it has none).
std::vector<std::uint8_t> extendedAttribute(const std::filesystem::path& path, const char* name);

}  // namespace bravik::test
