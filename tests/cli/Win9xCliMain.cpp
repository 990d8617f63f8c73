// bravik-cli on a simulated Windows 9x system, for tests: the program as built, with the platform
// kind and the system's disks and volumes chosen by the environment before it starts.
//   BRAVIK_SIM9X_KIND     "extended" (the later 9x versions) or "base" (the first Windows 95)
//   BRAVIK_SIM9X_DISKS    the QXIO driver's records in order: image files, or "cdrom"
//   BRAVIK_SIM9X_VOLUMES  lettered volumes read through VWIN32: "D=IMAGE,E=IMAGE"
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/VolumeNamespace.h"
#include "tests/support/Fixtures.h"
#include "tests/support/SimulatedWin9x.h"

int bravikCliMain(int argc, char** argv);

namespace {

std::vector<std::string> listOf(const char* variable) {
  std::vector<std::string> items;
  const char* text = std::getenv(variable);
  std::istringstream in(text ? text : "");
  for (std::string item; std::getline(in, item, ',');)
    if (!item.empty()) items.push_back(item);
  return items;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace bravik;
  std::vector<driver::sim::SimDisk> disks;
  for (const std::string& item : listOf("BRAVIK_SIM9X_DISKS")) {
    driver::sim::SimDisk disk;
    if (item == "cdrom") {
      disk.deviceType = 5;
      disk.unit = 0xE0;
    } else {
      disk.bytes = test::readFile(item);
      disk.deviceFlags = 1;  // the geometry comes from the BIOS
    }
    disks.push_back(std::move(disk));
  }
  std::map<char, test::SimVolume> volumes;
  std::vector<platform::VolumeEntry> entries;
  for (const std::string& item : listOf("BRAVIK_SIM9X_VOLUMES")) {
    if (item.size() < 3 || item[1] != '=') {
      std::fprintf(stderr, "BRAVIK_SIM9X_VOLUMES: %s is not LETTER=IMAGE\n", item.c_str());
      return 2;
    }
    volumes[item[0]].bytes = test::readFile(item.substr(2));
    platform::VolumeEntry entry;
    entry.letter = item[0];
    entry.devicePath = item.substr(2);
    entry.sizeBytes = volumes[item[0]].bytes.size();
    entries.push_back(entry);
  }
  static test::SimulatedWin9x system(std::move(disks), std::move(volumes));
  const char* kind = std::getenv("BRAVIK_SIM9X_KIND");
  system.install(kind && std::string(kind) == "base" ? platform::PlatformKind::Win95Base
                                                     : platform::PlatformKind::Win9xExtended);
  platform::setVolumesForTests(entries);
  return bravikCliMain(argc, argv);
}
