/*
 * Makes and removes the tests' ntfs-3g efs_raw mounts through shell commands. Each constructor
 * records its first failing step in whyNot_. Both mounted() and the destructor's unmount depend on
 * that string staying empty.
 */
#include "tests/cryptback/EfsRawMount.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>

namespace bravik::test {

namespace {

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// Root is checked before the tools, and an empty answer means both are present.
std::string missingTool() {
  if (geteuid() != 0) return "needs root to mount an NTFS volume with ntfs-3g";
  if (std::system("command -v ntfs-3g mkntfs > /dev/null 2>&1") != 0) return "needs ntfs-3g and mkntfs";
  return {};
}

}  // namespace

EfsRawMount::EfsRawMount(const std::filesystem::path& dir) : mountPoint_(dir / "efs-mount") {
  whyNot_ = missingTool();
  if (!whyNot_.empty()) return;
  const std::filesystem::path image = dir / "efs-volume.img";
  // The image is sized by truncate, then mkntfs formats it quickly (-f), quietly (-q) and forcibly
  // (-F), since it is a plain file.
  const std::string make = "truncate -s 8M " + quoted(image) + " && mkntfs -F -q -f " + quoted(image) + " > /dev/null 2>&1";
  if (std::system(make.c_str()) != 0) {
    whyNot_ = "mkntfs cannot make a volume here";
    return;
  }
  mount(image, "efs_raw");
}

EfsRawMount::EfsRawMount(const std::filesystem::path& dir, const std::string& name, const std::filesystem::path& image)
    : mountPoint_(dir / name) {
  whyNot_ = missingTool();
  if (whyNot_.empty()) mount(image, "ro,efs_raw");
}

void EfsRawMount::mount(const std::filesystem::path& image, const std::string& options) {
  std::filesystem::create_directories(mountPoint_);
  const std::string command = "ntfs-3g -o " + options + " " + quoted(image) + " " + quoted(mountPoint_) + " 2>/dev/null";
  // After a failed mount, whyNot_ is set, so the destructor does not unmount.
  if (std::system(command.c_str()) != 0) whyNot_ = "FUSE is not available here: ntfs-3g cannot mount";
}

EfsRawMount::~EfsRawMount() {
  if (mounted()) std::system(("umount " + quoted(mountPoint_)).c_str());
}

std::vector<std::uint8_t> extendedAttribute(const std::filesystem::path& path, const char* name) {
  std::vector<std::uint8_t> value(65536);
  const ssize_t got = getxattr(path.c_str(), name, value.data(), value.size());
  // A failing getxattr returns -1, which becomes an empty value, so a missing attribute and one
  // larger than 64 KiB read alike.
  value.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return value;
}

}  // namespace bravik::test
