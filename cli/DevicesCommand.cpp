/*
 * Lists the present volumes, then the present disks with their partition tables, either as
 * indented text or as one JSON object printed after both loops. The --json flag is bound to a
 * shared bool that the handler reads once parsing is done.
 */
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cinttypes>
#include <cstdio>
#include <memory>

#include "cli/Commands.h"
#include "partitions/DeviceList.h"

namespace bravik::cli {

namespace {

int runDevices(bool json) {
  DeviceList devices;
  devices.Build();
  nlohmann::json volumes = nlohmann::json::array();
  nlohmann::json disks = nlohmann::json::array();
  if (!json) std::printf("Volumes\n");
  for (const auto& v : devices.volumes()) {
    // Entries the list holds but isPresent rejects are left out of both outputs.
    if (!devices.isPresent(*v)) continue;
    if (json) {
      volumes.push_back({{"letter", std::string(1, v->DriveLetter()) + ":"},
                         {"name", v->DisplayName()},
                         {"device", devices.volumeDevicePath(v->DriveLetter())},
                         {"kind", v->FileSystemHint()},
                         {"removable", v->IconIndex() == 1}});
    } else {
      std::printf("  %c:  %s\n", v->DriveLetter(), v->DisplayName().c_str());
    }
  }
  if (!json) std::printf("Disks\n");
  for (const auto& d : devices.disks()) {
    if (!devices.isPresent(*d)) continue;
    nlohmann::json partitions = nlohmann::json::array();
    if (!json) std::printf("  disk:%u  %s\n", d->number(), d->DisplayName().c_str());
    // Every entry of the disk's Table() is listed here, whereas printPartitionTable lists Found().
    for (const auto& p : d->Table()) {
      if (json)
        partitions.push_back({{"kind", p->fsKind()}, {"fs", p->FileSystemName()}, {"start", p->start()},
                              {"count", p->count()}, {"name", p->DisplayName()}});
      else
        std::printf("          %s\n", p->DisplayName().c_str());
    }
    if (json) disks.push_back({{"number", d->number()}, {"name", d->DisplayName()}, {"partitions", partitions}});
  }
  // The two arrays are printed once, indented by two spaces.
  if (json) std::printf("%s\n", nlohmann::json{{"volumes", volumes}, {"disks", disks}}.dump(2).c_str());
  return kExitOk;
}

DefinedCommand defineDevicesCommand(CLI::App& program) {
  auto json = std::make_shared<bool>(false);
  CLI::App* devices = program.add_subcommand(
      "devices", "List the volumes, the disks with the partitions in their tables, and attached images");
  devices->add_flag("--json", *json, "Print a JSON object with arrays \"volumes\" and \"disks\"");
  return {devices, [json](const CommonOptions&) { return runDevices(*json); }};
}

// Order 10 puts devices ahead of cat (order 50) in the help.
const CommandRegistration registration{10, defineDevicesCommand};

}  // namespace

}  // namespace bravik::cli
