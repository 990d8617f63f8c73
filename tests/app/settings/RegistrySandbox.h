#pragma once
// Points the process's registry at a fresh temporary folder for one test, and helps a test look
// at what reached the file.
#include <cstdlib>
#include <string>

#include "platform/RegistryFile.h"
#include "platform/RegistryStore.h"
#include "tests/support/Fixtures.h"

namespace bravik::test {

class RegistrySandbox {
 public:
  RegistrySandbox() {
    setenv("BRAVIK_CONFIG_DIR", dir_.path().c_str(), 1);
    platform::registryStore().reload();
  }
  // The folder stays named so that nothing falls back to the user's real configuration.
  ~RegistrySandbox() = default;

  const TempDir& dir() const { return dir_; }
  std::filesystem::path file() const { return dir_ / "registry.reg"; }
  std::string fileText() const {
    const std::vector<std::uint8_t> bytes = readFile(file());
    return std::string(bytes.begin(), bytes.end());
  }
  void writeText(const std::string& text) const {
    writeFile(file(), std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  // Drops what the store holds in memory and reads the file again.
  static void reload() { platform::registryStore().reload(); }

 private:
  TempDir dir_;
};

}  // namespace bravik::test
